/*
 * Drives a text engine through window messages and checks how it answers keys, mouse, clipboard
 * traffic and timers, with a table test of FindLinks alongside. The fixture swaps key state,
 * cursors and clipboard for fakes through the platform hooks before the base set-up runs, and puts
 * default hooks back after the base teardown. Keyboard tests go through Key(), which fills a
 * shared static set that the key-state fake reads. Mouse tests turn a character index into a point
 * with PosFromChar and pack it into an LPARAM with At().
 */
#include "platform/text/link_detect.h"
#include "platform/text/text_platform_hooks.h"
#include "tests/platform/text/engine_fixture.h"
#include "tests/platform/text/fake_object.h"

#include <set>

namespace rtx::testing {
namespace {

// The key-state hook is a free function with no object to hold state, so the set is a function
// static. It outlives each test, which is why SetUp clears it.
std::set<int>& HeldKeys() {
  static std::set<int> keys;
  return keys;
}

// The high bit is how GetKeyState marks a key as down. In a short it also makes the value
// negative, so a sign test and a mask test both work.
short FakeKeyState(int key) { return HeldKeys().count(key) ? static_cast<short>(0x8000) : 0; }

// Distinct handles the fake host only compares.
HCURSOR FakeCursor(TextCursor cursor) {
  // The enum value is the index, so a cursor numbered 3 or higher would need a larger array.
  static char handles[3];
  return reinterpret_cast<HCURSOR>(&handles[static_cast<int>(cursor)]);
}

class TestClipboard : public TextClipboard {
 public:
  // The object is counted but not kept. Only what goes through SetText can be read back by a test.
  bool SetData(IDataObject*) override {
    ++data_sets;
    return true;
  }
  bool SetText(const std::wstring& t) override {
    text = t;
    ++text_sets;
    return true;
  }
  bool GetText(std::wstring* t) override {
    *t = text;
    // Empty text counts as nothing on the clipboard, although the output string is still
    // overwritten.
    return !text.empty();
  }
  IDataObject* Peek() override { return nullptr; }
  std::wstring text;
  int text_sets = 0;
  int data_sets = 0;
};

class TextInput : public EngineTest {
 protected:
  void SetUp() override {
    HeldKeys().clear();
    TextPlatformHooks hooks;
    hooks.key_state = FakeKeyState;
    hooks.cursor = FakeCursor;
    hooks.clipboard = &clipboard_;
    SetTextPlatformHooks(hooks);
    EngineTest::SetUp();
  }
  // The reverse order of SetUp: the hooks point at clipboard_ while the base tears down, then the
  // default hooks drop that pointer before the member is destroyed.
  void TearDown() override {
    EngineTest::TearDown();
    SetTextPlatformHooks(TextPlatformHooks{});
  }
  // The held set is replaced, not added to, and emptied after the message, so a modifier does not
  // leak into the next Send. The pressed key is not itself in the set unless listed.
  void Key(WPARAM key, std::initializer_list<int> held = {}) {
    HeldKeys() = std::set<int>(held);
    Send(WM_KEYDOWN, key);
    HeldKeys().clear();
  }
  // The offsets move the point off the character's corner to just inside it: (10, 20) packs as x
  // 11 and y 22. The mask stops a negative x from overwriting the y half.
  static LPARAM At(POINTL p) { return ((p.y + 2) << 16) | ((p.x + 1) & 0xFFFF); }

  TestClipboard clipboard_;
};

TEST(LinkDetect, OnlyTheAllowedPrefixesMakeLinks) {
  const struct {
    const wchar_t* text;
    std::vector<std::pair<int, int>> links;
  } cases[] = {
      {L"see http://a.b/c?d=1 now", {{4, 16}}},
      {L"https://x.y.", {{0, 11}}},
      {L"go www.site.org, then", {{3, 12}}},
      {L"mailto:me@x.org", {{0, 15}}},
      {L"file:///etc/passwd javascript:alert(1) ftp://h", {}},
      {L"awww.x.y", {}},
      {L"http://", {}},
      {L"中文http://a.cn，后面", {{2, 11}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const auto& l : FindLinks(c.text)) got.emplace_back(l.start, l.length);
    EXPECT_EQ(got, c.links) << ::testing::PrintToString(std::wstring(c.text));
  }
}

TEST_F(TextInput, DetectedLinksReportAsLinksAndSendLinkNotifications) {
  // Detection is on before the text arrives. The link in this text starts at 6 and has 15
  // characters, hence the range 6 to 21 reported below.
  Send(EM_AUTOURLDETECT, TRUE);
  Send(EM_SETEVENTMASK, 0, ENM_LINK);
  SetText(L"go to www.example.com now");
  CHARFORMAT2W out;
  out.cbSize = sizeof(out);
  Select(8, 9);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_TRUE((out.dwMask & CFM_LINK) && (out.dwEffects & CFE_LINK));
  Select(1, 2);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_FALSE(out.dwEffects & CFE_LINK);

  Send(WM_LBUTTONDOWN, 0, At(PosFromChar(10)));
  ASSERT_EQ(host_.Count(EN_LINK), 1);
  EXPECT_EQ(host_.last_link.msg, WM_LBUTTONDOWN);
  EXPECT_EQ(host_.last_link.chrg.cpMin, 6);
  EXPECT_EQ(host_.last_link.chrg.cpMax, 21);
  Send(WM_MOUSEMOVE, 0, At(PosFromChar(1)));  // off the link
  EXPECT_EQ(host_.Count(EN_LINK), 1);
  const POINTL over = PosFromChar(12);
  services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
                           over.x + 1, over.y + 2);
  EXPECT_EQ(host_.last_cursor, GetTextPlatformHooks().cursor(TextCursor::kHand));
  services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr, 2, 2);
  EXPECT_EQ(host_.last_cursor, GetTextPlatformHooks().cursor(TextCursor::kIBeam));
  // Switching detection off takes the link effect away from text already present, without setting
  // it again.
  Send(EM_AUTOURLDETECT, FALSE);
  Select(8, 9);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  EXPECT_FALSE(out.dwEffects & CFE_LINK);
}

TEST_F(TextInput, ArrowsHomeEndAndShiftExtend) {
  SetText(L"one two\rthree");
  Select(0, 0);
  struct Step {
    WPARAM key;
    std::initializer_list<int> held;
    LONG min, max;
  };
  // The steps form one chain, each starting from the selection the last one left. Ctrl+Right goes
  // from 1 to 3, the end of "one", and End stops at 7, before the break. Down from there lands at
  // 13, the end of the shorter second line.
  const Step steps[] = {
      {VK_RIGHT, {}, 1, 1},
      {VK_RIGHT, {static_cast<int>(VK_CONTROL)}, 3, 3},
      {VK_END, {}, 7, 7},
      {VK_HOME, {static_cast<int>(VK_SHIFT)}, 0, 7},
      {VK_RIGHT, {}, 7, 7},  // collapses to the end
      {VK_DOWN, {}, 13, 13},
      {VK_HOME, {static_cast<int>(VK_CONTROL)}, 0, 0},
      {VK_END, {static_cast<int>(VK_CONTROL), static_cast<int>(VK_SHIFT)}, 0, 13},
      {'A', {static_cast<int>(VK_CONTROL)}, 0, 13},
      {VK_LEFT, {}, 0, 0},
  };
  for (const auto& s : steps) {
    Key(s.key, s.held);
    EXPECT_EQ(Selection().cpMin, s.min) << s.key;
    EXPECT_EQ(Selection().cpMax, s.max) << s.key;
  }
}

TEST_F(TextInput, CtrlBackspaceDeletesAWordAndRedoComesBack) {
  SetText(L"one two");
  Select(7, 7);
  // From 7 this removes "two" but keeps the space before it.
  Key(VK_BACK, {static_cast<int>(VK_CONTROL)});
  EXPECT_EQ(Text(), L"one ");
  Send(WM_UNDO);
  EXPECT_EQ(Text(), L"one two");
  Key('Y', {static_cast<int>(VK_CONTROL)});
  EXPECT_EQ(Text(), L"one ");
}

TEST_F(TextInput, MouseClickDoubleClickAndDrag) {
  SetText(L"hello brave world");
  Send(WM_LBUTTONDOWN, 0, At(PosFromChar(2)));
  EXPECT_EQ(Selection().cpMin, 2);
  Send(WM_MOUSEMOVE, 0, At(PosFromChar(9)));
  Send(WM_LBUTTONUP, 0, At(PosFromChar(9)));
  EXPECT_EQ(Selection().cpMin, 2);
  EXPECT_EQ(Selection().cpMax, 9);
  Send(WM_MOUSEMOVE, 0, At(PosFromChar(12)));  // not dragging any more
  EXPECT_EQ(Selection().cpMax, 9);
  // Position 7 is inside "brave", so the whole word from 6 to 11 is selected without the following
  // space. The Shift click then keeps 6 as the fixed end.
  Send(WM_LBUTTONDBLCLK, 0, At(PosFromChar(7)));
  EXPECT_EQ(Selection().cpMin, 6);
  EXPECT_EQ(Selection().cpMax, 11);
  Send(WM_LBUTTONDOWN, MK_SHIFT, At(PosFromChar(14)));
  EXPECT_EQ(Selection().cpMin, 6);
  EXPECT_EQ(Selection().cpMax, 14);
  HRESULT hr = S_OK;
  // S_FALSE means the engine did not handle the message. Starting from S_OK shows that the result
  // was written.
  Send(WM_MBUTTONDOWN, 0, 0, &hr);
  EXPECT_EQ(hr, S_FALSE);
  Send(WM_LBUTTONUP, 0, 0);
}

TEST_F(TextInput, CopyGoesThroughTheCallbackThenPlainText) {
  FakeCallback callback;
  SetText(L"ab\rcd");
  Select(1, 4);
  Send(WM_COPY);
  // The engine stores a break as \r but hands plain text over with \n.
  EXPECT_EQ(clipboard_.text, L"b\nc");
  Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&callback));
  // Emptied so that the later check cannot pass on text left by the first copy.
  clipboard_.text.clear();
  Key(VK_INSERT, {static_cast<int>(VK_CONTROL)});
  ASSERT_EQ(callback.clipboard_calls.size(), 1u);
  EXPECT_EQ(callback.clipboard_calls[0].reco, RECO_COPY);
  EXPECT_EQ(clipboard_.text, L"b\nc");
  // Nothing selected: the clipboard is left alone.
  Select(2, 2);
  clipboard_.text_sets = 0;
  Send(WM_COPY);
  EXPECT_EQ(clipboard_.text_sets, 0);
  Send(EM_SETOLECALLBACK, 0, 0);
  // Back to the test's own reference: clearing the callback must release the engine's, since the
  // object lives on this stack.
  EXPECT_EQ(callback.refs, 1u);
}

TEST_F(TextInput, PasteAsksTheCallbackReallyAndRespectsItsAnswer) {
  FakeCallback callback;
  Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&callback));
  SetText(L"ab");
  Select(1, 1);
  clipboard_.text = L"X\r\nY";
  callback.accept_answer = S_FALSE;  // the owner pasted it itself
  Key(VK_INSERT, {static_cast<int>(VK_SHIFT)});
  EXPECT_EQ(Text(), L"ab");
  ASSERT_EQ(callback.accept_calls.size(), 1u);
  EXPECT_EQ(callback.accept_calls[0].reco, RECO_PASTE);
  EXPECT_EQ(callback.accept_calls[0].really, TRUE);
  callback.accept_answer = S_OK;
  Key(VK_INSERT, {static_cast<int>(VK_SHIFT)});
  // The \r\n pair goes in as a single \r.
  EXPECT_EQ(Text(), L"aX\rYb");
  Send(EM_SETOLECALLBACK, 0, 0);
}

TEST_F(TextInput, PasswordRefusesCopyAndCut) {
  host_.bits |= TXTBIT_USEPASSWORD;
  Make();
  SetText(L"secret");
  Select(0, -1);
  // A marker value: had any of the three attempts reached the clipboard, it would be gone.
  clipboard_.text = L"before";
  Send(WM_COPY);
  Key(VK_INSERT, {static_cast<int>(VK_CONTROL)});
  Key(VK_DELETE, {static_cast<int>(VK_SHIFT)});  // cut
  EXPECT_EQ(clipboard_.text, L"before");
  EXPECT_EQ(Text(), L"secret");  // nothing lost either
}

TEST_F(TextInput, CursorOverSelectionBarAndSelection) {
  // 424 himetric is 4.24 mm, about 16 pixels at 96 dpi, so x = 3 falls inside the bar.
  host_.selbar_himetric = 212 * 2;
  Make();
  SetText(L"hello world");
  services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 5);
  EXPECT_EQ(host_.last_cursor, GetTextPlatformHooks().cursor(TextCursor::kArrow));
  Select(0, 5);
  const POINTL p = PosFromChar(2);
  services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
                           p.x + 1, p.y + 2);
  EXPECT_EQ(host_.last_cursor, GetTextPlatformHooks().cursor(TextCursor::kArrow));
}

TEST_F(TextInput, ReentrantEditFromANotificationIsReportedToo) {
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  int changes = 0;
  host_.on_notify = [&](DWORD code) {
    // Only change notices are counted, and only the first one edits. Without that limit each edit
    // would trigger another.
    if (code != EN_CHANGE || ++changes > 1) return;
    Select(2, 2);
    ReplaceSel(L"!");  // the handler edits again
  };
  SetText(L"ab");
  EXPECT_EQ(Text(), L"ab!");
  EXPECT_EQ(changes, 2);
  host_.on_notify = nullptr;
}

TEST_F(TextInput, EngineTimersNeverUseTheHostsIds) {
  SetText(L"one\rtwo\rthree\rfour\rfive\rsix\rseven\reight");
  Send(WM_SETFOCUS);
  Send(WM_LBUTTONDOWN, 0, At(PosFromChar(0)));
  Send(WM_MOUSEMOVE, 0, (300 << 16) | 10);  // below the view: auto-scroll
  Send(WM_LBUTTONUP, 0, (300 << 16) | 10);
  EXPECT_EQ(host_.host_timers, 0);
}

TEST_F(TextInput, DraggingBelowTheViewScrollsOnTheEnginesTick) {
  SetText(L"1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12");
  Send(WM_SETFOCUS);
  Send(WM_LBUTTONDOWN, 0, At(PosFromChar(0)));
  Send(WM_MOUSEMOVE, 0, (130 << 16) | 5);
  const CHARRANGE before = Selection();
  LONG pos = 0;
  services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
  const LONG start = pos;
  // Calling the tick directly avoids waiting for a real timer.
  engine().OnAutoScrollTimer();
  engine().OnAutoScrollTimer();
  services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
  EXPECT_GT(pos, start);
  EXPECT_GE(Selection().cpMax, before.cpMax);
  EXPECT_EQ(Selection().cpMin, 0);
  Send(WM_LBUTTONUP, 0, (130 << 16) | 5);
  // pos was read before the button went up, so the last check also covers scrolling caused by the
  // release itself.
  const LONG stopped = pos;
  engine().OnAutoScrollTimer();  // the drag ended: no more scrolling
  services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
  EXPECT_EQ(pos, stopped);
}

}  // namespace
}  // namespace rtx::testing
