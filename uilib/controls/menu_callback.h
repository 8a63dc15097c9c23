#pragma once

#include "platform/win/win_types.h"

// Menu notifications to the owner: an item was chosen (wParam the item, lParam the menu's window
// or 0 for an accelerator key), a menu window lost the focus, the hot item changed (lParam 1 or
// 0), the mouse left a menu window.
inline constexpr UINT kMenuNotifyChosen = 1425;
inline constexpr UINT kMenuNotifyFocusLost = 1426;
inline constexpr UINT kMenuNotifyHotItem = 1427;
inline constexpr UINT kMenuNotifyMouseLeave = 1428;

// How a menu reports to its owner; the owner decides what a choice does and when to hide.
class IMenuCallBack {
 public:
  virtual LRESULT OnMenuNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

 protected:
  ~IMenuCallBack() = default;
};
