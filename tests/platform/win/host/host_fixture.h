#pragma once

// Host-window fixtures: a window class whose procedure records every message and lets a test
// answer some, windows placed on the Xvfb screen, and waits on the real loop.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/xtest_input.h"

namespace hosttest {

struct Recorded {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using Answer = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// The log and the answering hook of the recording class (UI thread).
std::vector<Recorded>& Log();
Answer& Answering();

// The recording class, registered on first use with CS_DBLCLKS.
LPCWSTR RecordingClass();

// A top-level window of the recording class at (x, y), w x h; shown and painted once.
HWND ShowWindowAt(int x, int y, int w, int h, DWORD style = WS_POPUP, DWORD exStyle = 0,
                  HWND owner = nullptr);

// Messages `message` logged for `hwnd` (null: any window).
std::vector<Recorded> Logged(UINT message, HWND hwnd = nullptr);
// Turns the loop until `message` was logged `count` times for hwnd (null: any).
bool WaitForMessage(UINT message, HWND hwnd = nullptr, size_t count = 1,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
// The messages of `hwnd` among `wanted`, in order.
std::vector<UINT> Sequence(HWND hwnd, const std::vector<UINT>& wanted);

// Clears the log and the hook, destroys what a test left, and checks the display.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Destroyed at tear-down when still alive.
  HWND Keep(HWND hwnd) {
    windows_.push_back(hwnd);
    return hwnd;
  }

 private:
  std::vector<HWND> windows_;
};

}  // namespace hosttest
