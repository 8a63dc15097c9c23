/*
 * Calls CxIDropTargetImpl directly, with no pointer and no real drag, and checks the effects,
 * results and reference counts it answers with. Offer builds the data objects, Receiver records
 * what a drop delivers, and Window supplies handles for the registration test.
 */
#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "platform/com/drop_target.h"
#include "platform/com/html_clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A window's receiver: records what reached it and answers as told.
struct Receiver : IDropDataToDeal {
  // The answer given to the target; false lets a test play a window that turns the data down after
  // seeing it.
  bool accept = true;
  std::vector<std::pair<CLIPFORMAT, std::string>> got;
  bool DropToControl(CLIPFORMAT format, STGMEDIUM* medium) override {
    auto bytes = BytesFromGlobal(medium->hGlobal);
    got.emplace_back(format, std::string(bytes.begin(), bytes.end()));
    return accept;
  }
};

// The caller owns the one reference. When the closing Release in a test returns 0, the target has
// kept none.
IDataObject* Offer(FormatBytes formats) {
  IDataObject* data = nullptr;
  EXPECT_EQ(CreateDataSnapshot(std::move(formats), &data), S_OK);
  return data;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A bare number as a handle with no window behind it; registration needs just a value to look up.
HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

TEST(CxIDropTargetImpl, SetsTheDropEffectByWhatTheDataOffers) {
  CxIDropTargetImpl target;
  IDataObject* html = Offer({{HtmlClipboardFormat(), ClipboardFormatFromHtml("<b>x</b>")}});
  IDataObject* text = Offer({{CF_TEXT, Bytes("plain")}});
  // Copy and move are offered (1 | 2 = 3), and copy (1) is what remains. The effect is read and
  // overwritten by each call, so it is set anew before the next.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(target.DragEnter(html, 0, {1, 1}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  effect = DROPEFFECT_MOVE;  // a source that only moves gets nothing here
  EXPECT_EQ(target.DragOver(0, {2, 2}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(target.DragLeave(), S_OK);
  // No AcceptFormat was called, so plain text is refused even though the source allows a copy.
  effect = DROPEFFECT_COPY;
  target.DragEnter(text, 0, {1, 1}, &effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  target.DragLeave();
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(target.DragOver(0, {1, 1}, &effect), S_FALSE);  // no drag under way
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(html->Release(), 0u);  // the target let go of the data object
  EXPECT_EQ(text->Release(), 0u);
}

// Text stands before HTML in the first case, so HTML is chosen by rank and not by its place in the
// offer.
TEST(CxIDropTargetImpl, DropDeliversHtmlFirstThenAcceptedFormats) {
  CLIPFORMAT drag = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CxDragFormat"));
  struct Case {
    const char* name;
    FormatBytes offered;
    bool accept;
    HRESULT result;
    CLIPFORMAT delivered;
  } cases[] = {
      {"html beside text",
       {{CF_TEXT, Bytes("t")}, {HtmlClipboardFormat(), Bytes("h")}},
       true,
       S_OK,
       HtmlClipboardFormat()},
      {"accepted format only", {{drag, Bytes("token")}}, true, S_OK, drag},
      {"nothing accepted", {{CF_TEXT, Bytes("t")}}, true, E_INVALIDARG, 0},
      {"receiver declines",
       {{HtmlClipboardFormat(), Bytes("h")}},
       false,
       E_INVALIDARG,
       HtmlClipboardFormat()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    CxIDropTargetImpl target;
    target.AcceptFormat(drag);
    Receiver receiver;
    receiver.accept = c.accept;
    target.SetReceiver(&receiver);
    IDataObject* data = Offer(c.offered);
    DWORD effect = DROPEFFECT_COPY;
    target.DragEnter(data, 0, {0, 0}, &effect);
    // DragEnter has already written its answer here; Drop needs the allowed effects again.
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target.Drop(data, 0, {0, 0}, &effect), c.result);
    EXPECT_EQ(effect, c.result == S_OK ? DROPEFFECT_COPY : DROPEFFECT_NONE);
    // When the receiver declines, the data has still reached it once, but the drop fails with
    // E_INVALIDARG and no effect.
    if (c.delivered) {
      ASSERT_EQ(receiver.got.size(), 1u);
      EXPECT_EQ(receiver.got[0].first, c.delivered);
    } else {
      EXPECT_TRUE(receiver.got.empty());
    }
    EXPECT_EQ(data->Release(), 0u);
  }
}

TEST(CxIDropTargetImpl, RegistrationPerWindow) {
  // On the heap, because the test deletes it while it is still registered.
  auto* target = new CxIDropTargetImpl;
  EXPECT_EQ(target->Register(Window(0x51)), S_OK);
  EXPECT_EQ(RegisteredDropTarget(Window(0x51)), target);
  CxIDropTargetImpl second;
  EXPECT_EQ(second.Register(Window(0x51)), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RegisterDragDrop(nullptr, target), E_INVALIDARG);
  void* p = nullptr;
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  // Deleting the target revokes its registration; Release never deletes it.
  target->AddRef();
  // Register took the count to 1 and AddRef to 2, so 1 remains.
  EXPECT_EQ(target->Release(), 1u);  // the registration's reference
  delete target;
  EXPECT_EQ(RegisteredDropTarget(Window(0x51)), nullptr);
  // Nothing is left to revoke, which confirms that the deletion removed the entry.
  EXPECT_EQ(RevokeDragDrop(Window(0x51)), DRAGDROP_E_NOTREGISTERED);
}

}  // namespace
