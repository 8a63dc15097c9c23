// The rich edit's input in a real window under Xvfb: keys and characters from XTest, committed
// input-method text, mouse selection, focus, shortcuts, notifications and the context menu.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win/host_window_record.h"
#include "platform/win/ime.h"
#include "tests/uilib/richedit/rich_edit_paint_fixture.h"
#include "tests/uilib/richedit/rich_picture_fixture.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/touch_keyboard.h"
#include "uilib/richedit/rich_ex.h"
#include "uilib/richedit/touch_keyboard_show.h"

using namespace std::chrono_literals;

namespace {

// Where the fixture's window sits on the screen.
constexpr int kWindowLeft = 100;
constexpr int kWindowTop = 100;

// A range of character positions, with start equal to end for a bare caret. The defaulted
// comparison lets the tests wait for and compare whole ranges.
struct Selection {
  LONG start;
  LONG end;
  bool operator==(const Selection&) const = default;
};

// Drives the control the way a user does: the helpers send events to the X server and then pump
// the message loop until the control shows the result. The window hwnd_, the control edit_ and the
// notification recorder sink_ come from the base fixture and are shared by the tests below.
class RichEditInputTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    RichEditWindowTest::SetUp();
    // Skipping here keeps the test body from running, but TearDown still runs.
    if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  }
  void TearDown() override {
    // The touch flag is static, so a test that sets it would otherwise pass it on to the next one.
    CxWndCore::SetTouchInput(false);
    RichEditWindowTest::TearDown();
  }

  // Creates the control, gives its window the keyboard and the control the focus by a click
  // into its text.
  void CreateFocused(int style = kEsMultiline) {
    // An ASSERT macro returns from the function it stands in, so this helper has to return void,
    // and a failure here ends the helper rather than the calling test.
    ASSERT_TRUE(CreateEdit(style));
    SetFocus(hwnd_);
    PumpFor(50ms);
    // A point 40 pixels into the control on both axes. The window already has the keyboard by
    // then, so the click only has to move the focus to the control.
    ClickAt(kEditLeft + 40, kEditTop + 40);
    ASSERT_TRUE(PumpUntil([&] { return edit_.IsFocused(); }, 3s));
  }
  // (x, y): the window's client point.
  static void ClickAt(int x, int y) {
    // The X server takes screen points, so the window's position is added to the client point.
    ASSERT_TRUE(test_input::Click(kWindowLeft + x, kWindowTop + y));
    PumpFor(30ms);
  }
  Selection Sel() {
    Selection s{0, 0};
    edit_.GetSel(&s.start, &s.end);
    return s;
  }
  // Injected keys arrive through the message loop some time after the call that sent them, so the
  // text is polled for up to three seconds instead of being read once.
  bool WaitForText(const std::wstring& text) {
    return PumpUntil([&] { return edit_.GetText() == text; }, 3s);
  }
  bool WaitForSel(Selection wanted) {
    return PumpUntil([&] { return Sel() == wanted; }, 3s);
  }
  // Gives the GTK input context of the window's host, or null when the window has no host. The
  // local shared_ptr is released on return, so the caller gets no ownership.
  GtkIMContext* InputMethod() {
    std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd_);
    return host ? host->im_ : nullptr;
  }
};

// Without text services nothing takes the focus and no message is taken.
TEST_F(RichEditInputTest, WithoutTextServicesFocusAndMessagesDoNothing) {
  // A null window makes Create answer 0, which is the state without text services that the rest of
  // the test needs.
  ASSERT_EQ(edit_.Create(nullptr, CxRect(kEditLeft, kEditTop, 200, 100), kEsMultiline), 0);
  edit_.SetFocus();
  EXPECT_FALSE(edit_.IsFocused());
  EXPECT_FALSE(edit_.KillFocus());
  const CxMsg messages[] = {
      {WM_KEYDOWN, 'A', 0},
      {WM_CHAR, 'a', 0},
      {WM_LBUTTONDOWN, 0, MAKELPARAM(40, 40)},
      {WM_MOUSEWHEEL, 0, MAKELPARAM(140, 140)},
      {WM_IME_STARTCOMPOSITION, 0, 0},
      {WM_PASTE, 0, 0},
  };
  for (const CxMsg& m : messages) {
    // Reset for each message, so that a value left by one cannot be taken for the answer to the
    // next.
    int handled = 0;
    EXPECT_EQ(edit_.FilterMessage(m.message, m.wParam, m.lParam, &handled), 0) << m.message;
    EXPECT_EQ(handled, 0) << m.message;
  }
  EXPECT_FALSE(CxWndCore::IsCaptured(&edit_));
}

TEST_F(RichEditInputTest, TypedKeysBecomeText) {
  CreateFocused();
  // Typing goes through the key events of the X server, not through SetText, so key translation,
  // focus and the text services all take part.
  ASSERT_TRUE(test_input::Type("Hi there"));
  EXPECT_TRUE(WaitForText(L"Hi there")) << edit_.GetText().size();
  ASSERT_TRUE(test_input::Key("BackSpace"));
  EXPECT_TRUE(WaitForText(L"Hi ther"));
}

TEST_F(RichEditInputTest, TextTheInputMethodCommitsArrivesAsCharacters) {
  CreateFocused();
  ASSERT_NE(InputMethod(), nullptr);
  // Emitting the context's own signal stands in for a running input method, so none has to be
  // installed.
  g_signal_emit_by_name(InputMethod(), "commit", "中文😀");
  EXPECT_TRUE(WaitForText(L"中文😀"));
  // Two Chinese characters and one emoji count as three: a wide character holds a whole code point
  // here, with no surrogate pair.
  EXPECT_EQ(edit_.GetTextLength(), 3);
}

TEST_F(RichEditInputTest, KeysAreNotTypedWithoutTheFocus) {
  ASSERT_TRUE(CreateEdit());
  // The window gets the keyboard, but nobody clicks into the control. That tells the control's
  // focus apart from the window's.
  SetFocus(hwnd_);
  PumpFor(50ms);
  ASSERT_FALSE(edit_.IsFocused());
  ASSERT_TRUE(test_input::Type("abc"));
  // An absence cannot be polled for, so the test waits a fixed time in which the keys would have
  // arrived.
  PumpFor(150ms);
  EXPECT_EQ(edit_.GetText(), L"");
}

TEST_F(RichEditInputTest, CaretKeysMoveAndShiftArrowsSelect) {
  CreateFocused();
  edit_.SetText(L"abcdef", false);
  // The steps form a chain that starts at this caret: each one works on the selection the one
  // before it left.
  edit_.SetSel(3, 3);
  struct Step {
    std::vector<std::string> held;
    const char* key;
    Selection after;
  };
  // End puts the caret at 6, and two Shift+Left presses stretch the selection back to 5 and then
  // 4. After Home and Shift+End the range is 0 to 6, and a plain Right collapses it to its end at
  // 6 instead of moving by a character.
  const Step steps[] = {
      {{}, "End", {6, 6}},          {{"Shift_L"}, "Left", {5, 6}}, {{"Shift_L"}, "Left", {4, 6}},
      {{}, "Home", {0, 0}},         {{"Shift_L"}, "End", {0, 6}},  {{}, "Right", {6, 6}},
      {{"Control_L"}, "a", {0, 6}},
  };
  for (const Step& step : steps) {
    // The result is awaited before the next key goes out, because a later step would otherwise
    // start from the wrong selection.
    ASSERT_TRUE(test_input::KeyChord(step.held, step.key));
    EXPECT_TRUE(WaitForSel(step.after)) << step.key << " -> " << Sel().start << "," << Sel().end;
  }
  EXPECT_EQ(edit_.GetText(), L"abcdef");
}

TEST_F(RichEditInputTest, DraggingTheMouseSelectsAndTakesTheCaptureUntilRelease) {
  CreateFocused();
  edit_.SetText(L"hello world", false);
  PumpFor(30ms);
  const POINT from = edit_.PosFromChar(0);
  const POINT to = edit_.PosFromChar(5);
  // Five pixels below the top of the line, to stay inside its height during the whole drag.
  const int y = from.y + 5;
  // One pixel inside the first character, so the press lands on the text and not on its edge.
  ASSERT_TRUE(test_input::MoveTo(kWindowLeft + from.x + 1, kWindowTop + y));
  ASSERT_TRUE(test_input::Press());
  // Waiting for the capture makes sure the press was handled before the pointer moves; moves that
  // came first would not belong to a drag.
  ASSERT_TRUE(PumpUntil([&] { return CxWndCore::IsCaptured(&edit_); }, 3s));
  // Four moves cover the distance in quarters, so step 2 is halfway and step 4 ends at the left
  // edge of character 5. The control sees a drag rather than one jump, and the selection ends up
  // as 0 to 5.
  for (int step = 1; step <= 4; ++step) {
    ASSERT_TRUE(
        test_input::MoveTo(kWindowLeft + from.x + (to.x - from.x) * step / 4, kWindowTop + y));
    PumpFor(10ms);
  }
  ASSERT_TRUE(test_input::Release());
  EXPECT_TRUE(WaitForSel({0, 5})) << Sel().start << "," << Sel().end;
  EXPECT_TRUE(PumpUntil([&] { return !CxWndCore::IsCaptured(&edit_); }, 3s));
  EXPECT_EQ(edit_.GetSelText(), L"hello");
}

// One press of Return with held modifiers. A nonzero answer from the sink means it took the key,
// and then no paragraph may be made.
struct EnterCase {
  const char* name;
  std::vector<std::string> held;
  int answer;       // the notify sink's answer
  WPARAM modifier;  // what the notification carries
  bool newParagraph;
};

class RichEditEnterTest : public RichEditInputTest,
                          public ::testing::WithParamInterface<EnterCase> {};

TEST_P(RichEditEnterTest, EnterNotifiesAndMakesAParagraphUnlessTheSinkTakesIt) {
  const EnterCase& c = GetParam();
  CreateFocused();
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  // Set before the key goes out, since the control asks the sink while it handles the press.
  sink_.answer = c.answer;
  ASSERT_TRUE(test_input::KeyChord(c.held, "Return"));
  ASSERT_TRUE(PumpUntil([&] { return sink_.Count(kRichNotifyEnterKey) > 0; }, 3s));
  // Leaves time for the character message that belongs to the key, so that a second notification
  // or a late paragraph would show in the checks below.
  PumpFor(50ms);
  const StNotifyRecord* enter = sink_.Last(kRichNotifyEnterKey);
  EXPECT_EQ(enter->wParam, c.modifier);
  EXPECT_EQ(enter->lParam, static_cast<LPARAM>(VK_RETURN));
  EXPECT_EQ(sink_.Count(kRichNotifyEnterKey), 1);
  // The caret stands between the two letters, so a new paragraph turns "ab" into "a", a carriage
  // return and "b".
  EXPECT_EQ(edit_.GetText(), c.newParagraph ? L"a\rb" : L"ab");
}

// Only the plain key with answer 0 yields a paragraph. With both modifiers held, Control wins over
// Shift in what the notification carries.
INSTANTIATE_TEST_SUITE_P(
    Table, RichEditEnterTest,
    ::testing::Values(
        EnterCase{"Plain", {}, 0, 0, true}, EnterCase{"PlainTaken", {}, 1, 0, false},
        EnterCase{"Shift", {"Shift_L"}, 1, VK_SHIFT, false},
        EnterCase{"Control", {"Control_L"}, 1, VK_CONTROL, false},
        EnterCase{"ControlShiftCountsAsControl", {"Control_L", "Shift_L"}, 1, VK_CONTROL, false}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return info.param.name; });

// Alt+S asks on the key's press and again on its release.
TEST_F(RichEditInputTest, AltSRaisesARequestOnPressAndOnRelease) {
  CreateFocused();
  sink_.answer = 1;
  ASSERT_TRUE(test_input::KeyChord({"Alt_L"}, "s"));
  // Waits for at least two, then pumps on and demands exactly two, so a third request would be
  // caught as well.
  ASSERT_TRUE(PumpUntil([&] { return sink_.Count(kRichNotifyEnterKey) >= 2; }, 3s));
  PumpFor(100ms);
  ASSERT_EQ(sink_.Count(kRichNotifyEnterKey), 2);
  // Here wParam carries the letter and lParam the modifier, the other way round from the Return
  // notifications above.
  EXPECT_EQ(sink_.Last(kRichNotifyEnterKey)->wParam, static_cast<WPARAM>('S'));
  EXPECT_EQ(sink_.Last(kRichNotifyEnterKey)->lParam, static_cast<LPARAM>(VK_MENU));
  EXPECT_EQ(edit_.GetText(), L"");
}

// What is typed, what of it stays in the text, and the refused characters in the order they are
// reported.
struct FilterCase {
  const char* name;
  int style;
  std::vector<StCharRange> ranges;
  const char* typed;
  std::wstring kept;
  std::vector<WPARAM> refused;
};

class RichEditFilterInputTest : public RichEditInputTest,
                                public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RichEditFilterInputTest, RefusedCharactersAreReportedAndNotTyped) {
  const FilterCase& c = GetParam();
  CreateFocused(c.style);
  // Each range is registered under a key of its own, 10 for the first and 11 for the second, so
  // the second does not take the first one's place.
  uint32_t key = 10;
  for (const StCharRange& range : c.ranges) edit_.AddCharRange(key++, range);
  ASSERT_TRUE(test_input::Type(c.typed));
  ASSERT_TRUE(WaitForText(c.kept)) << edit_.GetText().size();
  PumpFor(50ms);
  // Picks the refusals out of all the recorded notifications, keeping their order, so missing,
  // extra and swapped reports fail alike.
  std::vector<WPARAM> refused;
  for (const StNotifyRecord& r : sink_.records) {
    if (r.code == kRichNotifyCharRefused) refused.push_back(r.wParam);
  }
  EXPECT_EQ(refused, c.refused);
}

// In the last row "k" lies in the refused range a to z and also in the accepted range k to k, and
// it is typed; "q" lies only in the refused one and is reported. The digits style refuses a blank
// like a letter, so "1 2" leaves "12".
INSTANTIATE_TEST_SUITE_P(
    Table, RichEditFilterInputTest,
    ::testing::Values(
        FilterCase{"DigitsOnly", kEsMultiline | kRichStyleDigitsOnly, {}, "a5", L"5", {'a'}},
        FilterCase{"DigitsOnlyKeepsSpaceOut",
                   kEsMultiline | kRichStyleDigitsOnly,
                   {},
                   "1 2",
                   L"12",
                   {' '}},
        FilterCase{
            "Range", kEsMultiline, {{StCharRange::kRefuse, 'x', 'z'}}, "axbzc", L"abc", {'x', 'z'}},
        FilterCase{"AcceptInsideRefused",
                   kEsMultiline,
                   {{StCharRange::kRefuse, 'a', 'z'}, {StCharRange::kAccept, 'k', 'k'}},
                   "kq",
                   L"k",
                   {'q'}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// Backspace in a digits field still deletes (on its key), and the filter that refuses its
// control character says so like for any other.
TEST_F(RichEditInputTest, ADigitsFieldRefusesControlCharactersTooAndBackspaceStillDeletes) {
  CreateFocused(kEsMultiline | kRichStyleDigitsOnly);
  ASSERT_TRUE(test_input::Type("42"));
  ASSERT_TRUE(WaitForText(L"42"));
  ASSERT_TRUE(test_input::Key("BackSpace"));
  ASSERT_TRUE(WaitForText(L"4"));
  // The report comes with the character message, which may arrive after the key has already
  // deleted the digit, so it is awaited separately. VK_BACK has the same value as the backspace
  // control character.
  ASSERT_TRUE(PumpUntil([&] { return sink_.Count(kRichNotifyCharRefused) > 0; }, 3s));
  EXPECT_EQ(sink_.Last(kRichNotifyCharRefused)->wParam, static_cast<WPARAM>(VK_BACK));
}

TEST_F(RichEditInputTest, ShortcutsNeverReachTheTextServicesAsCharacters) {
  CreateFocused();
  // Whatever the paste brings, it is no letter typed.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "", 0);
  edit_.SetText(L"abc", false);
  // A bare caret gives copy and cut nothing to work on, and the clipboard text is empty, so any
  // change to "abc" would have to be a typed letter or control character.
  edit_.SetSel(3, 3);
  for (const char* key : {"v", "c", "x"}) {
    ASSERT_TRUE(test_input::KeyChord({"Control_L"}, key));
  }
  PumpFor(150ms);
  EXPECT_EQ(edit_.GetText(), L"abc");
  // The window's own paste message goes the same way.
  SendMessage(hwnd_, WM_PASTE, 0, 0);
  // SendMessage returns after the message is handled, so no pumping is needed before this check.
  EXPECT_EQ(edit_.GetText(), L"abc");
}

TEST_F(RichEditInputTest, ShortcutsCopyCutAndPasteThroughTheClipboard) {
  CreateFocused();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // GTK hands out a newly allocated string, or null when there is no text. The bytes are copied
  // before they are freed, and null counts as empty; g_free accepts null.
  auto clipboardText = [&] {
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    std::string held = text != nullptr ? text : "";
    g_free(text);
    return held;
  };
  edit_.SetText(L"hello world", false);
  edit_.SetSel(0, 5);
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "c"));
  // The copy must have reached the clipboard before the paste below is sent, or the paste could
  // bring older content.
  ASSERT_TRUE(PumpUntil([&] { return clipboardText() == "hello"; }, 3s));
  edit_.SetSel(11, 11);
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "v"));
  EXPECT_TRUE(WaitForText(L"hello worldhello"));
  // Positions 5 to 11 cover " world", so cutting them from "hello worldhello" joins the two
  // greetings.
  edit_.SetSel(5, 11);
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "x"));
  EXPECT_TRUE(WaitForText(L"hellohello"));
  EXPECT_TRUE(PumpUntil([&] { return clipboardText() == " world"; }, 3s));
  // With nothing selected a copy leaves what the clipboard holds.
  edit_.SetSel(2, 2);
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "c"));
  // Gives a wrong copy the time to replace the clipboard before it is read.
  PumpFor(100ms);
  EXPECT_EQ(clipboardText(), " world");
}

// Ctrl+Insert and Shift+Delete are copy and cut as Ctrl+C and Ctrl+X are.
TEST_F(RichEditInputTest, EveryCopyAndCutKeyReachesTheClipboard) {
  CreateFocused();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  auto clipboardText = [&] {
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    std::string held = text != nullptr ? text : "";
    g_free(text);
    return held;
  };
  // Positions 4 to 7 of "one two three" are "two". Copying leaves the text alone, while cutting
  // leaves both blanks around the gap.
  const struct {
    std::vector<std::string> held;
    const char* key;
    const char* copied;
    std::wstring left;
  } cases[] = {
      {{"Control_L"}, "c", "two", L"one two three"},
      {{"Control_L"}, "Insert", "two", L"one two three"},
      {{"Control_L"}, "x", "two", L"one  three"},
      {{"Shift_L"}, "Delete", "two", L"one  three"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Every row copies the same word, so the clipboard is first set to something else. Without
    // this, the "two" of the row before would satisfy the check even if this key did nothing.
    gtk_clipboard_set_text(clipboard, "before", -1);
    ASSERT_TRUE(PumpUntil([&] { return clipboardText() == "before"; }, 3s));
    edit_.SetText(L"one two three", false);
    edit_.SetSel(4, 7);
    ASSERT_TRUE(test_input::KeyChord(c.held, c.key));
    EXPECT_TRUE(PumpUntil([&] { return clipboardText() == c.copied; }, 3s)) << clipboardText();
    EXPECT_TRUE(WaitForText(c.left));
  }
}

TEST_F(RichEditInputTest, CtrlZUndoesTheTyping) {
  CreateFocused();
  ASSERT_TRUE(test_input::Type("xy"));
  ASSERT_TRUE(WaitForText(L"xy"));
  // One undo takes back both letters, so characters typed in a row form a single step.
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "z"));
  EXPECT_TRUE(WaitForText(L""));
}

TEST_F(RichEditInputTest, CopyWithNothingSelectedLeavesTheClipboardAlone) {
  CreateFocused();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, "kept", -1);
  edit_.SetText(L"abc", false);
  edit_.SetSel(1, 1);
  // Tried by key and then by message, because both ways must leave the clipboard alone when only a
  // caret is set.
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "c"));
  PumpFor(100ms);
  SendMessage(hwnd_, WM_COPY, 0, 0);
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "kept");
  g_free(text);
}

TEST_F(RichEditInputTest, FocusShowsTheCaretAndLosingItHidesIt) {
  CreateFocused();
  // The caret blinks, so a single reading could fall into its hidden phase; polling succeeds as
  // soon as it is visible once.
  auto caretShows = [&] { return PumpUntil([&] { return edit_.GetCaret().visible; }, 3s); };
  EXPECT_TRUE(caretShows());
  EXPECT_EQ(CxWndCore::GetFocusControl(), &edit_);
  EXPECT_TRUE(edit_.GetHost()->IsInPlaceActive());
  // The false answer goes with a focus that was really given up. With its menu open the control
  // answers true instead, as a menu test further down checks.
  EXPECT_FALSE(edit_.KillFocus());
  EXPECT_FALSE(edit_.IsFocused());
  // The caret stops blinking hidden.
  EXPECT_FALSE(PumpUntil([&] { return edit_.GetCaret().visible; }, 1s));
  // Typing now reaches nothing.
  ASSERT_TRUE(test_input::Type("q"));
  PumpFor(100ms);
  EXPECT_EQ(edit_.GetText(), L"");
  // A click gives the focus back, and the caret with it.
  ClickAt(kEditLeft + 40, kEditTop + 40);
  // The same letter that was lost a moment ago is typed again after this, which shows that the
  // focus decides and not the key.
  ASSERT_TRUE(PumpUntil([&] { return edit_.IsFocused(); }, 3s));
  EXPECT_TRUE(caretShows());
  ASSERT_TRUE(test_input::Type("q"));
  EXPECT_TRUE(WaitForText(L"q"));
}

TEST_F(RichEditInputTest, TheWindowLosingTheKeyboardTakesTheControlsFocus) {
  CreateFocused();
  // Sent straight to the window and handled before the call returns, so focus and caret are read
  // at once, without polling.
  SendMessage(hwnd_, WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(edit_.IsFocused());
  EXPECT_FALSE(edit_.GetCaret().visible);
}

TEST_F(RichEditInputTest, ATouchFocusShowsTheTouchKeyboardAndLosingTheFocusClosesIt) {
  ASSERT_TRUE(CreateEdit());
  int shown = 0;
  int closed = 0;
  // The first function tells whether the keyboard is up and the second brings it up; here both
  // work on a plain counter instead of a real keyboard.
  SetTouchKeyboardPresence([&] { return shown > 0; }, [&] { ++shown; });
  SetTouchKeyboardCloser([&] { ++closed; });
  SetFocus(hwnd_);
  PumpFor(30ms);
  // Has to be set before the focus, since only a focus that comes from touch is meant to bring up
  // the keyboard.
  CxWndCore::SetTouchInput(true);
  edit_.SetFocus();
  EXPECT_EQ(shown, 1);
  // Closings are counted from here on, so one that happened while the keyboard was being shown
  // does not matter.
  const int closedAtShow = closed;
  edit_.KillFocus();
  // Closing is delayed, which is why it is awaited here and why a pending close can be seen below
  // after the control is hidden.
  EXPECT_TRUE(PumpUntil([&] { return closed == closedAtShow + 1; }, 3s));
  // Hiding the control closes a keyboard its touch brought up.
  edit_.SetFocus();
  edit_.SetVisible(false);
  EXPECT_TRUE(IsTouchKeyboardClosePending());
  EXPECT_TRUE(PumpUntil([&] { return closed == closedAtShow + 2; }, 3s));
  // The installed functions refer to local counters of this test, so they have to be removed
  // before it returns.
  SetTouchKeyboardPresence(nullptr, nullptr);
  SetTouchKeyboardCloser(nullptr);
}

TEST_F(RichEditInputTest, ADigitsFieldTakesTheInputMethodAwayWhileFocused) {
  ASSERT_TRUE(CreateEdit(kEsMultiline | kRichStyleDigitsOnly));
  SetFocus(hwnd_);
  PumpFor(30ms);
  // Checked first, so that the null below can only come from the control taking the focus.
  ASSERT_NE(ImmGetContext(hwnd_), nullptr);
  edit_.SetFocus();
  ASSERT_TRUE(edit_.IsFocused());
  EXPECT_EQ(ImmGetContext(hwnd_), nullptr);
  // Text an input method would commit cannot come while the context is away.
  edit_.KillFocus();
  // The context belongs to the whole window, so the control has to give it back when it loses the
  // focus; otherwise other controls there would stay without an input method.
  EXPECT_NE(ImmGetContext(hwnd_), nullptr);
}

TEST_F(RichEditInputTest, AnInputMethodCompositionOpensItsWindowAtTheCaretFoot) {
  CreateFocused();
  edit_.SetText(L"abc", false);
  edit_.SetSel(3, 3);
  PumpFor(30ms);
  // The candidate and composition positions are read back through this context, which belongs to
  // the window and not to the control.
  const HIMC context = ImmGetContext(hwnd_);
  ASSERT_NE(context, nullptr);
  // Emitting the signal starts a composition without a real input method.
  g_signal_emit_by_name(InputMethod(), "preedit-start");
  CANDIDATEFORM form;
  ASSERT_TRUE(PumpUntil([&] { return ImmGetCandidateWindow(context, 0, &form) != FALSE; }, 3s));
  const StRichCaret& caret = edit_.GetCaret();
  EXPECT_EQ(form.dwStyle, CFS_FORCE_POSITION);
  EXPECT_EQ(form.ptCurrentPos.x, caret.x);
  // The candidate list goes below the caret: its y is the caret's top plus its height, so it does
  // not cover the line being written.
  EXPECT_EQ(form.ptCurrentPos.y, caret.y + caret.height);
  // The composition starts at the caret of plain text.
  g_signal_emit_by_name(InputMethod(), "preedit-changed");
  COMPOSITIONFORM composition;
  ASSERT_TRUE(
      PumpUntil([&] { return ImmGetCompositionWindow(context, &composition) != FALSE; }, 3s));
  EXPECT_EQ(composition.dwStyle, CFS_POINT);
  EXPECT_EQ(composition.ptCurrentPos.x, caret.x);
  // Unlike the candidate list, the composition text starts at the caret's top, in line with the
  // text already there.
  EXPECT_EQ(composition.ptCurrentPos.y, caret.y);
}

// The menu items an owner adds; only their ids mean something to the control.
class MenuItem : public CxListItem {
 public:
  // The id is what the control looks at to pick a command; text and height only give the menu
  // something to lay out.
  explicit MenuItem(int id) {
    SetId(id);
    SetText(L"item " + std::to_wstring(id), false);
    SetFixedHeight(24);
  }
};

// Adds a filled context menu to the input fixture. Items are chosen by notification instead of by
// mouse, so a test of a command does not depend on where the menu lies on the screen.
class RichEditMenuTest : public RichEditInputTest {
 protected:
  // Adds ids 1 to 8 in order, so the item with a given id stands at index id - 1. Enabled and
  // Choose rely on this, and both need AddItems to have run first.
  void AddItems() {
    for (int id = 1; id <= 8; ++id) {
      auto* item = new MenuItem(id);
      items_.push_back(item);
      edit_.GetContextMenu()->AddItem(item);
    }
  }
  void TearDown() override {
    // The menu has a window of its own, so it is closed before the base fixture takes down the
    // rest.
    edit_.GetContextMenu()->Hide();
    RichEditInputTest::TearDown();
  }
  bool Enabled(int id) { return items_[static_cast<size_t>(id - 1)]->IsEnabled(); }
  // Calls the handler as if the menu had reported a choice, passing the item's address in wParam.
  void Choose(int id) {
    bool handled = true;
    edit_.OnMenuNotify(kMenuNotifyChosen,
                       reinterpret_cast<WPARAM>(items_[static_cast<size_t>(id - 1)]), 0, handled);
  }

  std::vector<MenuItem*> items_;  // owned by the menu
};

// The five flags stand for the items with ids 2, 3, 4, 6 and 7, in that order.
struct MenuStateCase {
  const char* name;
  const wchar_t* text;
  Selection sel;
  const char* clipboard;  // null: nothing offered
  bool cut, copy, paste, selectAll, clearAll;
};

class RichEditMenuStateTest : public RichEditMenuTest,
                              public ::testing::WithParamInterface<MenuStateCase> {};

TEST_P(RichEditMenuStateTest, ItemsAreEnabledAsTheStateSaysAndNothingIsPasted) {
  const MenuStateCase& c = GetParam();
  CreateFocused();
  AddItems();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // The clipboard outlasts a single row, so every row sets or clears it; text left by an earlier
  // one would enable paste where nothing is expected.
  if (c.clipboard != nullptr) {
    gtk_clipboard_set_text(clipboard, c.clipboard, -1);
  } else {
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_clear(clipboard);
  }
  PumpFor(30ms);
  edit_.SetText(c.text, false);
  edit_.SetSel(c.sel.start, c.sel.end);
  // Raises the request directly, so the state of the items does not depend on a click that could
  // move the selection first.
  edit_.OnTxNotify(kRichNotifyContextMenu, 0, 0);
  ASSERT_NE(edit_.GetContextMenu()->GetMenuWindow(), nullptr);
  EXPECT_EQ(Enabled(2), c.cut);
  EXPECT_EQ(Enabled(3), c.copy);
  EXPECT_EQ(Enabled(4), c.paste);
  EXPECT_EQ(Enabled(6), c.selectAll);
  EXPECT_EQ(Enabled(7), c.clearAll);
  // Undo and delete stay enabled in every row, even with an empty text and no selection.
  EXPECT_TRUE(Enabled(1));
  EXPECT_TRUE(Enabled(5));
  EXPECT_EQ(edit_.GetContextMenu()->GetState(), 0);
  // Asking whether there is something to paste pasted nothing.
  EXPECT_EQ(edit_.GetText(), c.text);
  EXPECT_EQ(sink_.Count(kRichNotifyContextMenu), 1);
}

// Cut and copy follow the selection, paste follows the clipboard, and select all and clear all
// follow whether there is text.
INSTANTIATE_TEST_SUITE_P(
    Table, RichEditMenuStateTest,
    ::testing::Values(
        MenuStateCase{"Empty", L"", {0, 0}, nullptr, false, false, false, false, false},
        MenuStateCase{"TextNoSelection", L"abc", {1, 1}, nullptr, false, false, false, true, true},
        MenuStateCase{"Selection", L"abc", {0, 2}, nullptr, true, true, false, true, true},
        MenuStateCase{"ClipboardText", L"abc", {1, 1}, "pasted?", false, false, true, true, true}),
    [](const ::testing::TestParamInfo<MenuStateCase>& info) { return info.param.name; });

TEST_F(RichEditMenuTest, ARightClickOpensTheMenuBesideThePointerAndChoosingAnItemRunsIt) {
  CreateFocused();
  AddItems();
  edit_.SetText(L"hello world", false);
  edit_.SetSel(0, 5);
  const POINT at = edit_.PosFromChar(2);  // inside the selection, which stays
  const POINT screen{kWindowLeft + at.x, kWindowTop + at.y + 3};
  // Button 3 is the right button in X.
  ASSERT_TRUE(test_input::Click(screen.x, screen.y, 3));
  ASSERT_TRUE(PumpUntil([&] { return edit_.GetContextMenu()->GetMenuWindow() != nullptr; }, 3s));
  EXPECT_EQ(sink_.Count(kRichNotifyContextMenu), 1);
  EXPECT_TRUE(Enabled(3));  // copy: there is a selection
  RECT menu{};
  ASSERT_TRUE(GetWindowRect(edit_.GetContextMenu()->GetMenuWindow()->m_hWnd, &menu));
  // Asked for 5 right of the pointer; the menu's window reaches a little further left.
  EXPECT_LE(menu.left, screen.x + 5);
  EXPECT_GE(menu.left, screen.x);
  // The menu opens ten pixels below the pointer, clear of the spot that was clicked.
  EXPECT_EQ(menu.top, screen.y + 10);
  PumpFor(100ms);
  EXPECT_TRUE(edit_.IsFocused());
  // The open menu may hold the keyboard, so the window takes it back before the command runs.
  SetFocus(hwnd_);
  Choose(6);
  // "hello world" has eleven characters, so select all widens the range from 0 to 5 to 0 to 11.
  EXPECT_EQ(Sel(), (Selection{0, 11}));
  EXPECT_EQ(edit_.GetContextMenu()->GetMenuWindow(), nullptr);
}

TEST_F(RichEditMenuTest, AnEmptyMenuShowsNothingButTheRequestIsPassedOn) {
  CreateFocused();
  // No item was added, so there is nothing to show, yet the owner still has to hear of the request
  // and may answer it in its own way.
  edit_.OnTxNotify(kRichNotifyContextMenu, 0, 0);
  EXPECT_EQ(edit_.GetContextMenu()->GetMenuWindow(), nullptr);
  EXPECT_EQ(sink_.Count(kRichNotifyContextMenu), 1);
}

TEST_F(RichEditMenuTest, TheControlKeepsTheFocusWhileItsMenuIsOpen) {
  CreateFocused();
  AddItems();
  edit_.SetText(L"hello", false);
  edit_.SetSel(2, 2);
  edit_.OnTxNotify(kRichNotifyContextMenu, 0, 0);
  ASSERT_NE(edit_.GetContextMenu()->GetMenuWindow(), nullptr);
  PumpFor(100ms);
  EXPECT_TRUE(edit_.IsFocused());
  // With the menu open the answer is true, where it is false for a control without one.
  EXPECT_TRUE(edit_.KillFocus());
  // Select all gives the selection and, the window holding the keyboard, the focus back.
  SetFocus(hwnd_);
  Choose(6);
  EXPECT_EQ(edit_.GetContextMenu()->GetMenuWindow(), nullptr);
  EXPECT_EQ(Sel(), (Selection{0, 5}));
  EXPECT_TRUE(edit_.IsFocused());
}

TEST_F(RichEditMenuTest, AMenuLosingTheKeyboardToAnotherWindowTakesTheControlsFocus) {
  CreateFocused();
  AddItems();
  edit_.OnTxNotify(kRichNotifyContextMenu, 0, 0);
  ASSERT_NE(edit_.GetContextMenu()->GetMenuWindow(), nullptr);
  RichEditHostWindow other;
  const HWND otherHwnd =
      other.Create(nullptr, RECT{600, 100, 700, 200}, L"other", WS_POPUP | WS_VISIBLE, 0);
  ASSERT_NE(otherHwnd, nullptr);
  // The keyboard goes to a window that is neither the menu nor the control's own. This is what
  // sets the case apart from the one above, where the control keeps its focus.
  SetFocus(otherHwnd);
  bool handled = true;
  edit_.OnMenuNotify(kMenuNotifyFocusLost, 0, 0, handled);
  EXPECT_EQ(edit_.GetContextMenu()->GetMenuWindow(), nullptr);
  EXPECT_FALSE(edit_.IsFocused());
  // Destroyed while the object behind it still exists, before the end of the test takes that away.
  DestroyWindow(otherHwnd);
}

TEST_F(RichEditMenuTest, ItemsRunTheirCommandsAndOthersAreReported) {
  CreateFocused();
  AddItems();
  edit_.SetText(L"hello", false);
  edit_.SetSel(0, 2);
  SetFocus(hwnd_);
  // Deletes the selected "he" and leaves "llo" with the caret at the start. The replacement below
  // then makes "hello" again as an undoable step, which item 1 takes back.
  Choose(5);  // delete
  EXPECT_EQ(edit_.GetText(), L"llo");
  edit_.ReplaceSel(L"he", true);
  Choose(1);  // undo
  EXPECT_EQ(edit_.GetText(), L"llo");
  edit_.SetBubbleTracking(true);
  ASSERT_TRUE(edit_.InsertText(L" bubble", true, false, true));
  // Makes sure there is a bubble to clear; without one, the empty list checked after item 7 would
  // prove nothing.
  ASSERT_FALSE(edit_.GetRichEx()->GetItems()->empty());
  Choose(7);  // clear all: the text and the bubbles around it
  EXPECT_EQ(edit_.GetText(), L"");
  EXPECT_TRUE(edit_.GetRichEx()->GetItems()->empty());
  // Id 8 has no command in the control, so the choice goes to the owner with the item's address,
  // which is index 7 in the list.
  Choose(8);
  const StNotifyRecord* other = sink_.Last(kRichNotifyMenuItem);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->wParam, reinterpret_cast<WPARAM>(items_[7]));
}

TEST_F(RichEditInputTest, AWheelIsHitTestedAtItsClientPoint) {
  CreateFocused(kEsMultiline | kWsVScroll | kEsAutoVScroll);
  std::wstring lines;
  // A hundred lines are more than the control can show, so there is something to scroll and the
  // bar appears.
  for (int i = 0; i < 100; ++i) lines += L"line " + std::to_wstring(i) + L"\r";
  edit_.SetText(lines, false);
  ASSERT_TRUE(PumpUntil([&] { return edit_.GetVScroll()->IsVisible(); }, 3s));
  // The high word holds the turn; one negative notch means towards the user, which scrolls down.
  // The low word, for held keys, is empty.
  const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  for (const UINT wheel : {WM_MOUSEWHEEL, WM_MOUSEHWHEEL}) {
    SCOPED_TRACE(wheel);
    // Screen (50, 50) lies left of and above the window, though (50, 50) is inside the text as
    // a client point.
    int handled = 0;
    // Wheel messages carry a screen point. Taken for a client point, (50, 50) would hit the text
    // and scroll it, so the unhandled answer shows that it was converted.
    EXPECT_EQ(edit_.FilterMessage(wheel, down, MAKELPARAM(50, 50), &handled), 0);
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(CxWndCore::IsCaptured(&edit_));
    EXPECT_EQ(edit_.GetFirstVisibleLine(), 0);
  }
  // The same turn over the text scrolls it.
  int handled = 0;
  // Window position, control position and 40 pixels inwards add up to a screen point over the
  // text.
  const LPARAM overText = MAKELPARAM(kWindowLeft + kEditLeft + 40, kWindowTop + kEditTop + 40);
  EXPECT_EQ(edit_.FilterMessage(WM_MOUSEWHEEL, down, overText, &handled), 1);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(edit_.GetFirstVisibleLine(), 1);
}

TEST_F(RichEditInputTest, WhileTheBarHoldsTheCaptureEveryMessageIsItsAndHandled) {
  CreateFocused();
  CxScroll* bar = edit_.GetVScroll();
  // A strip twelve pixels wide along the control's right edge, placed by hand because this short
  // text brings up no bar.
  const CxRect barRect(kEditLeft + kEditWidth - 12, kEditTop, kEditLeft + kEditWidth,
                       kEditTop + kEditHeight);
  bar->SetRect(&barRect, false);
  // The qualified call runs the base class version directly and bypasses any override in the bar.
  bar->CxCtrlPosition::SetVisible(true);
  CxWndCore::SetCapture(bar);
  int handled = 0;
  // The control has the focus and would normally type the letter. The capture sends the message to
  // the bar first, and it counts as handled whatever the bar makes of it.
  EXPECT_EQ(edit_.FilterMessage(WM_CHAR, 'a', 1, &handled), 1);
  EXPECT_EQ(handled, 1);
  // The capture is static, so it is released before the test ends.
  CxWndCore::ReleaseCapture(bar);
  EXPECT_EQ(edit_.GetText(), L"");
}

// A tap to the right of the line's end, and whether it is passed on to the text services as a
// press.
struct TapCase {
  const char* name;
  int beyondEnd;  // pixels right of the line's end
  bool passedOn;
};

class RichEditTouchTapTest : public RichEditInputTest,
                             public ::testing::WithParamInterface<TapCase> {};

TEST_P(RichEditTouchTapTest, ATapFarFromTheLineOnlyMovesTheCaret) {
  CreateFocused();
  CxScroll* bar = edit_.GetVScroll();
  const CxRect barRect(kEditLeft + kEditWidth - 12, kEditTop, kEditLeft + kEditWidth,
                       kEditTop + kEditHeight);
  bar->SetRect(&barRect, false);
  bar->CxCtrlPosition::SetVisible(true);
  edit_.SetText(L"ab\rcd", false);
  edit_.SetSel(0, 0);
  // Position 2 is right behind "ab", so its x is where the first line ends.
  const POINT end = edit_.PosFromChar(2);
  const POINT tap{end.x + GetParam().beyondEnd, end.y + 3};
  CxWndCore::SetTouchInput(true);
  const bool accepted = edit_.AcceptTouchTap(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tap.x, tap.y));
  EXPECT_EQ(accepted, GetParam().passedOn);
  // For a refused tap the caret goes to the character nearest the tapped point. An accepted one
  // leaves the selection at 0 here, since moving the caret is then left to whoever gets the press.
  const LONG at = edit_.CharFromPos(tap.x, tap.y);
  EXPECT_EQ(Sel(), GetParam().passedOn ? (Selection{0, 0}) : (Selection{at, at}));
  // A mouse press is always passed on.
  CxWndCore::SetTouchInput(false);
  EXPECT_TRUE(edit_.AcceptTouchTap(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tap.x, tap.y)));
}

// The limit lies between the two distances: ten pixels past the end still count as on the line,
// thirty do not.
INSTANTIATE_TEST_SUITE_P(Table, RichEditTouchTapTest,
                         ::testing::Values(TapCase{"Near", 10, true}, TapCase{"Far", 30, false}),
                         [](const ::testing::TestParamInfo<TapCase>& info) {
                           return info.param.name;
                         });

TEST_F(RichEditInputTest, ClicksOnAPictureReachItWithItsTagAndClicksOnTextDoNot) {
  picture_test::PictureFolder folder;
  picture_test::TagSink tags;
  CreateFocused(kEsMultiline | kEsReadOnly);
  // This sink takes the place of the fixture's, because the test needs the picture's tag text and
  // not just the notification code.
  edit_.SetNotifySink(&tags);
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  ASSERT_TRUE(edit_.InsertImageFile(folder.Png("red.png", 40, 30, picture_test::kRed), L"pic",
                                    false, 0, L""));
  rtx::REOBJECT record;
  rtx::IRichEditOle* ole = edit_.GetRichEditOle();
  ASSERT_NE(ole, nullptr);
  // Asking for the object's pointer adds a reference, so it has to be released. That happens only
  // after the rectangle is fetched, which still needs the object.
  ASSERT_EQ(ole->GetObject(0, &record, rtx::REO_GETOBJ_POLEOBJ), S_OK);
  const RECT r = edit_.GetObjectRect(record.cp, record.poleobj);
  record.poleobj->Release();
  ole->Release();
  ASSERT_GT(r.right - r.left, 0);
  const POINT text = edit_.PosFromChar(0);
  ClickAt(text.x + 2, text.y + 2);
  // Time for a notification that must not come, since "a" is text and not the picture.
  PumpFor(100ms);
  EXPECT_EQ(tags.Count(kRichNotifyImageDown), 0);
  ASSERT_TRUE(
      test_input::Click(kWindowLeft + (r.left + r.right) / 2, kWindowTop + (r.top + r.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return tags.Count(kRichNotifyImageDown) == 1; }, 3s));
  EXPECT_EQ(tags.LastTag(kRichNotifyImageDown), L"pic");
  // The next press has to come later than the double-click time, or it would pair up with the
  // single click just made.
  PumpFor(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ASSERT_TRUE(test_input::DoubleClick(kWindowLeft + (r.left + r.right) / 2,
                                      kWindowTop + (r.top + r.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return tags.Count(kRichNotifyImageDblClk) == 1; }, 3s));
  EXPECT_EQ(tags.LastTag(kRichNotifyImageDblClk), L"pic");
}

TEST_F(RichEditInputTest, TheCursorIsAnIBeamOverTheTextOfTheFocusedControl) {
  CreateFocused();
  edit_.SetText(L"hello", false);
  const POINT text = edit_.PosFromChar(1);
  ASSERT_TRUE(test_input::MoveTo(kWindowLeft + text.x, kWindowTop + text.y + 3));
  // System cursors are shared, so loading the I-beam again gives the same handle and the two can
  // be compared directly.
  EXPECT_TRUE(PumpUntil([] { return GetCursor() == LoadCursorW(nullptr, IDC_IBEAM); }, 3s));
}

TEST_F(RichEditInputTest, APressOnTheBarIsTheBarsAndScrollsWithoutSelecting) {
  CreateFocused(kEsMultiline | kWsVScroll | kEsAutoVScroll);
  std::wstring lines;
  for (int i = 0; i < 100; ++i) lines += L"line " + std::to_wstring(i) + L"\r";
  edit_.SetText(lines, false);
  edit_.SetSel(0, 0);
  CxScroll* bar = edit_.GetVScroll();
  ASSERT_TRUE(PumpUntil([&] { return bar->IsVisible(); }, 3s));
  // The bar lays its parts out as the control paints.
  OffscreenPaint canvas(400, 300);
  // Without this paint the thumb and track have no positions yet, and the press below could not be
  // matched to a part of the bar.
  canvas.Paint(edit_, window_.GetWndCore());
  // Copied, so the points below stay the same if the bar is laid out again.
  const CxRect strip = *bar->GetRect();
  ASSERT_GT(strip.Width(), 0);
  // Low on the track, well below the thumb at the top.
  ASSERT_TRUE(test_input::MoveTo(kWindowLeft + (strip.left + strip.right) / 2,
                                 kWindowTop + strip.bottom - 30));
  ASSERT_TRUE(test_input::Press());
  // The button is still held while this waits, so the scrolling has to come from the press and not
  // from the release.
  EXPECT_TRUE(PumpUntil([&] { return edit_.GetFirstVisibleLine() > 0; }, 3s));
  ASSERT_TRUE(test_input::Release());
  PumpFor(50ms);
  // Had the press reached the text as well, the caret would have moved from 0 or the control would
  // hold the capture.
  EXPECT_EQ(Sel(), (Selection{0, 0}));
  EXPECT_FALSE(CxWndCore::IsCaptured(&edit_));
}

// Without a drawn caret the selection change repaints the control and is not passed on.
TEST_F(RichEditInputTest, SelectionChangesReachTheSinkOnlyWithADrawnCaret) {
  ASSERT_TRUE(CreateEdit());
  edit_.SetText(L"abcdef", false);
  for (const bool drawn : {true, false}) {
    SCOPED_TRACE(drawn);
    edit_.SetCaretLook(drawn, 0xFF000000);
    // Each round judges only its own notifications; the setup and the round before it leave
    // records too.
    sink_.records.clear();
    // The start differs between the rounds, 1 and then 2, so the second call really changes the
    // selection and its silence is due to the caret setting.
    edit_.SetSel(drawn ? 1 : 2, 4);
    EXPECT_EQ(sink_.Count(rtx::EN_SELCHANGE) > 0, drawn);
  }
}

// Records the timer ticks that reach it.
class TickCountingEdit : public CxRichEdit {
 public:
  // Notes the timer id and then lets the control handle the tick as usual, so the blinking under
  // test goes on unchanged.
  int OnTimer(WPARAM wParam, LPARAM lParam, int* handled) override {
    ticks.push_back(wParam);
    return CxRichEdit::OnTimer(wParam, lParam, handled);
  }
  std::vector<WPARAM> ticks;
};

// A second control, which outlives the window.
class RichEditBlinkTest : public RichEditInputTest {
 protected:
  TickCountingEdit probe_;
};

TEST_F(RichEditBlinkTest, TheFirstBlinkAfterTheFocusShowsTheCaret) {
  window_.AddControl(&probe_, false);
  ASSERT_EQ(probe_.Create(hwnd_, CxRect(20, 20, 200, 100), kEsMultiline), 1);
  SetFocus(hwnd_);
  probe_.SetFocus();
  const uint32_t id = probe_.GetCaret().timerId;
  ASSERT_NE(id, 0u);
  // Counts only the ticks of the caret's own timer, because other timers may reach the control
  // too.
  auto blinks = [&] {
    return std::count(probe_.ticks.begin(), probe_.ticks.end(), static_cast<WPARAM>(id));
  };
  ASSERT_TRUE(PumpUntil([&] { return blinks() >= 1; }, 3s));
  // The caret starts hidden and each tick flips it, so it shows after an odd number of ticks.
  // Comparing with the count still holds when one pump brings more than one: visible after three,
  // hidden after two.
  EXPECT_EQ(probe_.GetCaret().visible, blinks() % 2 == 1);
}

class RecordingKeyHook : public IRichKeyHook {
 public:
  // Notes each message and consumes just the character "k"; its key press passes through, as do
  // all other messages.
  int PreKeyMessage(CxRichEdit*, const CxMsg& message) override {
    pre.push_back(message.message);
    return message.message == WM_CHAR && message.wParam == 'k' ? 1 : 0;
  }
  int PostKeyMessage(CxRichEdit*, const CxMsg& message) override {
    post.push_back(message.message);
    return 0;
  }
  std::vector<UINT> pre;
  std::vector<UINT> post;
};

TEST_F(RichEditInputTest, TheKeyHookSeesKeysBeforeAndAfterAndMayConsumeThem) {
  CreateFocused();
  RecordingKeyHook hook;
  edit_.SetKeyHook(&hook);
  ASSERT_TRUE(test_input::Type("okj"));
  // Of "okj" only the consumed "k" is missing, so the hook's answer stops that one character and
  // nothing after it.
  ASSERT_TRUE(WaitForText(L"oj"));
  PumpFor(50ms);
  // The hook is a local object and the control outlives it, so it is taken out before the test
  // returns.
  edit_.SetKeyHook(nullptr);
  auto count = [](const std::vector<UINT>& v, UINT m) { return std::count(v.begin(), v.end(), m); };
  EXPECT_EQ(count(hook.pre, WM_CHAR), 3);
  EXPECT_EQ(count(hook.post, WM_CHAR), 3);  // the consumed one too
  // The press of the "k" key counts here as well, since only its character is consumed.
  EXPECT_EQ(count(hook.pre, WM_KEYDOWN), 3);
}

}  // namespace
