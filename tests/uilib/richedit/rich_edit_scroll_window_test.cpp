// A rich edit scrolled by a line in a real window: the paint after it redraws only the strip the
// scroll uncovered, and what the window shows then is what a full repaint shows.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/window_dc.h"
#include "platform/win/host_surface.h"
#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/controls/tab.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_ex.h"
#include "uilib/richedit/txt_win_host.h"
#include "uilib/windows/ui_host.h"

namespace {

constexpr int kWindowLeft = 1000;  // away from where other tests put their windows
constexpr int kWindowTop = 620;
constexpr int kWidth = 420;
constexpr int kHeight = 300;
constexpr int kInset = 10;

// Records the part of its text area each paint draws, as the text services are asked for it.
class RecordingRichEdit : public CxRichEdit {
 public:
  int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
            CxSize* size) override {
    if (size == nullptr && graphics != nullptr && GetHost() != nullptr) {
      RECT area = GetClientRect();
      area = Cut(area, dirty);
      Gdiplus::Rect bounds;
      if (graphics->GetClipBounds(&bounds) == Gdiplus::Ok) {
        area =
            Cut(area, RECT{bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height});
      }
      if (area.right > area.left && area.bottom > area.top) painted.push_back(area);
    }
    return CxRichEdit::Paint(graphics, paintRect, dirty, size);
  }
  static RECT Cut(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
  }

  std::vector<RECT> painted;
};

class ScrollHostWindow : public CxUiHost {
 public:
  explicit ScrollHostWindow(bool layered) : CxUiHost(layered) {
    SetBkColor(Gdiplus::Color(255, 255, 255, 255));
  }
  ~ScrollHostWindow() override {
    if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  }
};

std::wstring Document(bool longLines) {
  std::wstring text;
  for (int i = 0; i < 60; ++i) {
    if (i > 0) text += L'\r';
    text += L"Line " + std::to_wstring(i) + L" of the text";
    if (longLines)
      text += L", which goes on well past the right edge of the view " + std::to_wstring(i * 7) +
              L" and on, and on";
  }
  return text;
}

// The window's pixels over `rect` (client coordinates), as it puts them on the screen: its back
// buffer for a plain window (that the moved pixels reach the screen is the window layer's own
// test; other tests' windows may pass over this one's place on the shared display), the frame it
// shows for a layered one. Owned by the caller.
cairo_surface_t* Shown(HWND hwnd, bool layered, const RECT& rect) {
  cairo_surface_t* source =
      layered ? GetLayeredWindowFrame(hwnd) : cairo_surface_reference(GetHostBackBuffer(hwnd));
  if (source == nullptr) return nullptr;
  cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rect.right - rect.left,
                                                     rect.bottom - rect.top);
  cairo_t* cr = cairo_create(part);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, -rect.left, -rect.top);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  return part;
}

// The number of pixels that differ (RGB) between two surfaces of one size; -1 when either is
// missing or their sizes differ.
long Differences(cairo_surface_t* a, cairo_surface_t* b) {
  if (a == nullptr || b == nullptr) return -1;
  const int width = cairo_image_surface_get_width(a);
  const int height = cairo_image_surface_get_height(a);
  if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) {
    return -1;
  }
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  long differ = 0;
  for (int y = 0; y < height; ++y) {
    const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                       y * cairo_image_surface_get_stride(a));
    const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                       y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < width; ++x) differ += (ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF) ? 1 : 0;
  }
  return differ;
}

struct Case {
  const char* name;
  bool layered;
  bool horizontal;
  // A bubble, a picture and the focused caret in sight, rather than a selection: each must be
  // where a full repaint puts it (each is repainted where it is, besides the strip).
  bool rich = false;
};

// A green picture file of the test's own.
std::wstring PicturePath() {
  const std::string path = ::testing::TempDir() + "rich_edit_scroll_picture.png";
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 20);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0, 0.8, 0.2);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(image, path.c_str());
  cairo_surface_destroy(image);
  return std::wstring(path.begin(), path.end());
}

class RichEditScrollWindowTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { SetScreenDpiForTesting(96); }

  // Opens the window with the edit holding the document, a selection in sight, painted.
  void Open(ScrollHostWindow& window, const Case& c) {
    ASSERT_NE(
        window.Create(nullptr,
                      RECT{kWindowLeft, kWindowTop, kWindowLeft + kWidth, kWindowTop + kHeight},
                      L"rich edit scroll", WS_POPUP | WS_VISIBLE, 0),
        nullptr);
    window.AddControl(&edit_, false);
    // The selection shows without the focus, so no blinking caret takes part.
    const int style = c.horizontal ? kEsMultiline | kWsHScroll | kEsAutoHScroll | kEsNoHideSel
                                   : kEsMultiline | kWsVScroll | kEsAutoVScroll | kEsNoHideSel;
    ASSERT_EQ(edit_.Create(window.m_hWnd, CxRect(kInset, kInset, kWidth - kInset, kHeight - kInset),
                           style),
              1);
    edit_.SetText(Document(c.horizontal), false);
    if (c.rich) {
      edit_.SetBubbleTracking(true);
      edit_.GetRichEx()->SetItemMargins(RECT{6, 2, 6, 2});
      const LONG at = edit_.LineIndex(3);
      edit_.SetSel(at, at);
      edit_.InsertText(L"A message in a bubble\r", false, true, true);
      if (CxBubbleCtrl* bubble = edit_.GetRichEx()->GetItemControlAt(at)) {
        const uint32_t fill = 0xFFD8ECFF;
        bubble->SetBkColors(fill, fill, fill, fill);
        bubble->SetBorderColor(0xFF5080C0, true);
      }
      const LONG picture = edit_.LineIndex(6) + 4;
      edit_.SetSel(picture, picture);
      ASSERT_TRUE(edit_.InsertImageFile(PicturePath(), L"picture", false, 0, L""));
      const LONG caret = edit_.LineIndex(8) + 3;
      edit_.SetSel(caret, caret);
      SetFocus(window.m_hWnd);
      edit_.SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return edit_.GetCaret().visible; }));
    } else {
      edit_.SetSel(8, 60);
    }
    window.Invalidate();
    ASSERT_TRUE(PumpUntil([&] {
      RECT pending{};
      return !edit_.painted.empty() && !GetUpdateRect(window.m_hWnd, &pending, FALSE);
    }));
  }

  LONG Position(bool horizontal) {
    LONG pos = 0;
    if (horizontal) {
      edit_.GetTextServices()->TxGetHScroll(nullptr, nullptr, &pos, nullptr, nullptr);
    } else {
      edit_.GetTextServices()->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
    }
    return pos;
  }

  RecordingRichEdit edit_;
};

TEST_P(RichEditScrollWindowTest, ALineScrollRedrawsOnlyTheUncoveredStripAndShowsAFullRepaint) {
  const Case c = GetParam();
  ScrollHostWindow window(c.layered);
  Open(window, c);
  const RECT view = edit_.GetClientRect();
  const LONG before = Position(c.horizontal);
  edit_.painted.clear();
  edit_.SendTextMessage(c.horizontal ? WM_HSCROLL : WM_VSCROLL, rtx::SB_LINEDOWN, 0);
  const int moved = Position(c.horizontal) - before;
  ASSERT_GT(moved, 0);
  UpdateWindow(window.m_hWnd);
  ASSERT_FALSE(edit_.painted.empty());

  if (!c.layered && !c.rich) {
    // The text moved up (or left) by `moved`: only the strip it uncovered at the bottom (or
    // right) of the view is drawn.
    const RECT strip = c.horizontal ? RECT{view.right - moved, view.top, view.right, view.bottom}
                                    : RECT{view.left, view.bottom - moved, view.right, view.bottom};
    long drawn = 0;
    for (const RECT& r : edit_.painted) {
      const RECT inside = RecordingRichEdit::Cut(r, view);
      if (inside.right <= inside.left || inside.bottom <= inside.top) continue;
      drawn += static_cast<long>(inside.right - inside.left) * (inside.bottom - inside.top);
      EXPECT_GE(inside.left, strip.left);
      EXPECT_GE(inside.top, strip.top);
      EXPECT_LE(inside.right, strip.right);
      EXPECT_LE(inside.bottom, strip.bottom);
    }
    EXPECT_LE(drawn, static_cast<long>(strip.right - strip.left) * (strip.bottom - strip.top));
  }

  const CxRect& rect = *edit_.GetRect();
  const RECT area = rect.ToRect();
  cairo_surface_t* scrolled = Shown(window.m_hWnd, c.layered, area);
  InvalidateRect(window.m_hWnd, nullptr, FALSE);
  window.Invalidate();
  UpdateWindow(window.m_hWnd);
  cairo_surface_t* repainted = Shown(window.m_hWnd, c.layered, area);
  EXPECT_EQ(Differences(scrolled, repainted), 0);
  if (scrolled != nullptr) cairo_surface_destroy(scrolled);
  if (repainted != nullptr) cairo_surface_destroy(repainted);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RichEditScrollWindowTest,
    ::testing::Values(Case{"PlainVertical", false, false}, Case{"PlainHorizontal", false, true},
                      Case{"LayeredVertical", true, false}, Case{"LayeredHorizontal", true, true},
                      Case{"PlainVerticalRich", false, false, true},
                      Case{"PlainHorizontalRich", false, true, true},
                      Case{"LayeredVerticalRich", true, false, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
