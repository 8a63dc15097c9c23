// Input contexts of the host windows: taken away and given back, committed text and the input
// method's composition arriving as messages.

#include "platform/win/host_window_record.h"
#include "platform/win/ime.h"
#include "tests/platform/win/host/host_fixture.h"

namespace hosttest {
namespace {

using std::chrono::milliseconds;

// Checks how a window's input context is detached and restored, and how typed and composed text
// arrives as messages. Setup builds a top-level window with a child, because the two play
// different parts: the context is shared through the top level, while characters go to the child
// once it has the focus. Keyboard tests send real key input and wait for the logged messages. The
// composition test emits the GTK signals on the top level's GtkIMContext itself, so it does not
// depend on what an installed input method would compose.
class ImeTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    top_ = Keep(ShowWindowAt(150, 150, 300, 200));
    // Not passed to Keep, since a child is destroyed together with its parent.
    child_ = CreateWindowExW(0, RecordingClass(), L"child", WS_CHILD | WS_VISIBLE, 20, 30, 100, 60,
                             top_, nullptr, nullptr, nullptr);
    ASSERT_NE(child_, nullptr);
  }
  GtkIMContext* InputMethod() { return HostWindow::Local(top_)->im_; }

  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(ImeTest, TheTopLevelsContextIsTakenAwayAndGivenBack) {
  const HIMC context = ImmGetContext(top_);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ImmGetContext(child_), context);
  // The answer is the context held before the call. Detaching through the child takes it from the
  // top level too, as the next line shows.
  EXPECT_EQ(ImmAssociateContext(child_, nullptr), context);
  EXPECT_EQ(ImmGetContext(top_), nullptr);
  EXPECT_EQ(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0), FALSE);
  EXPECT_EQ(ImmAssociateContext(top_, nullptr), nullptr);  // already away
  // Only the window's own context brings it back.
  const HWND other = Keep(ShowWindowAt(500, 150, 100, 100));
  EXPECT_EQ(ImmAssociateContext(top_, ImmGetContext(other)), nullptr);
  EXPECT_EQ(ImmGetContext(top_), nullptr);
  // Null here means that no context was attached before, not that the call failed; the following
  // check shows it is back.
  EXPECT_EQ(ImmAssociateContext(top_, context), nullptr);
  EXPECT_EQ(ImmGetContext(top_), context);
  EXPECT_EQ(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0), TRUE);
  EXPECT_EQ(ImmNotifyIME(context, NI_COMPOSITIONSTR, 1, 0), FALSE);
}

TEST_F(ImeTest, KeysStillTypeWhileTheContextIsAway) {
  SetFocus(child_);
  // Lets the focus change settle before keys are sent, so that they reach the child.
  PumpFor(milliseconds(50));
  const HIMC context = ImmAssociateContext(top_, nullptr);
  ASSERT_TRUE(test_input::Type("a"));
  ASSERT_TRUE(WaitForMessage(WM_CHAR, child_));
  EXPECT_EQ(Logged(WM_CHAR, child_).front().wParam, static_cast<WPARAM>('a'));
  ImmAssociateContext(top_, context);
}

// Keys with Ctrl held reach the input method too: its Unicode entry (Ctrl+Shift+U, the hex
// digits, space) types the one character it names, and the keys it used are no keys of the
// window's.
TEST_F(ImeTest, ControlKeysGoToTheInputMethodFirst) {
  SetFocus(child_);
  PumpFor(milliseconds(50));
  ASSERT_TRUE(test_input::KeyChord({"Control_L", "Shift_L"}, "u"));
  ASSERT_TRUE(test_input::Type("e9"));
  ASSERT_TRUE(test_input::Key("space"));
  ASSERT_TRUE(WaitForMessage(WM_CHAR, child_));
  // Gives stray characters time to arrive; without the wait, the count of one could be checked too
  // early.
  PumpFor(milliseconds(100));
  const std::vector<Recorded> chars = Logged(WM_CHAR, child_);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(0xE9));
  for (const Recorded& key : Logged(WM_KEYDOWN, child_)) {
    EXPECT_NE(key.wParam, static_cast<WPARAM>('U'));
    EXPECT_NE(key.wParam, static_cast<WPARAM>(VK_SPACE));
  }
}

TEST_F(ImeTest, CommittedTextAndCompositionsReachTheFocusWindow) {
  SetFocus(child_);
  PumpFor(milliseconds(50));
  g_signal_emit_by_name(InputMethod(), "preedit-start");
  g_signal_emit_by_name(InputMethod(), "preedit-changed");
  // Emitted before preedit-end, so both characters must be logged between the composition's start
  // and end messages.
  g_signal_emit_by_name(InputMethod(), "commit", "中😀");
  g_signal_emit_by_name(InputMethod(), "preedit-end");
  ASSERT_TRUE(WaitForMessage(WM_IME_ENDCOMPOSITION, child_));
  EXPECT_EQ(Sequence(child_,
                     {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_CHAR, WM_IME_ENDCOMPOSITION}),
            (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_CHAR, WM_CHAR,
                               WM_IME_ENDCOMPOSITION}));
  const std::vector<Recorded> chars = Logged(WM_CHAR, child_);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(0x4E2D));
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>(0x1F600));  // one message per code point
  EXPECT_TRUE(Logged(WM_CHAR, top_).empty());
}

TEST_F(ImeTest, TheCandidatePlacementIsKeptForItsContext) {
  const HIMC context = ImmGetContext(top_);
  CANDIDATEFORM form;
  EXPECT_EQ(ImmGetCandidateWindow(context, 0, &form), FALSE);  // none set yet
  form.dwStyle = CFS_FORCE_POSITION;
  form.ptCurrentPos = POINT{40, 70};
  ASSERT_EQ(ImmSetCandidateWindow(context, &form), TRUE);
  // Only index 0 is accepted. The refused call must leave the stored placement alone, which the
  // read below confirms.
  form.dwIndex = 1;
  EXPECT_EQ(ImmSetCandidateWindow(context, &form), FALSE);
  CANDIDATEFORM read;
  ASSERT_EQ(ImmGetCandidateWindow(context, 0, &read), TRUE);
  EXPECT_EQ(read.dwStyle, CFS_FORCE_POSITION);
  EXPECT_EQ(read.ptCurrentPos.x, 40);
  EXPECT_EQ(read.ptCurrentPos.y, 70);
  COMPOSITIONFORM composition;
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = POINT{44, 52};
  // The failed read must not touch the form, because the next line stores the same 44,52 that is
  // expected back at the end.
  EXPECT_EQ(ImmGetCompositionWindow(context, &composition), FALSE);  // none set yet
  EXPECT_EQ(ImmSetCompositionWindow(context, &composition), TRUE);
  EXPECT_EQ(ImmSetCompositionWindow(nullptr, &composition), FALSE);
  COMPOSITIONFORM kept;
  ASSERT_EQ(ImmGetCompositionWindow(context, &kept), TRUE);
  EXPECT_EQ(kept.ptCurrentPos.x, 44);
  EXPECT_EQ(kept.ptCurrentPos.y, 52);
}

}  // namespace
}  // namespace hosttest
