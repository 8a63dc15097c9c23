#pragma once

#include <cstdint>

#include "platform/text/text_ole.h"

namespace rtx {

// The IUnknown part of a heap object that answers no interface but IUnknown and deletes itself
// with its last reference; Interface is the COM-shaped interface it implements.
template <typename Interface>
class UnknownOnly : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (!left) delete this;
    return left;
  }

 protected:
  virtual ~UnknownOnly() = default;

 private:
  std::uint32_t refs_ = 1;
};

}  // namespace rtx
