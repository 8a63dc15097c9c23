/*
 * Drags data from one window to another with simulated pointer input and checks what reaches the
 * control under the cursor. DropSwatch records offers and answers with a preset verdict, and the
 * fixture supplies the source and target windows. The button is pressed over the source, then
 * DoDragDrop blocks while SlowDrag carries the pointer to the target. Controls have to outlive the
 * windows that hold them or be removed first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/com/clipboard_formats.h"
#include "platform/com/do_drag_drop.h"
#include "uilib/dragdrop/drag_drop_source.h"
#include "uilib/dragdrop/drop_target.h"
#include "platform/com/html_clipboard.h"
#include "tests/support/slow_drag.h"
#include "tests/uilib/windows/window_fixture.h"

using namespace std::chrono_literals;

namespace {

// A swatch that takes dropped "HTML Format" when told to, and records every offer.
class DropSwatch : public Swatch {
 public:
  DropSwatch() : Swatch(Gdiplus::Color(255, 0, 0, 255), Gdiplus::Color(255, 0, 255, 0)) {}
  // An offer is recorded even when no HTML can be read, with an empty string, so a plain-text drop
  // still counts. The return value decides the outcome: true ends the drag as DRAGDROP_S_DROP,
  // false as DRAGDROP_S_CANCEL.
  bool DealDropDrag(void* dataObject, DWORD, int x, int y) override {
    auto* data = static_cast<IDataObject*>(dataObject);
    FORMATETC html{HtmlClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::string document;
    if (data && data->GetData(&html, &medium) == S_OK) {
      document = HtmlFromClipboardFormat(BytesFromGlobal(medium.hGlobal)).value_or("");
      // GetData hands the medium to the caller, so it is released once the document has been
      // extracted.
      ReleaseStgMedium(&medium);
    }
    offers.push_back({document, POINT{x, y}});
    return take;
  }
  struct Offer {
    std::string html;
    POINT at;
  };
  std::vector<Offer> offers;
  bool take = true;
};

void PutHtml(IDataObject* data, const std::string& html) {
  FORMATETC format{HtmlClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalFromBytes(ClipboardFormatFromHtml(html));
  // TRUE passes ownership of the memory to the data object, so it is not freed here.
  ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
}

class CoreUiDropTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto* window : {&source, &target})
      if (window->m_hWnd != nullptr) DestroyWindow(window->m_hWnd);
    PumpFor(50ms);
  }
  HWND Create(Probe<CxCoreUi>& window, int x, bool accept_drops) {
    // Set before Create, so that the choice is already known when the window comes up.
    window.SetAcceptDrops(accept_drops);
    HWND hwnd =
        window.Create(nullptr, RECT{x, 100, x + 200, 250}, L"drop-test", WS_POPUP | WS_VISIBLE, 0);
    PumpFor(200ms);
    return hwnd;
  }
  // Controls outlive the windows that hold them.
  DropSwatch swatch;
  Probe<CxCoreUi> source;
  Probe<CxCoreUi> target;
};

TEST_F(CoreUiDropTest, OnlyWindowsThatAcceptDropsRegisterATarget) {
  HWND plain = Create(source, 100, false);
  HWND accepting = Create(target, 500, true);
  EXPECT_EQ(RegisteredDropTarget(plain), nullptr);
  ASSERT_NE(RegisteredDropTarget(accepting), nullptr);
  DestroyWindow(accepting);
  EXPECT_EQ(RegisteredDropTarget(accepting), nullptr);
}

TEST_F(CoreUiDropTest, DroppedHtmlReachesTheControlUnderTheCursor) {
  swatch.PlaceAt(20, 20, 180, 130);
  target.AddControl(&swatch, false);
  Create(source, 100, false);
  HWND window = Create(target, 500, true);
  target.LayoutControls();
  struct Case {
    const char* name;
    bool html;          // else only text is offered
    bool textAccepted;  // the window was told to take plain text too (from then on)
    bool take;
    HRESULT result;
    size_t offers;
  } cases[] = {
      {"html taken", true, false, true, DRAGDROP_S_DROP, 1},
      {"html declined", true, false, false, DRAGDROP_S_CANCEL, 1},
      {"text only", false, false, true, DRAGDROP_S_CANCEL, 0},
      {"text once the window takes it", false, true, true, DRAGDROP_S_DROP, 1},
  };
  const POINT from = OnScreen(source.m_hWnd, 100, 75);
  const POINT to = OnScreen(window, 60, 50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swatch.offers.clear();
    swatch.take = c.take;
    // The order of the rows matters: the accepted format stays in force on the shared target, so
    // the refused text row has to run before the accepted one.
    if (c.textAccepted) target.AcceptDropFormat(CF_UNICODETEXT);
    CComObjectStack2<CxDragDropSource> data;
    if (c.html) {
      PutHtml(data.DataObject(), "<b>dropped</b>");
    } else {
      FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      medium.tymed = TYMED_HGLOBAL;
      const wchar_t words[] = L"words";
      // sizeof counts the terminating null as well, so the text ends inside its block.
      medium.hGlobal = GlobalFromBytes({reinterpret_cast<const uint8_t*>(words), sizeof words});
      ASSERT_EQ(data.DataObject()->SetData(&text, &medium, TRUE), S_OK);
    }
    test_input::MoveTo(from.x, from.y);
    PumpFor(100ms);
    // The button goes down over the source before the drag starts, which is why SlowDrag is told
    // not to press.
    test_input::Press(1);
    PumpFor(200ms);
    // Neither DROPEFFECT_COPY nor DROPEFFECT_NONE, so the check below fails unless DoDragDrop
    // writes the effect.
    DWORD effect = 0xFF;
    HRESULT hr;
    {
      SlowDrag drag(from.x, from.y, to.x, to.y, /*press=*/false);
      hr = DoDragDrop(data.DataObject(), static_cast<IDropSource*>(&data),
                      DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
      // DoDragDrop may return before the helper has finished, so the helper is kept alive until it
      // reports done.
      PumpUntil([&] { return drag.done(); });
    }
    PumpFor(200ms);
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(effect, c.result == DRAGDROP_S_DROP ? DROPEFFECT_COPY : DROPEFFECT_NONE);
    // Zero offers for the unaccepted text means the control was not asked at all, unlike the
    // declined HTML, which leaves one.
    ASSERT_EQ(swatch.offers.size(), c.offers);
    if (c.offers) {
      if (c.html) EXPECT_NE(swatch.offers[0].html.find("<b>dropped</b>"), std::string::npos);
      // The point is relative to the window, not the swatch: 60 across, where counting from the
      // swatch's left edge at 20 would give 40.
      EXPECT_NEAR(swatch.offers[0].at.x, 60, 2);
      EXPECT_NEAR(swatch.offers[0].at.y, 50, 2);
    }
  }
}

// A swatch that closes its window when something is dropped on it.
class ClosingSwatch : public DropSwatch {
 public:
  // Records the offer first, then destroys the window while its drop is still being handled
  // further up the stack.
  bool DealDropDrag(void* dataObject, DWORD keys, int x, int y) override {
    DropSwatch::DealDropDrag(dataObject, keys, x, y);
    DestroyWindow(window);
    return true;
  }
  HWND window = nullptr;
};

TEST_F(CoreUiDropTest, AWindowClosedByItsOwnDropOutlivesNothingItFreed) {
  ClosingSwatch closing;
  closing.PlaceAt(20, 20, 180, 130);
  target.AddControl(&closing, false);
  Create(source, 100, false);
  HWND window = Create(target, 500, true);
  target.LayoutControls();
  closing.window = window;
  CComObjectStack2<CxDragDropSource> data;
  PutHtml(data.DataObject(), "<b>last drop</b>");
  const POINT from = OnScreen(source.m_hWnd, 100, 75);
  const POINT to = OnScreen(window, 60, 50);
  test_input::MoveTo(from.x, from.y);
  PumpFor(100ms);
  test_input::Press(1);
  PumpFor(200ms);
  DWORD effect = 0xFF;
  HRESULT hr;
  {
    SlowDrag drag(from.x, from.y, to.x, to.y, /*press=*/false);
    hr = DoDragDrop(data.DataObject(), static_cast<IDropSource*>(&data),
                    DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    PumpUntil([&] { return drag.done(); });
  }
  PumpFor(200ms);
  // The drop finished on a target its window had already let go of.
  EXPECT_EQ(hr, DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  ASSERT_EQ(closing.offers.size(), 1u);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(RegisteredDropTarget(window), nullptr);
  // The swatch is local to this test and dies before the fixture's target, which must not keep a
  // pointer to it.
  target.RemoveAll();
}

}  // namespace
