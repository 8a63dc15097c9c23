// HTML or plain text dragged from another program and dropped on the rich edit by the real pointer.

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/com/dnd/dnd_fixture.h"
#include "tests/support/slow_drag.h"
#include "tests/uilib/richedit/clipboard/clip_fixture.h"

namespace {

using namespace cliptest;

constexpr RECT kWindow{100, 100, 500, 400};
constexpr POINT kPeerAt{700, 100};
constexpr POINT kPeerCentre{760, 160};  // of the peer's 120 x 120 window

TEST(RichEditXdndTest, HtmlOrTextDroppedByAnotherProgramGoesInWhereItLands) {
  SetScreenDpiForTesting(96);
  struct Case {
    const char* target;  // what the other program offers
    std::string bytes;
    std::wstring expected;
  } cases[] = {
      {"text/html", "<a>x&amp;</a><a>y</a>", L"abcx&ydef"},
      {"text/plain;charset=utf-8", "x&y 你好", L"abcx&y 你好def"},
  };
  const dndtest::TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    RichEditHostWindow window;
    window.SetAcceptDrops(true);
    HWND hwnd = window.Create(nullptr, kWindow, L"drop", WS_POPUP | WS_VISIBLE, 0);
    ASSERT_NE(hwnd, nullptr);
    CxRichEdit edit;
    window.AddControl(&edit, false);
    ASSERT_EQ(edit.Create(hwnd, CxRect(10, 10, 310, 210), kEsMultiline), 1);
    edit.SetText(L"abcdef", false);
    PumpFor(std::chrono::milliseconds(200));
    const POINT at = edit.PosFromChar(3);  // window client pixels
    {
      dndtest::Peer peer({"source", std::to_string(kPeerAt.x), std::to_string(kPeerAt.y), c.target,
                          temp.Write("rich-drop", c.bytes)});
      ASSERT_TRUE(peer.ready());
      {
        SlowDrag drag(kPeerCentre.x, kPeerCentre.y, kWindow.left + at.x + 1,
                      kWindow.top + at.y + 3);
        PumpUntil([&] { return drag.done(); });
      }
      EXPECT_EQ(peer.WaitForLine("end "), "1 2");  // taken as a copy
    }
    EXPECT_EQ(edit.GetText(), c.expected);
    DestroyWindow(hwnd);
    PumpFor(std::chrono::milliseconds(20));
  }
}

}  // namespace
