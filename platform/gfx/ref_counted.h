#pragma once

#include <atomic>
#include <cstdint>

namespace gfx {

// Intrusive reference count for the COM-shaped objects of the Direct3D 9 and Direct2D layers:
// made with a count of 1, freed by the Release that brings it to 0. UI thread only in practice,
// but the count itself is atomic.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  uint32_t AddRef() { return ++refs_; }
  uint32_t Release() {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  std::atomic<uint32_t> refs_{1};
};

// Releases a held interface pointer and nulls it.
template <typename T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

}  // namespace gfx
