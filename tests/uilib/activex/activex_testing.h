/*
 * Shared helpers for the ActiveX tests: access to the COM server's exported entry points, and a
 * host that replaces the rich text control. The host answers the object's questions from public
 * fields that a test may change, and appends each call that reports something to a list the test
 * reads later.
 */
#pragma once

#include "platform/com/unknown.h"
#include "uilib/activex/active_control_host.h"

#include <dlfcn.h>

#include <vector>

// The server entry points as a caller finds them in the executable.
struct ServerEntryPoints {
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  using NoArgumentFn = HRESULT (*)();
  // dlsym searches the symbols the running process exports and yields null for a name it can't
  // find, so test complete() before calling through these pointers.
  GetClassObjectFn get_class_object =
      reinterpret_cast<GetClassObjectFn>(dlsym(RTLD_DEFAULT, "DllGetClassObject"));
  NoArgumentFn can_unload_now =
      reinterpret_cast<NoArgumentFn>(dlsym(RTLD_DEFAULT, "DllCanUnloadNow"));
  NoArgumentFn register_server =
      reinterpret_cast<NoArgumentFn>(dlsym(RTLD_DEFAULT, "DllRegisterServer"));
  NoArgumentFn unregister_server =
      reinterpret_cast<NoArgumentFn>(dlsym(RTLD_DEFAULT, "DllUnregisterServer"));
  bool complete() const {
    return get_class_object && can_unload_now && register_server && unregister_server;
  }
};

// A rich text control standing in as the host: a fixed client rect, repaints recorded.
class FakeHost : public IActiveControlHost {
 public:
  RECT client{0, 0, 100, 80};
  bool layered = false;
  bool visible = true;
  std::vector<RECT> repaints;
  // Holds bare pointers without a reference: once an object is gone, read just the flag.
  std::vector<std::pair<IOleObject*, bool>> hovers;
  // The data pointer is stored as received, so it must still be valid when a test reads it.
  std::vector<std::pair<DWORD, void*>> notices;

  RECT GetClientRect() override { return client; }
  bool IsLayered() override { return layered; }
  bool IsOwnerWindowVisible() override { return visible; }
  void InvalidateRect(const RECT& rect) override { repaints.push_back(rect); }
  void SetHoverObject(IOleObject* object, bool hover) override {
    hovers.emplace_back(object, hover);
  }
  void OnTxNotify(DWORD code, void* data) override { notices.emplace_back(code, data); }
};
