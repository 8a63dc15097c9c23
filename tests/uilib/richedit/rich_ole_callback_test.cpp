// The rich edit's OLE callback: its fixed answers, the data a copy hands over, pastes it refuses
// to run on a mere query, and the context menu it raises.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/clipboard_formats.h"
#include "platform/text/text_platform_hooks.h"
#include "tests/uilib/richedit/rich_picture_fixture.h"
#include "uilib/richedit/rich_ole_callback.h"

namespace {

using namespace picture_test;

// Reads the data object's text back, with a distinct marker string for a null object and for one
// without Unicode text, so that a failed comparison shows which of the two happened. The string is
// copied out while the memory is locked, because ReleaseStgMedium gives that memory back.
std::wstring TextOf(IDataObject* data) {
  if (data == nullptr) return L"<no data object>";
  FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium;
  if (FAILED(data->GetData(&format, &medium))) return L"<no text>";
  std::wstring text(static_cast<const wchar_t*>(GlobalLock(medium.hGlobal)));
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return text;
}

// Only asks whether the format is on offer. QueryGetData renders nothing, so there is no medium to
// release.
bool OffersHtml(IDataObject* data) {
  FORMATETC format{HtmlClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return data->QueryGetData(&format) == S_OK;
}

class RichOleCallBackTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    // The DPI is pinned before the base fixture sets up, so that the control is created at a scale
    // that does not depend on the machine. TearDown undoes it last, with 0.
    SetHostScreenDpiForTesting(96);
    RichEditWindowTest::SetUp();
    ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
    edit_.SetNotifySink(&tags_);
    // Adopt takes over the reference the new object starts with. The callback works on edit_ and
    // its host, which is why TearDown drops it before the base fixture tears the window down.
    callback_ = ComRef<CxRichOleCallBack>::Adopt(new CxRichOleCallBack(edit_.GetHost(), &edit_));
  }
  void TearDown() override {
    callback_ = ComRef<CxRichOleCallBack>();
    RichEditWindowTest::TearDown();
    SetHostScreenDpiForTesting(0);
  }

  ComRef<CxRichOleCallBack> callback_;
  TagSink tags_;
  PictureFolder folder_;
};

// Covers the answers that do not depend on the control's content. Out pointers that must come back
// null start as a non-null dummy where the check would otherwise prove nothing.
TEST_F(RichOleCallBackTest, AnswersItsFixedQuestions) {
  constexpr IID kIidCallback = {0x00020D03, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  for (const IID& iid : {IID_IUnknown, kIidCallback}) {
    void* out = nullptr;
    ASSERT_EQ(callback_->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<rtx::IRichEditOleCallback*>(callback_.get()));
    // A successful QueryInterface has added a reference. It is given back here, since out is a raw
    // pointer.
    callback_->Release();
  }
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(callback_->QueryInterface(rtx::IID_ITextHost, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  IStorage* storage = nullptr;
  EXPECT_EQ(callback_->GetNewStorage(&storage), E_NOTIMPL);
  CLSID clsid;
  EXPECT_EQ(callback_->QueryInsertObject(&clsid, nullptr, 0), S_OK);
  EXPECT_EQ(callback_->DeleteObject(nullptr), S_OK);
}

// Asking is not pasting: only a real paste runs the control's own paste; drops and drags are
// left to the text services.
TEST_F(RichOleCallBackTest, QueryAcceptDataPastesOnlyWhenReallyAsked) {
  struct Case {
    DWORD reco;
    BOOL really;
    HRESULT expected;
  };
  // The answer S_FALSE marks the one case in which the callback has done the paste itself. With
  // S_OK the caller goes on with its own handling.
  const Case cases[] = {{rtx::RECO_PASTE, FALSE, S_OK},
                        {rtx::RECO_PASTE, TRUE, S_FALSE},
                        {rtx::RECO_DROP, TRUE, S_OK},
                        {rtx::RECO_DRAG, TRUE, S_OK},
                        {rtx::RECO_COPY, TRUE, S_OK}};
  edit_.SetText(L"kept", false);
  for (const Case& c : cases) {
    // Puts both inputs into one number for the failure message: the last digit is the really flag,
    // the digits before it are the operation.
    SCOPED_TRACE(c.reco * 10 + c.really);
    UINT format = 0;
    EXPECT_EQ(callback_->QueryAcceptData(nullptr, &format, c.reco, c.really, nullptr), c.expected);
    // Read-only: the control's paste takes nothing either.
    EXPECT_EQ(edit_.GetText(), L"kept");
  }
}

// First the operations that are not a copy or a cut must refuse and null the out pointer. Then two
// selections are copied in turn, and both objects are read only at the end, so a shared or lazily
// read selection would show up as a wrong text.
TEST_F(RichOleCallBackTest, CopyAndCutHandOverTheSelectionInANewDataObjectEachTime) {
  edit_.SetText(L"hello world", false);
  rtx::CHARRANGE range{0, 5};
  IDataObject* data = nullptr;
  for (DWORD reco : {rtx::RECO_DRAG, rtx::RECO_DROP, rtx::RECO_PASTE}) {
    data = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(callback_->GetClipboardData(&range, reco, &data), E_NOTIMPL);
    EXPECT_EQ(data, nullptr);
  }
  edit_.SetSel(0, 5);
  ASSERT_EQ(callback_->GetClipboardData(&range, rtx::RECO_COPY, &data), S_OK);
  const auto first = ComRef<IDataObject>::Adopt(data);
  // Characters 6 up to 11 of "hello world" are "world". The end of a range is exclusive, just as 0
  // to 5 gives "hello".
  edit_.SetSel(6, 11);
  range = rtx::CHARRANGE{6, 11};
  ASSERT_EQ(callback_->GetClipboardData(&range, rtx::RECO_CUT, &data), S_OK);
  const auto second = ComRef<IDataObject>::Adopt(data);
  EXPECT_NE(first.get(), second.get());
  // Each keeps its own copy, even once the callback is gone.
  callback_ = ComRef<CxRichOleCallBack>();
  EXPECT_EQ(TextOf(first.get()), L"hello");
  EXPECT_EQ(TextOf(second.get()), L"world");
  EXPECT_TRUE(OffersHtml(second.get()));
}

// The tag is reported when the selection type includes an object, does not include several
// objects, and an object is actually passed. In the other cases the notification is still sent,
// with an empty tag.
TEST_F(RichOleCallBackTest, ContextMenuCarriesTheTagOfOneSelectedPictureOnly) {
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("p.png", 8, 8, kRed), L"pic", false, 0, L""));
  rtx::IRichEditOle* ole = edit_.GetRichEditOle();
  ASSERT_NE(ole, nullptr);
  const auto heldOle = ComRef<rtx::IRichEditOle>::Adopt(ole);
  rtx::REOBJECT record;
  // Asking with REO_GETOBJ_POLEOBJ makes the record carry a counted object pointer, so it is
  // adopted below and released when the test ends.
  ASSERT_EQ(ole->GetObject(0, &record, rtx::REO_GETOBJ_POLEOBJ), S_OK);
  const auto picture = ComRef<IOleObject>::Adopt(record.poleobj);
  struct Case {
    WORD seltype;
    IOleObject* object;
    const wchar_t* tag;
  };
  const Case cases[] = {
      {rtx::SEL_TEXT, nullptr, L""},
      {rtx::SEL_OBJECT, picture.get(), L"pic"},
      {rtx::SEL_OBJECT | rtx::SEL_TEXT, picture.get(), L"pic"},
      {rtx::SEL_OBJECT | rtx::SEL_MULTIOBJECT, picture.get(), L""},
      {rtx::SEL_OBJECT, nullptr, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seltype);
    tags_.entries.clear();
    rtx::CHARRANGE range{0, 1};
    HMENU menu = reinterpret_cast<HMENU>(1);
    // The call succeeds but hands back no menu. The control's owner learns of the request through
    // the notification, and the caller has nothing to pop up.
    EXPECT_EQ(callback_->GetContextMenu(c.seltype, c.object, &range, &menu), S_OK);
    EXPECT_EQ(menu, nullptr);
    ASSERT_EQ(tags_.Count(kRichNotifyContextMenu), 1);
    EXPECT_EQ(tags_.LastTag(kRichNotifyContextMenu), c.tag);
  }
}

// The control hands its callback to the text services: a right click on text reaches it.
TEST_F(RichOleCallBackTest, TheTextServicesAskTheControlsCallback) {
  edit_.SetText(L"some text", false);
  const POINT at = edit_.PosFromChar(2);
  // Mouse messages carry x in the low word and y in the high word. A character at (10, 20) gives
  // 22 << 16 | 11, a point slightly inside the glyph and not on its edge.
  const LPARAM point = static_cast<LPARAM>((at.y + 2) << 16 | (at.x + 1));
  LRESULT result = 0;
  edit_.GetTextServices()->TxSendMessage(WM_RBUTTONDOWN, 0, point, &result);
  edit_.GetTextServices()->TxSendMessage(WM_RBUTTONUP, 0, point, &result);
  ASSERT_EQ(tags_.Count(kRichNotifyContextMenu), 1);
  EXPECT_EQ(tags_.LastTag(kRichNotifyContextMenu), L"");
}

}  // namespace

namespace {

// Stands in for the key state query: the top bit of the result means the key is down, so Shift
// reads as held and other keys as up.
short ShiftHeld(int key) { return key == VK_SHIFT ? static_cast<short>(0x8000) : 0; }

// A paste the text services start (Shift+Insert) is the control's: they import nothing of their
// own clipboard. (What the control's paste takes from the display's clipboard is its own
// business, so only the engine's text is looked for.)
TEST_F(RichOleCallBackTest, TheTextServicesImportNothingOnAPaste) {
  // The control must be writable here, otherwise the text would stay unchanged whether or not the
  // engine pasted.
  edit_.ModifyTextStyle(kEsReadOnly, 0);
  edit_.SetText(L"kept", false);
  edit_.SetSel(4, 4);
  // Only the key state is replaced. The text goes to the clipboard the hooks give back, which is
  // where the engine would import from.
  rtx::TextPlatformHooks hooks;
  hooks.key_state = &ShiftHeld;
  rtx::SetTextPlatformHooks(hooks);
  ASSERT_TRUE(rtx::GetTextPlatformHooks().clipboard->SetText(L" engine text"));
  LRESULT result = 0;
  edit_.GetTextServices()->TxSendMessage(WM_KEYDOWN, VK_INSERT, 0, &result);
  // The hooks are global to the process, so the defaults return before the checks and Shift does
  // not stay held for later tests.
  rtx::SetTextPlatformHooks(rtx::TextPlatformHooks{});
  EXPECT_EQ(edit_.GetText().find(L"engine text"), std::wstring::npos);
  // The caret stood at 4, behind "kept", so whatever the control's own paste adds comes after
  // these four characters.
  EXPECT_EQ(edit_.GetText().substr(0, 4), L"kept");
}

}  // namespace
