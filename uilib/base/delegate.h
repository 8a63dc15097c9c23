#pragma once

#include "uilib/base/ctrl_data.h"

// Abstract delegate: a call with one argument behind a virtual Invoke.
template <typename R, typename Arg>
class LFuction {
 public:
  LFuction() = default;
  virtual ~LFuction() = default;
  LFuction(const LFuction&) = delete;
  LFuction& operator=(const LFuction&) = delete;

  // 3 for a free function, 0 for a member function.
  virtual int GetKind() const = 0;
  virtual R Invoke(Arg arg) = 0;
};

// Delegate over a free function.
template <typename R, typename F, typename Arg>
class GlFunction01 : public LFuction<R, Arg> {
 public:
  explicit GlFunction01(F function) : function_(function) {}

  int GetKind() const override { return 3; }
  R Invoke(Arg arg) override { return function_(static_cast<Arg>(arg)); }

 private:
  F function_;
};

// Delegate over an object and one of its member functions; does nothing without an object.
// The object is not owned and must outlive the delegate's calls.
template <typename R, typename T, typename M, typename Arg>
class CMemberMethod : public LFuction<R, Arg> {
 public:
  CMemberMethod(T* object, M method) : object_(object), method_(method) {}

  int GetKind() const override { return 0; }
  R Invoke(Arg arg) override {
    if (!object_) return R();
    return (object_->*method_)(static_cast<Arg>(arg));
  }

 private:
  T* object_;
  M method_;
};

using TaskDelegate = LFuction<void, W_L_PARAM&>;

// The holder of one task delegate. An owning holder deletes its delegate; taking over from
// another holder moves the ownership and leaves the other holding the pointer unowned.
// Single-threaded, like the tasks that hold it.
class StDelegateHolder {
 public:
  StDelegateHolder() = default;
  // Takes the delegate; owned: this holder deletes it.
  explicit StDelegateHolder(TaskDelegate* delegate, bool owned = true)
      : delegate_(delegate), owned_(owned) {}
  StDelegateHolder(StDelegateHolder& other);
  StDelegateHolder(StDelegateHolder&& other);
  StDelegateHolder& operator=(StDelegateHolder& other);
  StDelegateHolder& operator=(StDelegateHolder&& other);
  ~StDelegateHolder();

  bool IsEmpty() const { return delegate_ == nullptr; }
  bool IsOwned() const { return owned_; }
  TaskDelegate* Get() const { return delegate_; }
  // Calls the delegate with the argument; nothing when empty.
  void Invoke(W_L_PARAM& param);

 private:
  void TakeOver(StDelegateHolder& other);

  TaskDelegate* delegate_ = nullptr;
  bool owned_ = true;
};

// An owning holder of a delegate over a free function.
StDelegateHolder MakeFunctionDelegate(void (*function)(W_L_PARAM&));

// An owning holder of a delegate over a member function of object (not owned).
template <typename T>
StDelegateHolder MakeMemberDelegate(T* object, void (T::*method)(W_L_PARAM&)) {
  return StDelegateHolder(
      new CMemberMethod<void, T, void (T::*)(W_L_PARAM&), W_L_PARAM&>(object, method));
}
