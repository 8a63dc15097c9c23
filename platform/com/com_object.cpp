/*
 * Counts references and answers for the object's own unknown. The count starts at zero, and the
 * Release that brings it back there deletes the object.
 */
#include "platform/com/com_object.h"

#include "platform/com/module_lock.h"

ComObjectRoot::ComObjectRoot(IUnknown* outer) : outer_(outer) {
  inner_.self = this;
  ModuleLock();
}

ComObjectRoot::~ComObjectRoot() { ModuleUnlock(); }

HRESULT ComObjectRoot::Inner::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown) {
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  void* found = self->FindInterface(iid);
  if (!found) return E_NOINTERFACE;
  *out = found;
  // The reference goes to the controlling unknown, so the outer object counts it when there is
  // aggregation.
  self->DelegatingAddRef();
  return S_OK;
}

ULONG ComObjectRoot::Inner::AddRef() { return ++self->refs_; }

ULONG ComObjectRoot::Inner::Release() {
  ULONG left = --self->refs_;
  if (left == 0) delete self;
  return left;
}
