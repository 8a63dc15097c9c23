#pragma once

// The demo window opened on the test display, focused, with helpers that read the control back.

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/win/win.h"
#include "tests/support/screenshot.h"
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
  // Where the screen shows one of `colors` inside the control, if anywhere.
  std::optional<POINT> FindOnScreen(std::initializer_list<uint32_t> colors) {
    const RECT rect = demo_.EditScreenRect();
    std::optional<POINT> found;
    ForEachScreenPixel(rect, [&](int x, int y, uint32_t pixel) {
      for (const uint32_t color : colors) {
        if (pixel == color) found = POINT{x, y};
      }
      return !found;
    });
    return found;
  }
  bool Shows(std::initializer_list<uint32_t> colors) { return FindOnScreen(colors).has_value(); }
  static uint32_t ScreenPixel(POINT p) {
    uint32_t value = 0;
    ForEachScreenPixel(RECT{p.x, p.y, p.x + 1, p.y + 1}, [&](int, int, uint32_t pixel) {
      value = pixel;
      return false;
    });
    return value;
  }
  // Calls visit(x, y, RGB) for the screen's pixels in the rectangle, row by row, while it
  // answers true.
  static void ForEachScreenPixel(const RECT& rect,
                                 const std::function<bool(int, int, uint32_t)>& visit) {
    cairo_surface_t* shot =
        CaptureScreenArea(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (shot == nullptr) return;
    const unsigned char* data = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    bool more = true;
    for (int y = 0; more && y < rect.bottom - rect.top; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = 0; more && x < rect.right - rect.left; ++x) {
        more = visit(rect.left + x, rect.top + y, row[x] & 0xFFFFFF);
      }
    }
    cairo_surface_destroy(shot);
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
