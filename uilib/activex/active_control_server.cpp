#include "uilib/activex/active_control_server.h"

#include "platform/com/com_object.h"
#include "platform/com/module_lock.h"
#include "platform/com/registration_store.h"
#include "uilib/activex/active_control.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace {

// The module's one class object: made once, kept for the process's life, so its references
// never hold the module.
class ActiveControlFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    return CreateComObject<CxActiveControl>(outer, iid, out);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock)
      ModuleLock();
    else
      ModuleUnlock();
    return S_OK;
  }
};

const std::string& ClassKey() {
  static const std::string key = "CLSID\\" + GuidToText(CLSID_CxActiveControl);
  return key;
}

std::string ExecutablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(clsid == CLSID_CxActiveControl)) return CLASS_E_CLASSNOTAVAILABLE;
  static ActiveControlFactory factory;
  return factory.QueryInterface(iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  RegistrationStore store(RegistrationStore::DefaultPath());
  const std::string server = ClassKey() + "\\InprocServer32";
  bool written = store.SetValue(ClassKey(), "", "CxActiveControl Object") &&
                 store.SetValue(server, "", ExecutablePath()) &&
                 store.SetValue(server, "ThreadingModel", "Apartment") &&
                 store.SetValue(ClassKey() + "\\Control", "", "");
  if (written) return S_OK;
  // A half-written class is worse than none.
  store.DeleteTree(ClassKey());
  return SELFREG_E_CLASS;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  RegistrationStore store(RegistrationStore::DefaultPath());
  return store.DeleteTree(ClassKey()) ? S_OK : SELFREG_E_CLASS;
}
