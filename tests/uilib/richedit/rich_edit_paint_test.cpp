// What a rich edit paints: its text inside the text rectangle only, in its colour, the inset,
// a password's mask, and the caret in its blink phase.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/host_surface.h"
#include "platform/win/sys_colors.h"
#include "tests/support/screenshot.h"
#include "tests/uilib/richedit/rich_edit_paint_fixture.h"
#include "uilib/base/control_timer.h"
#include "uilib/controls/wnd_core.h"

namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

int Alpha(uint32_t p) { return static_cast<int>(p >> 24); }
int Red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

class RichEditPaintTest : public RichEditWindowTest {
 protected:
  void PaintEdit(CxAncestor& control) { canvas_.Paint(control, window_.GetWndCore()); }
  OffscreenPaint canvas_{kClientWidth, kClientHeight};
  CxRichEdit second_;  // listed in the window until the window goes
};

TEST_F(RichEditPaintTest, TextIsDrawnInItsColourInsideTheControlAndNowhereElse) {
  ASSERT_TRUE(CreateEdit());
  edit_.SetTextColor(kRed);
  edit_.SetText(L"Hello rich text\rsecond line", false);
  PaintEdit(edit_);
  const CxRect text = edit_.GetTextRect();
  const int inside = canvas_.InkedPixels(text);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(canvas_.InkedPixels(0, 0, kClientWidth, kClientHeight), inside);
  int strong = 0;
  for (int y = text.top; y < text.bottom; ++y) {
    for (int x = text.left; x < text.right; ++x) {
      const uint32_t p = canvas_.Pixel(x, y);
      if (Alpha(p) < 160) continue;
      ++strong;
      EXPECT_GT(Red(p), Alpha(p) * 8 / 10) << x << "," << y;
      EXPECT_LT(Green(p), Alpha(p) / 4) << x << "," << y;
      EXPECT_LT(Blue(p), Alpha(p) / 4) << x << "," << y;
    }
  }
  EXPECT_GT(strong, 10);
}

// A run given its own colour is drawn in it, plain, bold or italic; fully covered pixels carry
// the colour itself.
TEST_F(RichEditPaintTest, RunsAreDrawnInTheirOwnColourWhateverTheirStyle) {
  ASSERT_TRUE(CreateEdit());
  const DWORD styles[] = {0, rtx::CFE_BOLD, rtx::CFE_ITALIC};
  const COLORREF colours[] = {0x262626, 0x2828C6, 0x00A000};
  for (const DWORD style : styles) {
    for (const COLORREF colour : colours) {
      SCOPED_TRACE(::testing::Message() << "style " << style << " colour " << colour);
      edit_.SetText(L"MMMM", false);
      rtx::CHARFORMATW format;
      format.cbSize = sizeof(format);
      format.dwMask = rtx::CFM_BOLD | rtx::CFM_ITALIC | rtx::CFM_SIZE | rtx::CFM_COLOR;
      format.dwEffects = style;
      format.yHeight = 20 * 20;
      format.crTextColor = colour;
      edit_.SetSel(0, 4);
      edit_.SendTextMessage(rtx::EM_SETCHARFORMAT, rtx::SCF_SELECTION,
                            reinterpret_cast<LPARAM>(&format));
      edit_.SetSel(4, 4);
      PaintEdit(edit_);
      const CxRect text = edit_.GetTextRect();
      const uint32_t exact =
          0xFF000000 | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
      int solid = 0;
      for (int y = text.top; y < text.bottom; ++y) {
        for (int x = text.left; x < text.right; ++x) solid += canvas_.Pixel(x, y) == exact ? 1 : 0;
      }
      EXPECT_GT(solid, 20);
    }
  }
}

// ES_SUNKEN draws the sunken edges along the text host's rectangle: dark frame and shadow on the
// top and left, face and highlight on the right and bottom; without the style nothing is drawn.
TEST_F(RichEditPaintTest, ASunkenStyleDrawsTheSunkenBorder) {
  const auto colour = [](int index) {
    const COLORREF c = GetSysColor(index);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  };
  for (const bool sunken : {true, false}) {
    SCOPED_TRACE(sunken);
    ASSERT_TRUE(CreateEdit(kEsMultiline | (sunken ? kEsSunken : 0)));
    PaintEdit(edit_);
    const CxRect r = edit_.GetHostRect();
    const int midY = (r.top + r.bottom) / 2;
    const int midX = (r.left + r.right) / 2;
    if (sunken) {
      EXPECT_EQ(canvas_.Pixel(r.left, midY), colour(COLOR_WINDOWFRAME));
      EXPECT_EQ(canvas_.Pixel(midX, r.top), colour(COLOR_WINDOWFRAME));
      EXPECT_EQ(canvas_.Pixel(r.right - 1, midY), colour(COLOR_BTNFACE));
      EXPECT_EQ(canvas_.Pixel(midX, r.bottom - 1), colour(COLOR_BTNFACE));
      // The host draws the same on its own paint, outer edges included.
      OffscreenPaint own(kClientWidth, kClientHeight);
      HDC dc = CreateDCForSurface(own.surface());
      edit_.GetHost()->HandleMessage(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
      DeleteDC(dc);
      cairo_surface_flush(own.surface());
      EXPECT_EQ(own.Pixel(r.left, midY), colour(COLOR_WINDOWFRAME));
      EXPECT_EQ(own.Pixel(r.left - 1, midY), colour(COLOR_BTNSHADOW));
      EXPECT_EQ(own.Pixel(r.right, midY), colour(COLOR_BTNHIGHLIGHT));
    } else {
      EXPECT_EQ(canvas_.InkedPixels(r.left, r.top, r.left + 1, r.bottom), 0);
    }
    edit_.OnDestroy(0, 0, nullptr);
  }
}

TEST_F(RichEditPaintTest, AControlWithoutTextOrTextServicesDrawsNothing) {
  PaintEdit(edit_);
  EXPECT_EQ(canvas_.InkedPixels(0, 0, kClientWidth, kClientHeight), 0);
  ASSERT_TRUE(CreateEdit());
  PaintEdit(edit_);
  EXPECT_EQ(canvas_.InkedPixels(0, 0, kClientWidth, kClientHeight), 0);
}

TEST_F(RichEditPaintTest, TheInsetMovesTheTextArea) {
  struct Case {
    CxRect inset;
    const char* name;
  };
  const Case cases[] = {
      {CxRect(40, 0, 0, 0), "left"},
      {CxRect(0, 50, 0, 0), "top"},
      {CxRect(25, 30, -20, -10), "all edges"},
  };
  ASSERT_TRUE(CreateEdit());
  edit_.SetTextColor(kRed);
  edit_.SetText(L"Wide words fill the whole line and wrap onto the next lines of the control",
                false);
  const CxRect rect = *edit_.GetRect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit_.SetTextInset(&c.inset, false);
    const CxRect text = edit_.GetTextRect();
    EXPECT_EQ(text.left, rect.left + c.inset.left);
    EXPECT_EQ(text.top, rect.top + c.inset.top);
    EXPECT_EQ(text.right, rect.right + c.inset.right);
    EXPECT_EQ(text.bottom, rect.bottom + c.inset.bottom);
    const CxRect host = edit_.GetHostRect();
    EXPECT_EQ(host.left, text.left);
    EXPECT_EQ(host.top, text.top);
    EXPECT_EQ(host.right, text.right);
    PaintEdit(edit_);
    EXPECT_GT(canvas_.InkedPixels(text), 100);
    EXPECT_EQ(canvas_.InkedPixels(rect.left, rect.top, text.left, rect.bottom), 0);
    EXPECT_EQ(canvas_.InkedPixels(rect.left, rect.top, rect.right, text.top), 0);
  }
}

TEST_F(RichEditPaintTest, APositiveRightInsetWidensTheTextArea) {
  ASSERT_TRUE(CreateEdit());
  const CxRect inset(0, 0, 10, 0);
  edit_.SetTextInset(&inset, false);
  EXPECT_EQ(edit_.GetTextRect().right, kEditLeft + kEditWidth + 10);
  EXPECT_EQ(edit_.GetHostRect().right, kEditLeft + kEditWidth + 10);
  EXPECT_EQ(edit_.GetClientRect().right, kEditLeft + kEditWidth + 10);
}

TEST_F(RichEditPaintTest, AnInsetScaledToTheScreen) {
  SetScreenDpiForTesting(192);
  ASSERT_TRUE(CreateEdit());
  const CxRect inset(5, 6, 0, 0);
  edit_.SetTextInset(&inset, true);
  const CxRect rect = *edit_.GetRect();
  EXPECT_EQ(edit_.GetTextRect().left, rect.left + 10);
  EXPECT_EQ(edit_.GetTextRect().top, rect.top + 12);
  SetScreenDpiForTesting(96);
}

TEST_F(RichEditPaintTest, APasswordDrawsTheSameMaskWhateverItsText) {
  ASSERT_TRUE(CreateEdit(kEsPassword));
  edit_.SetTextColor(kRed);
  edit_.SetText(L"MMMMWWWW", false);
  PaintEdit(edit_);
  EXPECT_GT(canvas_.InkedPixels(edit_.GetTextRect()), 20);
  OffscreenPaint other(kClientWidth, kClientHeight);
  edit_.SetText(L"il1.|:;'", false);
  other.Paint(edit_, window_.GetWndCore());
  EXPECT_TRUE(canvas_.SameAs(other));
  // The same text in clear looks different, so the comparison above can fail.
  CxRichEdit& plain = second_;
  window_.AddControl(&plain, false);
  ASSERT_EQ(plain.Create(
                hwnd_, CxRect(kEditLeft, kEditTop, kEditLeft + kEditWidth, kEditTop + kEditHeight),
                kEsMultiline),
            1);
  plain.SetTextColor(kRed);
  plain.SetText(L"MMMMWWWW", false);
  other.Paint(plain, window_.GetWndCore());
  EXPECT_FALSE(canvas_.SameAs(other));
}

class RichEditCaretTest : public RichEditPaintTest {
 protected:
  void SetUp() override {
    RichEditPaintTest::SetUp();
    window_.AddControl(&probe_, false);
    ASSERT_EQ(
        probe_.Create(hwnd_,
                      CxRect(kEditLeft, kEditTop, kEditLeft + kEditWidth, kEditTop + kEditHeight),
                      kEsMultiline),
        1);
    probe_.SetCaretLook(true, kBlue);
    probe_.SetText(L"abc", false);
  }
  // Focus starts the blink timer, shows the caret and has the text services place it.
  void Focus() {
    probe_.SetFocus();
    ASSERT_TRUE(probe_.IsFocused());
  }
  bool CaretShown() {
    PaintEdit(probe_);
    const StRichCaret& caret = probe_.GetCaret();
    const uint32_t p = canvas_.Pixel(caret.x, caret.y + caret.height / 2);
    return Alpha(p) == 255 && Blue(p) == 255 && Red(p) == 0;
  }
  void Tick(WPARAM id, LPARAM interval) {
    int handled = 1;
    probe_.OnMessage(WM_TIMER, id, interval, &handled);
  }
  void BlinkTick() { Tick(probe_.GetCaret().timerId, kRichCaretBlinkInterval); }

  TickProbeEdit probe_;
};

TEST_F(RichEditCaretTest, TheTextServicesPlaceTheCaretAndItBlinks) {
  Focus();
  const StRichCaret& caret = probe_.GetCaret();
  ASSERT_GT(caret.height, 0);
  ASSERT_NE(caret.timerId, 0u);
  EXPECT_GE(caret.width, 1);
  EXPECT_GE(caret.x, probe_.GetTextRect().left);
  EXPECT_GE(caret.y, probe_.GetTextRect().top);
  // The control-timer service ticks at once when the focus starts the timer: that tick shows
  // the caret, the next hides it.
  EXPECT_FALSE(CaretShown());
  BlinkTick();
  EXPECT_TRUE(caret.visible);
  EXPECT_TRUE(CaretShown());
  BlinkTick();
  EXPECT_FALSE(caret.visible);
  EXPECT_FALSE(CaretShown());
  BlinkTick();
  EXPECT_TRUE(CaretShown());
}

// Only the control-timer service's tick is the caret's: the owner window's timers come to the
// hovered control with ids of their own, which may be the same number.
TEST_F(RichEditCaretTest, OnlyTheBlinkTimersOwnTickFlipsTheCaret) {
  Focus();
  BlinkTick();  // the first, at once
  const uint32_t id = probe_.GetCaret().timerId;
  struct Case {
    WPARAM id;
    LPARAM lParam;
    bool flips;
    const char* name;
  };
  const Case cases[] = {
      {id, kRichCaretBlinkInterval, true, "the blink tick"},
      {id, 0, false, "an owner window timer with the same id"},
      {id + 1, kRichCaretBlinkInterval, false, "another control timer id"},
      {id, kRichCaretBlinkInterval, true, "the blink tick again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool before = probe_.GetCaret().visible;
    Tick(c.id, c.lParam);
    EXPECT_EQ(probe_.GetCaret().visible != before, c.flips);
  }
  probe_.KillFocus();
  EXPECT_FALSE(probe_.GetCaret().visible);
  Tick(id, kRichCaretBlinkInterval);
  EXPECT_FALSE(probe_.GetCaret().visible);
}

// The ticks the control-timer service hands the control are the ones the caret takes as its
// own. Other windows on the shared test screen may take the focus meanwhile, which stops the
// timer and starts a new one when the control has the focus back: every blink tick that came
// while focused counts, whatever its id.
TEST_F(RichEditCaretTest, TheControlTimerServiceDeliversTheBlinkTicks) {
  Focus();
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (!probe_.IsFocused()) probe_.SetFocus();
        return probe_.Armed(kRichCaretBlinkInterval, true) >= 2;
      },
      std::chrono::seconds(30)));
}

// Only the owner window's timer ticks, under the caret timer's id: it must not blink. Focus and
// hover may be taken by other windows on the shared screen: each turn puts them back (with a new
// id when the focus came back), and only ticks that came while the ids matched count.
TEST_F(RichEditCaretTest, AnOwnerWindowTimerOfTheSameIdDoesNotBlinkTheCaret) {
  UINT_PTR id = 0;
  const auto arm = [&] {
    if (id == 0 || !probe_.IsFocused()) {
      if (id != 0) KillTimer(hwnd_, id);
      probe_.SetFocus();
      id = probe_.GetCaret().timerId;
      RemoveControlTimer(&probe_);  // only the window's timer ticks from here
      SetTimer(hwnd_, id, 10, nullptr);
    }
    window_.GetWndCore()->SetHover(&probe_);
  };
  arm();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(PumpUntil(
      [&] {
        arm();
        return probe_.Armed(0, false) >= 3;
      },
      std::chrono::seconds(30)));
  KillTimer(hwnd_, id);
  EXPECT_EQ(probe_.Armed(0, true), 0);
}

// A caret moved repaints where it was and where it goes, and no more of the window.
TEST_F(RichEditCaretTest, AMovedCaretRepaintsItsOldAndNewPlaces) {
  ASSERT_TRUE(probe_.CreateCaret(nullptr, 2, 18));
  probe_.SetCaretPos(kEditLeft + 20, kEditTop + 30);
  PumpFor(std::chrono::milliseconds(20));
  ValidateRect(hwnd_, nullptr);
  probe_.SetCaretPos(kEditLeft + 60, kEditTop + 50);
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(hwnd_, &dirty, FALSE));
  EXPECT_EQ(dirty.left, kEditLeft + 20);
  EXPECT_EQ(dirty.top, kEditTop + 30);
  EXPECT_EQ(dirty.right, kEditLeft + 62);
  EXPECT_EQ(dirty.bottom, kEditTop + 68);
  // While updates are suspended the caret stays where it is.
  probe_.SuspendUpdates(true, false);
  probe_.SetCaretPos(kEditLeft + 100, kEditTop + 100);
  probe_.SuspendUpdates(false, false);
  EXPECT_EQ(probe_.GetCaret().x, kEditLeft + 60);
}

TEST_F(RichEditCaretTest, ADisabledCaretChangesNothingOnScreen) {
  probe_.SetCaretLook(false, kBlue);
  Focus();
  OffscreenPaint before(kClientWidth, kClientHeight);
  before.Paint(probe_, window_.GetWndCore());
  EXPECT_FALSE(probe_.CreateCaret(nullptr, 2, 20));
  probe_.SetCaretPos(kEditLeft + 5, kEditTop + 5);
  probe_.ShowCaret(true);
  PaintEdit(probe_);
  EXPECT_TRUE(canvas_.SameAs(before));
}

// What a window holding a rich edit shows: its text, in the frame the window hands the X server.
TEST_F(RichEditWindowTest, TheWindowShowsTheText) {
  ASSERT_TRUE(CreateEdit());
  edit_.SetBkColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  edit_.SetTextColor(kRed);
  edit_.SetText(L"Rich edit on screen\r第二行 second line", false);
  window_.SetLayered(true);  // the window paints its controls into its layered frame
  window_.Invalidate();
  const CxRect text = edit_.GetTextRect();
  auto redInFrame = [&] {
    cairo_surface_t* frame = GetLayeredWindowFrame(hwnd_);
    if (frame == nullptr) return 0;
    cairo_surface_flush(frame);
    const unsigned char* data = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    int red = 0;
    for (int y = text.top; y < text.bottom; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = text.left; x < text.right; ++x) {
        red += Red(row[x]) > 200 && Green(row[x]) < 80 && Blue(row[x]) < 80 ? 1 : 0;
      }
    }
    if (red > 50) SaveArtifactPng(frame, "rich_edit_text");
    cairo_surface_destroy(frame);
    return red;
  };
  EXPECT_TRUE(PumpUntil([&] { return redInFrame() > 50; }));
}

}  // namespace
