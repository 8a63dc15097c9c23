// Screenshots of the demo window in each state, kept under test-artifacts/rich_edit_demo/, each
// checked for what it must show.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/uilib/richedit/demo/e2e/demo_fixture.h"

namespace {

// Adds saving and pixel comparison to the demo fixture. A state is checked by reading the same
// rectangle before and after a change and waiting for the two readings to differ.
class DemoScreenshotTest : public RichEditDemoTest {
 protected:
  void Save(const char* name) {
    const std::string dir = std::string(TEST_BINARY_ROOT) + "/test-artifacts/rich_edit_demo/";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(SaveDemoScreenshot(demo_.m_hWnd, dir + name + ".png")) << name;
  }
  // The pixels the screen shows over the text from..to on from's line.
  std::vector<uint32_t> ShownOver(LONG from, LONG to) {
    const POINT a = ScreenPointAt(from, 0);
    const POINT b = ScreenPointAt(to, 0);
    // A strip reaching 4 pixels above and below the two points. Both positions must be on one
    // line, since only the first one's height is used.
    return Shown(RECT{a.x, a.y - 4, b.x, a.y + 4});
  }
  static std::vector<uint32_t> Shown(const RECT& rect) {
    std::vector<uint32_t> pixels;
    // Answering true asks for the next pixel, so the whole rectangle is read. The pixels are kept
    // in the order visited, which lets two readings of one rectangle be compared as vectors.
    ForEachScreenPixel(rect, [&](int, int, uint32_t pixel) {
      pixels.push_back(pixel);
      return true;
    });
    return pixels;
  }
};

TEST_F(DemoScreenshotTest, SavesEachStateShowingWhatItHolds) {
  Save("initial");
  // The mask drops the top byte and leaves the three colour bytes to compare with the screen.
  EXPECT_TRUE(Shows({kDemoTitleColor & 0xFFFFFF})) << "the title's colour";
  EXPECT_TRUE(Shows({kDemoRedColor & 0xFFFFFF})) << "the red word";
  EXPECT_TRUE(Shows({kDemoPngFill})) << "the PNG";
  EXPECT_TRUE(Shows({kDemoGifColors[0], kDemoGifColors[1], kDemoGifColors[2]})) << "the GIF";
  EXPECT_TRUE(Shows({kDemoBubbleColor & 0xFFFFFF})) << "the bubble";

  const rtx::CHARRANGE selection = content().selection;
  // Read while the demo's initial selection still stands; the next line collapses it to a caret at
  // its end, and the same strip must then look different.
  const std::vector<uint32_t> selected = ShownOver(selection.cpMin, selection.cpMax);
  edit().SetSel(selection.cpMax, selection.cpMax);
  EXPECT_TRUE(WaitFor([&] { return ShownOver(selection.cpMin, selection.cpMax) != selected; }))
      << "the selection was never drawn differently from plain text";
  Save("no_selection");

  edit().SetSel(edit().GetTextLength(), edit().GetTextLength());
  // Right of the last character (and of the caret there), empty until the typed text shows.
  const POINT tail = ScreenPointAt(edit().GetTextLength(), 3);
  const RECT fresh{tail.x, tail.y - 4, tail.x + 60, tail.y + 4};
  // This reading has to come before the typing, as it is what the strip is compared with
  // afterwards.
  const std::vector<uint32_t> empty = Shown(fresh);
  ASSERT_TRUE(test_input::Type(" Typed through XTest."));
  ASSERT_TRUE(WaitFor([&] { return edit().GetText().ends_with(L" Typed through XTest."); }));
  // The control's text changes before the window is painted, so the screen gets a wait of its own.
  EXPECT_TRUE(WaitFor([&] { return Shown(fresh) != empty; }))
      << "the typed text never reached the screen";
  Save("typed");

  std::wstring lines;
  for (int i = 1; i <= 40; ++i) lines += L"\rMore line " + std::to_wstring(i);
  // The caret is still behind the typed text, so the 40 lines go to the end and make the text tall
  // enough to push the title out of view.
  edit().InsertText(lines, false, false, false);
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "End"));
  ASSERT_TRUE(WaitFor([&] { return edit().GetFirstVisibleLine() > 10; }));
  EXPECT_TRUE(WaitFor([&] { return !Shows({kDemoTitleColor & 0xFFFFFF}); }))
      << "the title still shows with the text scrolled to its end";
  Save("scrolled_to_end");
}

}  // namespace
