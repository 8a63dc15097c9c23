#pragma once

#include "platform/win/win_types.h"

// One message's walk through an ordered message map. Each entry whose number matches gets
// handled preset to true; a handler that leaves it true ends the walk with its result, one
// that clears it lets the walk go on to the later entries and the chained base map.
//
//   CxMsgMap map(msg, wParam, lParam, result);
//   return map.On(WM_CREATE, this, &Window::OnCreate) || map.On(WM_SIZE, ...) || Base::...;
class CxMsgMap {
 public:
  CxMsgMap(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
      : msg_(msg), wParam_(wParam), lParam_(lParam), result_(result) {}

  template <class T>
  using Handler = LRESULT (T::*)(UINT, WPARAM, LPARAM, bool&);

  template <class T>
  bool On(UINT msg, T* window, Handler<T> handler) {
    if (msg != msg_) return false;
    bool handled = true;
    LRESULT result = (window->*handler)(msg_, wParam_, lParam_, handled);
    if (handled) result_ = result;
    return handled;
  }

  UINT msg() const { return msg_; }

 private:
  UINT msg_;
  WPARAM wParam_;
  LPARAM lParam_;
  LRESULT& result_;
};
