// Creating and destroying a rich edit in a real window, and what it answers without text
// services.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/platform/text/fake_object.h"
#include "tests/uilib/richedit/rich_edit_fixture.h"

namespace {

// Every wrapper answers its neutral value and changes nothing.
void ExpectNoTextServices(CxRichEdit& edit) {
  // Shared by the tests for a control that was not created yet, failed to be created, or lost its
  // window, so all three states must answer alike.
  EXPECT_EQ(edit.GetTextServices(), nullptr);
  EXPECT_EQ(edit.GetText(), L"");
  EXPECT_EQ(edit.GetTextLength(), 0);
  // Both start at 7, so the zeros below prove that GetSel writes its results even without text
  // services.
  LONG start = 7;
  LONG end = 7;
  edit.GetSel(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(edit.SetSelection(rtx::CHARRANGE{0, 1}), -1);
  EXPECT_EQ(edit.CharFromPos(5, 5), 0);
  EXPECT_EQ(edit.PosFromChar(0).x, 0);
  EXPECT_EQ(edit.GetLineCount(), 0);
  EXPECT_EQ(edit.GetSelText(), L"");
  EXPECT_EQ(edit.GetRoomLeft(), 0);
  EXPECT_EQ(edit.GetRichEditOle(), nullptr);
  // Neutral does not mean false here: without text services the control reports itself as a
  // password field.
  EXPECT_TRUE(edit.IsPassword());
  EXPECT_FALSE(edit.IsRichText());
  EXPECT_FALSE(edit.InsertText(L"abc", true, false, false));
  EXPECT_EQ(edit.GetHostRect().Width(), 0);
  // Text given now is dropped, not kept for a later Create.
  edit.SetText(L"lost", false);
  edit.ReplaceSel(L"lost", true);
  EXPECT_EQ(edit.GetText(), L"");
}

}  // namespace

// The control is already added to the window and has its sink, but Create has not run.
TEST_F(RichEditWindowTest, BeforeCreateEveryWrapperIsNeutral) { ExpectNoTextServices(edit_); }

// A null owner window makes Create answer 0, where success is 1, and leaves the control in the
// same state as before the call.
TEST_F(RichEditWindowTest, CreateWithoutOwnerWindowMakesNoTextServices) {
  EXPECT_EQ(edit_.Create(nullptr, CxRect(0, 0, 100, 100), 0), 0);
  ExpectNoTextServices(edit_);
}

TEST_F(RichEditWindowTest, CreateMakesAFocusableTransparentControlWithItsEvents) {
  ASSERT_TRUE(CreateEdit());
  EXPECT_EQ(edit_.GetClassName(), "RichEdit");
  EXPECT_TRUE(edit_.IsFocusable());
  EXPECT_FALSE(edit_.GetVScroll()->GetVisible());
  EXPECT_FALSE(edit_.GetHScroll()->GetVisible());
  CTxtWinHost* host = edit_.GetHost();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetWindow(), hwnd_);
  // Only the wanted bits are compared, so further events in the mask do no harm.
  const LRESULT events = host->HandleMessage(rtx::EM_GETEVENTMASK, 0, 0);
  const LRESULT wanted = rtx::ENM_CHANGE | rtx::ENM_SCROLL | rtx::ENM_SELCHANGE | rtx::ENM_LINK;
  EXPECT_EQ(events & wanted, wanted);
  // Starts as the opposite value, so the check fails if the host leaves it untouched.
  rtx::TXTBACKSTYLE back = rtx::TXTBACK_OPAQUE;
  host->TxGetBackStyle(&back);
  EXPECT_EQ(back, rtx::TXTBACK_TRANSPARENT);
  // The language options lose the automatic keyboard and font switching.
  EXPECT_EQ(edit_.SendTextMessage(rtx::EM_GETLANGOPTIONS, 0, 0) & 0x93, 0);
  // The host must end up with the rectangle given to Create, in the window's coordinates and not
  // from zero.
  const CxRect hostRect = edit_.GetHostRect();
  EXPECT_EQ(hostRect.left, kEditLeft);
  EXPECT_EQ(hostRect.top, kEditTop);
  EXPECT_EQ(hostRect.Width(), kEditWidth);
  EXPECT_EQ(hostRect.Height(), kEditHeight);
}

TEST_F(RichEditWindowTest, WindowDestructionReleasesTheTextServices) {
  ASSERT_TRUE(CreateEdit());
  edit_.SetText(L"text", false);
  ASSERT_EQ(edit_.GetText(), L"text");
  ASSERT_TRUE(DestroyWindow(hwnd_));
  // Cleared so that TearDown does not destroy the window a second time. The control object itself
  // outlives the window and has to keep answering.
  hwnd_ = nullptr;
  EXPECT_EQ(edit_.GetHost(), nullptr);
  ExpectNoTextServices(edit_);
}

// The owner closing its window inside a change notice: the rest of the edit's notices must not
// reach the freed host nor the control that let go of it.
TEST_F(RichEditWindowTest, ClosingTheWindowInsideAChangeNoticeEndsTheEditCleanly) {
  ASSERT_TRUE(CreateEdit());
  edit_.SetText(L"ab", false);
  edit_.SetSel(2, 2);
  class ClosingSink : public ICtrlNotifySink {
   public:
    explicit ClosingSink(HWND* window) : window_(window) {}
    int OnCtrlNotify(CxAncestor*, const StNotifyRecord& record) override {
      codes.push_back(record.code);
      if (record.code == EN_CHANGE && *window_ != nullptr) {
        // The handle is set to null before DestroyWindow runs, so a notice arriving during the
        // destruction cannot start another one, and TearDown finds nothing left to destroy.
        DestroyWindow(std::exchange(*window_, nullptr));
      }
      return 0;
    }
    std::vector<uint32_t> codes;

   private:
    HWND* window_;
  } closing(&hwnd_);
  edit_.SetNotifySink(&closing);
  edit_.ReplaceSel(L"c", true);
  EXPECT_EQ(hwnd_, nullptr);
  // Exactly one notice: whatever the edit would report after the change is dropped once the window
  // is gone.
  EXPECT_EQ(closing.codes, (std::vector<uint32_t>{EN_CHANGE}));
  ExpectNoTextServices(edit_);
  // The closing sink is local to this test while edit_ belongs to the fixture, so the control must
  // be given back a sink that outlives it.
  edit_.SetNotifySink(&sink_);
}

// The host owns its text services; the services must not keep the host alive in turn.
TEST_F(RichEditWindowTest, DestroyingACreatedControlFreesItsHostAndTextServices) {
  rtx::testing::FakeCallback callback;
  // Made on the heap so that the test can end the control's life itself while the window still
  // exists.
  auto* edit = new CxRichEdit();
  ASSERT_EQ(edit->Create(hwnd_, CxRect(0, 0, 50, 50), 0), 1);
  edit->SendTextMessage(rtx::EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&callback));
  // One reference is the callback's own and one is held by the text services. The count falls back
  // to 1 only if deleting the control really frees them, so a reference cycle with the host would
  // show here.
  ASSERT_EQ(callback.refs, 2u);
  delete edit;
  EXPECT_EQ(callback.refs, 1u);
}

// The style is given at creation, yet SetDigitsOnly can lift it later. "a1b2" goes in as "12", and
// after the switch x is accepted behind it.
TEST_F(RichEditWindowTest, DigitsOnlyStyleRefusesEverythingButDigitsAndTheInputMethod) {
  ASSERT_TRUE(CreateEdit(kRichStyleDigitsOnly));
  EXPECT_FALSE(edit_.IsImeAllowed());
  edit_.ReplaceSel(L"a1b2", true);
  EXPECT_EQ(edit_.GetText(), L"12");
  edit_.SetDigitsOnly(false);
  EXPECT_TRUE(edit_.IsImeAllowed());
  edit_.ReplaceSel(L"x", true);
  EXPECT_EQ(edit_.GetText(), L"12x");
}

TEST_F(RichEditWindowTest, PlainStyleLetsTheInputMethodWork) {
  ASSERT_TRUE(CreateEdit());
  EXPECT_TRUE(edit_.IsImeAllowed());
  // The opposite of the answer before Create, so it comes from a control that has its text
  // services.
  EXPECT_FALSE(edit_.IsPassword());
  EXPECT_FALSE(edit_.IsRichText());  // editable controls are plain text
}
