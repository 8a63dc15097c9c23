#include "uilib/activex/active_control_server.h"

#include "platform/com/com_object.h"
#include "platform/com/module_lock.h"
#include "uilib/activex/active_control.h"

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
  // An unlock without a lock of its own to give back changes nothing, so a stray
  // LockServer(FALSE) cannot unlock the module under a live object.
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      ++locks_;
      ModuleLock();
    } else if (locks_ > 0) {
      --locks_;
      ModuleUnlock();
    }
    return S_OK;
  }

 private:
  LONG locks_ = 0;
};

// What the registrar answers when the module has no registrar script (resource type
// "REGISTRY" not found).
constexpr HRESULT kNoRegistrarScript = static_cast<HRESULT>(0x80070715u);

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

// The class would be registered from a registrar script and a type library, and the
// executable carries neither: both calls fail with the registrar's answer and write nothing.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return kNoRegistrarScript;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return kNoRegistrarScript;
}
