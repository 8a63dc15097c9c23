#pragma once

#include "platform/com/unknown.h"

// Reference count and identity of a COM object that may be aggregated. The object's own
// (non-delegating) unknown answers IID_IUnknown with itself and counts the object's references;
// the unknown of every other interface delegates to the controlling unknown: the outer object
// when aggregated, the object's own unknown otherwise. A live object holds one module lock.
class ComObjectRoot {
 public:
  ComObjectRoot(const ComObjectRoot&) = delete;
  ComObjectRoot& operator=(const ComObjectRoot&) = delete;

  // The non-delegating unknown; an aggregating outer object keeps this one.
  IUnknown* InnerUnknown() { return &inner_; }
  IUnknown* ControllingUnknown() { return outer_ ? outer_ : &inner_; }

 protected:
  explicit ComObjectRoot(IUnknown* outer);
  virtual ~ComObjectRoot();

  // The object's interface for iid (not IUnknown), or null.
  virtual void* FindInterface(REFIID iid) = 0;

  HRESULT DelegatingQueryInterface(REFIID iid, void** out) {
    return ControllingUnknown()->QueryInterface(iid, out);
  }
  ULONG DelegatingAddRef() { return ControllingUnknown()->AddRef(); }
  ULONG DelegatingRelease() { return ControllingUnknown()->Release(); }

 private:
  struct Inner : IUnknown {
    ComObjectRoot* self;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
  };
  Inner inner_;
  IUnknown* outer_;
  ULONG refs_ = 0;
};

// The three IUnknown slots of a class deriving from ComObjectRoot and its interfaces.
#define COM_DELEGATING_UNKNOWN()                            \
  HRESULT QueryInterface(REFIID iid, void** out) override { \
    return DelegatingQueryInterface(iid, out);              \
  }                                                         \
  ULONG AddRef() override { return DelegatingAddRef(); }    \
  ULONG Release() override { return DelegatingRelease(); }

// Makes an object of class T (constructed with the outer unknown and args) and hands out the
// interface iid. Aggregation asks for IID_IUnknown, and gets the inner unknown.
template <typename T, typename... Args>
HRESULT CreateComObject(IUnknown* outer, REFIID iid, void** out, Args&&... args) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  T* object = new T(outer, static_cast<Args&&>(args)...);
  IUnknown* inner = object->InnerUnknown();
  inner->AddRef();
  HRESULT hr = inner->QueryInterface(iid, out);
  inner->Release();
  return hr;
}
