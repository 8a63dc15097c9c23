/*
 * Tests CxIDropTargetImpl by calling its drag methods directly, without a real drag or window.
 * DragEnter looks at what the data offers and sets the effect, DragOver repeats that answer until
 * DragLeave or Drop ends the drag, and Drop hands one format to the receiver. Receiver records
 * what arrives and can decline it. Nearly every test ends by checking that a Release returns 0,
 * which proves that the target kept no reference.
 */
#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "uilib/dragdrop/drop_target.h"
#include "platform/com/html_clipboard.h"
#include "platform/com/live_drags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A window's receiver: records what reached it and answers as told.
struct Receiver : IDropDataToDeal {
  bool accept = true;
  std::vector<std::pair<CLIPFORMAT, std::string>> got;
  bool DropToControl(CLIPFORMAT format, STGMEDIUM* medium) override {
    // The bytes are copied during the call, so the record does not depend on how long the medium
    // lives.
    auto bytes = BytesFromGlobal(medium->hGlobal);
    got.emplace_back(format, std::string(bytes.begin(), bytes.end()));
    return accept;
  }
};

// The caller gets the only reference, so its final Release returns 0 exactly when nobody else has
// kept one.
IDataObject* Offer(FormatBytes formats) {
  IDataObject* data = nullptr;
  EXPECT_EQ(CreateDataSnapshot(std::move(formats), &data), S_OK);
  return data;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Makes up a handle. Registration uses it as a key here, so no real window is needed.
HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// A target with its one (the window's) reference, released at scope end.
struct TargetRef {
  CxIDropTargetImpl* target = new CxIDropTargetImpl;
  ~TargetRef() { target->Release(); }
  CxIDropTargetImpl* operator->() const { return target; }
};

// A data object whose GetData fails for one format though QueryGetData offers it.
class FailingFormat : public IDataObject {
 public:
  FailingFormat(IDataObject* inner, CLIPFORMAT failing) : inner_(inner), failing_(failing) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return inner_->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // QueryGetData still offers the format, so the failure shows only when the data is fetched. A
    // failing format of 0 matches none of the offered ones, and everything passes through.
    if (format->cfFormat == failing_) return E_FAIL;
    return inner_->GetData(format, medium);
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override { return inner_->QueryGetData(format); }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    return inner_->EnumFormatEtc(direction, out);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  // Borrowed without a reference of its own, so the wrapped object must stay alive while this one
  // is in use.
  IDataObject* inner_;
  CLIPFORMAT failing_;
  ULONG refs_ = 1;
};

TEST(CxIDropTargetImpl, SetsTheDropEffectByWhatTheDataOffers) {
  TargetRef target;
  IDataObject* html = Offer({{HtmlClipboardFormat(), ClipboardFormatFromHtml("<b>x</b>")}});
  IDataObject* text = Offer({{CF_TEXT, Bytes("plain")}});
  // The effect goes in as the set of effects the source allows and comes out as the target's
  // choice: COPY with MOVE becomes COPY for HTML.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(target->DragEnter(html, 0, {1, 1}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  effect = DROPEFFECT_MOVE;  // a source that only moves gets nothing here
  EXPECT_EQ(target->DragOver(0, {2, 2}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(target->DragLeave(), S_OK);
  effect = DROPEFFECT_COPY;
  // Plain text was not registered with AcceptFormat, so even a source that allows copying gets
  // NONE.
  target->DragEnter(text, 0, {1, 1}, &effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  target->DragLeave();
  effect = DROPEFFECT_COPY;
  // The DragLeave before this has ended the drag; a stray DragOver gets S_FALSE and no effect.
  EXPECT_EQ(target->DragOver(0, {1, 1}, &effect), S_FALSE);  // no drag under way
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(html->Release(), 0u);  // the target let go of the data object
  EXPECT_EQ(text->Release(), 0u);
}

TEST(CxIDropTargetImpl, DropDeliversHtmlFirstThenAcceptedFormats) {
  CLIPFORMAT drag = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CxDragFormat"));
  // A delivered format of 0 means that the receiver must not be called. In the declining case it
  // is called and gets the data, yet the drop still fails.
  struct Case {
    const char* name;
    FormatBytes offered;
    bool accept;
    HRESULT result;
    CLIPFORMAT delivered;
    CLIPFORMAT failing = 0;  // offered, but its GetData fails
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
      {"html unreadable: the next accepted format",
       {{HtmlClipboardFormat(), Bytes("h")}, {drag, Bytes("token")}},
       true,
       S_OK,
       drag,
       HtmlClipboardFormat()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TargetRef target;
    // Only the drag format is registered; HTML is accepted without that and comes first even when
    // it is offered second.
    target->AcceptFormat(drag);
    Receiver receiver;
    receiver.accept = c.accept;
    target->SetReceiver(&receiver);
    IDataObject* offered = Offer(c.offered);
    FailingFormat failing(offered, c.failing);
    IDataObject* data = &failing;
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(data, 0, {0, 0}, &effect);
    // A source that allows a move still hears "copy": it must keep what was dropped.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(data, 0, {0, 0}, &effect), c.result);
    EXPECT_EQ(effect, c.result == S_OK ? DROPEFFECT_COPY : DROPEFFECT_NONE);
    if (c.delivered) {
      // Exactly one delivery: after a format has been handed over, no further one is tried, not
      // even when the receiver declines.
      ASSERT_EQ(receiver.got.size(), 1u);
      EXPECT_EQ(receiver.got[0].first, c.delivered);
    } else {
      EXPECT_TRUE(receiver.got.empty());
    }
    EXPECT_EQ(offered->Release(), 0u);
  }
}

TEST(CxIDropTargetImpl, ControlDragsAreTakenOnlyFromDragsOfThisProcess) {
  const std::string words(16, '\x01');
  struct Case {
    const char* name;
    bool ours;  // the data is the object of a drag this process runs
  } cases[] = {{"a drag of ours", true}, {"an outside offer", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TargetRef target;
    target->AcceptFormat(kControlDragFormat);
    Receiver receiver;
    target->SetReceiver(&receiver);
    // Both cases offer the same format and bytes, so the running drag alone makes the difference.
    IDataObject* data = Offer({{kControlDragFormat, Bytes(words)}});
    // Enters the object as a drag of this process. The returned name is needed to end that drag
    // below.
    const std::string name = c.ours ? BeginLiveDrag(data, nullptr) : std::string();
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(data, 0, {0, 0}, &effect);
    EXPECT_EQ(effect, c.ours ? DROPEFFECT_COPY : DROPEFFECT_NONE);
    effect = DROPEFFECT_COPY;
    // The origin counts for the drop as well as for the effect on entering: an outside offer fails
    // and never reaches the receiver.
    EXPECT_EQ(target->Drop(data, 0, {0, 0}, &effect), c.ours ? S_OK : E_INVALIDARG);
    EXPECT_EQ(receiver.got.size(), c.ours ? 1u : 0u);
    // The drag ends before the data object is released, so no running drag refers to a freed
    // object.
    if (c.ours) EndLiveDrag(name);
    EXPECT_EQ(data->Release(), 0u);
  }
}

TEST(CxIDropTargetImpl, RegistrationPerWindow) {
  auto* target = new CxIDropTargetImpl;
  EXPECT_EQ(target->Register(Window(0x51)), S_OK);
  EXPECT_EQ(RegisteredDropTarget(Window(0x51)), target);
  // A second target's failed registration keeps no window: its Revoke leaves the first alone.
  auto* second = new CxIDropTargetImpl;
  // A window takes one target at a time. The refused registration also adds no reference, which is
  // why the Release below already returns 0.
  EXPECT_EQ(second->Register(Window(0x51)), DRAGDROP_E_ALREADYREGISTERED);
  second->Revoke();
  EXPECT_EQ(RegisteredDropTarget(Window(0x51)), target);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(RegisterDragDrop(nullptr, target), E_INVALIDARG);
  void* p = nullptr;
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  // The registration holds a reference of its own; revoking gives it back.
  EXPECT_EQ(target->AddRef(), 3u);
  EXPECT_EQ(target->Release(), 2u);
  target->Revoke();
  EXPECT_EQ(RegisteredDropTarget(Window(0x51)), nullptr);
  // The window's entry is already gone, so revoking it again reports that nothing is registered.
  EXPECT_EQ(RevokeDragDrop(Window(0x51)), DRAGDROP_E_NOTREGISTERED);
  EXPECT_EQ(target->Release(), 0u);  // the last reference frees it
}

}  // namespace
