#pragma once

// The demo window opened on the test display, focused, with helpers that read the control back.

#include <gtest/gtest.h>

#include <chrono>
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
    PumpFor(std::chrono::milliseconds(50));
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

  RichEditDemoWindow demo_;
};
