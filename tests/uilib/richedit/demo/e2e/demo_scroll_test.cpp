// Scrolling the demo's text by the wheel, the scroll bar and the keyboard, through XTest.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/uilib/richedit/demo/e2e/demo_fixture.h"
#include "tests/uilib/richedit/rich_edit_fixture.h"
#include "uilib/controls/button.h"

namespace {

class DemoScrollTest : public RichEditDemoTest {
 protected:
  void SetUp() override {
    RichEditDemoTest::SetUp();
    edit().SetNotifySink(&sink_);
    std::wstring lines;
    for (int i = 1; i <= 60; ++i) lines += L"\rLine " + std::to_wstring(i);
    edit().InsertText(lines, false, false, false);
    edit().SetSel(0, 0);
    edit().SendTextMessage(rtx::EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&kTop));
    ASSERT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() == 0; }));
  }
  // A screen point inside the control's text, low and to the left: read as a window point
  // without converting it from the screen, it would lie below the control.
  POINT InsideText() {
    const RECT rect = demo_.EditScreenRect();
    return POINT{rect.left + 20, rect.bottom - 30};
  }

  static constexpr POINT kTop{0, 0};
  RecordingNotifySink sink_;
};

TEST_F(DemoScrollTest, WheelOverTheTextScrollsLineByLineAndReportsTheTop) {
  const POINT inside = InsideText();
  ASSERT_TRUE(test_input::MoveTo(inside.x, inside.y));
  ASSERT_TRUE(test_input::Wheel(-3));
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() == 3; }))
      << "first visible line " << edit().GetFirstVisibleLine();
  ASSERT_TRUE(test_input::Wheel(3));
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() == 0; }));
  // Up again at the top: reported, not scrolled.
  ASSERT_TRUE(test_input::Wheel(1));
  EXPECT_TRUE(WaitFor([&] { return sink_.Count(kRichNotifyWheelAtTop) == 1; }));
  EXPECT_EQ(edit().GetFirstVisibleLine(), 0);
}

// Left of the control, where the same point taken as a window point would lie inside it. The
// turns over the text that follow are handled after those outside: they alone move the text.
TEST_F(DemoScrollTest, WheelOutsideTheControlLeavesItAlone) {
  const RECT rect = demo_.EditScreenRect();
  ASSERT_TRUE(test_input::MoveTo(rect.left - RichEditDemoWindow::kEditInset / 2,
                                 (rect.top + rect.bottom) / 2));
  ASSERT_TRUE(test_input::Wheel(-3));
  const POINT inside = InsideText();
  ASSERT_TRUE(test_input::MoveTo(inside.x, inside.y));
  ASSERT_TRUE(test_input::Wheel(-2));
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() >= 2; }));
  EXPECT_EQ(edit().GetFirstVisibleLine(), 2);
}

TEST_F(DemoScrollTest, ClickInTheBarsTrackPagesDownAndTheKeysGoToEitherEnd) {
  // The bar is placed when the control paints.
  CxScroll* bar = edit().GetVScroll();
  ASSERT_TRUE(WaitFor([&] { return bar->IsVisible() && bar->GetRect()->Height() > 40; }));
  RECT window{};
  GetWindowRect(demo_.m_hWnd, &window);
  const CxRect& track = *bar->GetRect();
  ASSERT_TRUE(test_input::Click(window.left + (track.left + track.right) / 2,
                                window.top + track.bottom - 6));
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() > 5; }))
      << "first visible line " << edit().GetFirstVisibleLine();

  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "Home"));
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() == 0; }));
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "End"));
  const LONG last = edit().GetLineCount() - 1;
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() > last - 25; }))
      << "first visible line " << edit().GetFirstVisibleLine();
  ASSERT_TRUE(test_input::Key("Prior"));
  const LONG afterEnd = edit().GetFirstVisibleLine();
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() < afterEnd; }));
}

// The thumb picture is wider than the bar's strip; fitted to the strip, its colour shows there
// after scrolling (centred on a narrower bar, it was drawn right of the control, out of sight).
TEST_F(DemoScrollTest, TheThumbShowsInsideTheBarsStripAfterScrolling) {
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "End"));
  ASSERT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() > 20; }));
  CxScroll* bar = edit().GetVScroll();
  const CxRect& thumb = *bar->GetPart(1)->GetRect();
  ASSERT_TRUE(WaitFor([&] { return bar->IsVisible() && thumb.Height() > 0; }));
  const CxRect& strip = *bar->GetRect();
  EXPECT_GE(thumb.left, strip.left);
  EXPECT_LE(thumb.right, strip.right);
  RECT window{};
  GetWindowRect(demo_.m_hWnd, &window);
  const RECT shown{window.left + strip.left, window.top + thumb.top, window.left + strip.right,
                   window.top + thumb.bottom};
  // The thumb's grey, allowing for the blend of its edges when drawn narrower.
  constexpr uint32_t kThumbGrey = 0x8B92A2;
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
          24) {
        return false;
      }
    }
    return true;
  };
  bool seen = false;
  EXPECT_TRUE(WaitFor([&] {
    ForEachScreenPixel(shown, [&](int, int, uint32_t pixel) {
      seen = near(pixel, kThumbGrey);
      return !seen;
    });
    return seen;
  })) << "no pixel of the thumb's colour inside the strip";
  const std::string dir = std::string(TEST_BINARY_ROOT) + "/test-artifacts/rich_edit_demo/";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(SaveDemoScreenshot(demo_.m_hWnd, dir + "thumb_in_strip.png"));
}

// Text taller than 65,535 pixels: the thumb dragged to the bottom brings the last lines into
// view, not a place the bar's position cut to 16 bits points at.
TEST_F(DemoScrollTest, DraggingTheThumbReachesTheEndOfVeryTallText) {
  edit().GetHost()->HandleMessage(EM_EXLIMITTEXT, 0, 1 << 20);
  std::wstring lines;
  for (int i = 61; i <= 5000; ++i) lines += L"\rLine " + std::to_wstring(i);
  edit().InsertText(lines, false, false, false);
  CxScroll* bar = edit().GetVScroll();
  StScrollInfo info;
  ASSERT_TRUE(WaitFor([&] {
    bar->GetInfo(&info);
    return bar->GetPart(1)->GetRect()->Height() > 0 && info.max > 70000;
  })) << "content height "
      << info.max;
  RECT window{};
  GetWindowRect(demo_.m_hWnd, &window);
  const CxRect& thumb = *bar->GetPart(1)->GetRect();
  const CxRect& track = *bar->GetRect();
  // Within both the thumb and the control.
  const int x = window.left + std::min(thumb.left + 1, static_cast<int>(track.right) - 1);
  const int y = window.top + (thumb.top + thumb.bottom) / 2;
  ASSERT_TRUE(test_input::Drag(x, y, x, window.top + track.bottom + 40));
  const LONG last = edit().GetLineCount() - 1;
  EXPECT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() > last - 30; }))
      << "first visible line " << edit().GetFirstVisibleLine() << " of " << last;
}

}  // namespace
