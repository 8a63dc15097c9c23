#pragma once

#include <atomic>

// The modal flag of a window's core (CxWndCore derives from it). Set for good when the window
// runs as a modal dialog; while it is set the bus delivers the window's control events at once.
class CxModalState {
 public:
  // Any thread may read; the window's UI thread sets it.
  bool IsModal() const { return modal_.load(std::memory_order_acquire); }
  void SetModal(bool modal) { modal_.store(modal, std::memory_order_release); }

 private:
  std::atomic<bool> modal_{false};
};
