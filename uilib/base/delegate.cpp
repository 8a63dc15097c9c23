/*
 * Implements the passing of one delegate between holders. Copying and moving act alike: the
 * receiver takes over the duty to delete, while the source keeps a plain pointer that it can still
 * call through.
 */
#include "uilib/base/delegate.h"

StDelegateHolder::StDelegateHolder(StDelegateHolder& other) { TakeOver(other); }

StDelegateHolder::StDelegateHolder(StDelegateHolder&& other) { TakeOver(other); }

StDelegateHolder& StDelegateHolder::operator=(StDelegateHolder& other) {
  if (&other == this) return *this;
  if (delegate_ == other.delegate_) {
    // The same delegate: whoever owned it, this holder owns it now, so it is deleted once.
    owned_ = owned_ || other.owned_;
    other.owned_ = false;
    return *this;
  }
  // The delegate held so far goes first, since TakeOver overwrites the only pointer this holder
  // has to it.
  if (owned_ && delegate_) delete delegate_;
  TakeOver(other);
  return *this;
}

StDelegateHolder& StDelegateHolder::operator=(StDelegateHolder&& other) {
  return *this = static_cast<StDelegateHolder&>(other);
}

StDelegateHolder::~StDelegateHolder() {
  if (owned_ && delegate_) delete delegate_;
  delegate_ = nullptr;
}

void StDelegateHolder::Invoke(W_L_PARAM& param) {
  if (delegate_) delegate_->Invoke(param);
}

void StDelegateHolder::TakeOver(StDelegateHolder& other) {
  delegate_ = other.delegate_;
  owned_ = other.owned_;
  // Exactly one of the two may delete; the pointer left in other is valid only while the new owner
  // keeps the delegate.
  other.owned_ = false;
}

StDelegateHolder MakeFunctionDelegate(void (*function)(W_L_PARAM&)) {
  return StDelegateHolder(new GlFunction01<void, void (*)(W_L_PARAM&), W_L_PARAM&>(function));
}
