#pragma once

#include <utility>

// One counted reference to a COM-shaped object; null stays null.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Takes over the reference the caller was handed (by a factory, QueryInterface or a getter).
  static ComRef Adopt(T* p) {
    ComRef ref;
    ref.p_ = p;
    return ref;
  }
  ComRef(const ComRef& o) : ComRef(o.p_) {}
  ComRef(ComRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComRef& operator=(ComRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComRef() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};
