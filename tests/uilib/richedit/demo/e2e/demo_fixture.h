#pragma once

// The demo window opened on the test display, focused, with helpers that read the control back.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/richedit/demo/demo_window.h"
#include "uilib/richedit/txt_win_host.h"
#include "uilib/base/dpi.h"

class RichEditDemoTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 100;
  static constexpr int kTop = 100;

  void SetUp() override {
    ASSERT_TRUE(test_input::Available()) << "needs an X display with XTest";
    SetScreenDpiForTesting(96);
    ASSERT_TRUE(demo_.Open(kLeft, kTop));
    demo_.FocusEdit();
  }
  void TearDown() override {
    DestroyWindow(demo_.m_hWnd);
    PumpFor(std::chrono::milliseconds(20));
  }

  CxRichEdit& edit() { return demo_.edit(); }
  const StDemoContent& content() const { return demo_.content(); }
  // The format over the range, through a selection restored afterwards.
  rtx::CHARFORMATW FormatOf(const rtx::CHARRANGE& range) {
    LONG start = 0;
    LONG end = 0;
    edit().GetSel(&start, &end);
    edit().SetSel(range.cpMin, range.cpMax);
    rtx::CHARFORMATW format;
    format.cbSize = sizeof(format);
    edit().SendTextMessage(rtx::EM_GETCHARFORMAT, rtx::SCF_SELECTION,
                           reinterpret_cast<LPARAM>(&format));
    edit().SetSel(start, end);
    return format;
  }
  std::wstring TextOf(const rtx::CHARRANGE& range) {
    return edit().GetText().substr(range.cpMin, range.cpMax - range.cpMin);
  }
  rtx::CHARRANGE Selection() {
    rtx::CHARRANGE range;
    edit().GetSel(&range.cpMin, &range.cpMax);
    return range;
  }
  // The screen point `dx` pixels right of where character `cp` starts, half way down its line.
  POINT ScreenPointAt(LONG cp, int dx) {
    RECT window{};
    GetWindowRect(demo_.m_hWnd, &window);
    const POINT at = edit().PosFromChar(cp);
    const POINT below = edit().PosFromChar(edit().LineIndex(edit().LineFromChar(cp) + 1));
    const int height = below.y > at.y ? below.y - at.y : 14;
    return POINT{window.left + at.x + dx, window.top + at.y + height / 2};
  }
  // The pictures in the text; -1 without text services.
  LONG ObjectCount() {
    rtx::IRichEditOle* ole = edit().GetRichEditOle();
    if (ole == nullptr) return -1;
    const LONG count = ole->GetObjectCount();
    ole->Release();
    return count;
  }
  // For failure messages.
  static std::string Utf8(const std::wstring& text) {
    std::string out;
    for (const wchar_t ch : text) {
      char bytes[6];
      out.append(bytes, g_unichar_to_utf8(static_cast<gunichar>(ch), bytes));
    }
    return out;
  }
  // Turns the loop until the condition holds (10 s at most).
  static bool WaitFor(const std::function<bool()>& done) { return PumpUntil(done); }

  RichEditDemoWindow demo_;
};
