/*
 * Runs real CxCoreUi windows through the window API and checks what can be seen from outside:
 * frame pixels, styles, hit-test codes, capture, and the messages a probe logs. A test usually
 * sets options and adds controls, creates a popup, pumps messages until a condition holds, then
 * reads the log, a control's counters or the layered frame. Messages are either sent directly,
 * which needs no input device, or produced by injected pointer motion, and tests of the second
 * kind skip themselves where XTest is missing. The order matters: the log is cleared after the
 * window has settled, so that messages from its creation are not counted.
 */
#include "uilib/windows/core_ui.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "platform/gfx/window_dc.h"
#include "platform/win/host_surface.h"
#include "platform/win/win.h"
#include "tests/support/desktop_services.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/windows/window_fixture.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/wnd_messages.h"
#include "uilib/windows/wnd_task.h"

using namespace std::chrono_literals;

namespace {

// A PNG of w x h in one opaque colour.
std::string SolidPng(int w, int h, double r, double g, double b) {
  // cairo_set_source_rgb paints with alpha 1, so each pixel of the ARGB surface is opaque and the
  // tests can compare against exact values such as 0xFFFF0000.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  // Cairo hands over the encoded PNG in pieces, one callback per piece, so the callback has to
  // append. The string travels through the closure pointer because a C callback cannot capture.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

class CoreUiTest : public ::testing::Test {
 protected:
  // At 96 DPI logical units equal pixels, so the coordinates in the tests can be read as they
  // stand. The setting is shared by the whole process and is made anew before each test, as one of
  // them raises it to 144.
  void SetUp() override { SetScreenDpiForTesting(96); }
  // A test may end before it creates its window, hence the null check. Pumping afterwards handles
  // what the destruction left in the queue while the fixture's members still exist.
  void TearDown() override {
    if (window.m_hWnd != nullptr) DestroyWindow(window.m_hWnd);
    PumpFor(50ms);
  }

  // Takes a size rather than a right and bottom edge. The rect is in logical units: the window
  // scales it on creation, so the real window is larger at 144 DPI.
  HWND CreatePopup(int x, int y, int w, int h, DWORD exStyle = 0) {
    return window.Create(nullptr, RECT{x, y, x + w, y + h}, L"test", WS_POPUP | WS_VISIBLE,
                         exStyle);
  }

  // Controls outlive the windows that hold them.
  Swatch& MakeSwatch(Gdiplus::Color normal, Gdiplus::Color hover) {
    // The vector owns the swatches through pointers, so the reference returned here, and the
    // address a window lists, stay valid when the vector grows.
    swatches_.push_back(std::make_unique<Swatch>(normal, hover));
    return *swatches_.back();
  }
  // A swatch, blue and green when hovered, in the window at (left, top, right, bottom).
  Swatch& AddBlueGreenSwatch(int left, int top, int right, int bottom) {
    Swatch& swatch = MakeSwatch(Gdiplus::Color(255, 0, 0, 255), Gdiplus::Color(255, 0, 255, 0));
    swatch.PlaceAt(left, top, right, bottom);
    window.AddControl(&swatch, false);
    return swatch;
  }
  // Declared before the window on purpose: members are destroyed in reverse order, so the window
  // goes first and its controls after it.
  std::vector<std::unique_ptr<Swatch>> swatches_;
  Probe<CxCoreUi> window;
};

// The image is 100 x 50 and the window 200 x 100, so red at (190, 90) can come only from
// stretching. The swatch covers x 50 to 150 and y 25 to 75, which puts (100, 50) inside it and the
// red samples outside.
TEST_F(CoreUiTest, LayeredFrameHoldsStretchedImageControlsAndBorder) {
  const std::string png = SolidPng(100, 50, 1, 0, 0);
  ASSERT_TRUE(window.GetBkImage().LoadMemory(reinterpret_cast<const uint8_t*>(png.data()),
                                             png.size(), L"core-ui-test-red"));
  window.SetBkImageMode(2);
  window.SetLayered(true);
  window.SetShowBorder(true);
  AddBlueGreenSwatch(50, 25, 150, 75);
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);

  cairo_surface_t* frame = nullptr;
  // The surface handed back is the test's to destroy, so the first one found is kept and no
  // further one is fetched.
  ASSERT_TRUE(PumpUntil([&] {
    if (frame == nullptr) frame = GetLayeredWindowFrame(window.m_hWnd);
    return frame != nullptr;
  }));
  EXPECT_EQ(cairo_image_surface_get_width(frame), 200);
  EXPECT_EQ(cairo_image_surface_get_height(frame), 100);
  EXPECT_EQ(SurfacePixel(frame, 20, 10), 0xFFFF0000u);   // the image, stretched
  EXPECT_EQ(SurfacePixel(frame, 190, 90), 0xFFFF0000u);  // ... to the corner
  EXPECT_EQ(SurfacePixel(frame, 100, 50), 0xFF0000FFu);  // the control over it
  // The border (254, 92, 92, 92 through GDI+) straddles the outer pixel column: grey mixed in.
  const uint32_t edge = SurfacePixel(frame, 0, 50);
  // The pixel is ARGB with green in bits 8 to 15 and blue in 0 to 7. Pure red has neither, so
  // equal green and blue above zero come from the grey. With half cover, 92 over red gives about
  // 46 for green and blue and 173 for red, well within the limits of 20 and 220.
  EXPECT_GT((edge >> 8) & 0xFF, 20u);
  EXPECT_EQ((edge >> 8) & 0xFF, edge & 0xFF);
  EXPECT_LT((edge >> 16) & 0xFF, 220u);
  // This alpha belongs to the window as a whole and is not worked into the frame, whose red pixels
  // above still carry alpha 0xFF.
  EXPECT_EQ(GetLayeredWindowFrameAlpha(window.m_hWnd), 254);
  SaveArtifactPng(frame, "core_ui_layered_frame");
  cairo_surface_destroy(frame);
}

// A window rebuilds its frame on every paint; the memory of that frame and of the copy the
// window shows is kept, so painting again faults nothing in, even while the C heap hands every
// large block back to the system as soon as it is freed.
TEST_F(CoreUiTest, RepaintingALayeredWindowFaultsInNoNewMemory) {
  // A frame takes 300 * 400 * 4 = 480000 bytes, above the 64 KB threshold, so a frame buffer
  // allocated anew would be mapped and unmapped each time and show up as page faults. Setting the
  // threshold also stops glibc from raising it by itself. The setting stays for the rest of the
  // process.
  ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 64 * 1024), 1);
  window.SetLayered(true);
  AddBlueGreenSwatch(20, 20, 280, 380);
  ASSERT_NE(CreatePopup(100, 100, 300, 400), nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    cairo_surface_t* frame = GetLayeredWindowFrame(window.m_hWnd);
    if (frame != nullptr) cairo_surface_destroy(frame);
    return frame != nullptr;
  }));
  // ru_minflt counts the faults served without disk access for the whole process, so only the
  // difference between two readings means anything.
  auto faults = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
  };
  // The first paints may still allocate and touch the memory that is kept, so they run before the
  // count starts.
  for (int i = 0; i < 3; ++i) window.PaintNow();
  const long before = faults();
  // The limit is 20 * 10 = 200 faults. One fresh buffer per frame would already cost 20 * 118 =
  // 2360, so small allocations elsewhere cannot blur the result.
  constexpr int kFrames = 20;
  for (int i = 0; i < kFrames; ++i) window.PaintNow();
  // A frame of 300 x 400 is 118 pages; each fresh one costs that many faults.
  EXPECT_LT(faults() - before, kFrames * 10);
}

// Layering switched off takes the layered style away, also after the process-wide mask went;
// the window paints through WM_PAINT again.
TEST_F(CoreUiTest, LayeringOffTakesTheLayeredStyleAway) {
  window.SetLayered(true);
  ASSERT_NE(CreatePopup(100, 100, 120, 80), nullptr);
  // The style must be seen on the window before layering is switched off; otherwise the last check
  // would also pass for a window that never had it.
  ASSERT_TRUE(
      PumpUntil([&] { return (GetWindowLongW(window.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }));
  window.SetLayered(false);
  EXPECT_TRUE(
      PumpUntil([&] { return (GetWindowLongW(window.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) == 0; }));
}

// Nothing is pumped between the five invalidations, so the repaint posted for the first is still
// in the queue when the others come, and it has to serve them all.
TEST_F(CoreUiTest, ManyInvalidationsOfALayeredWindowPostOneRepaint) {
  window.SetLayered(true);
  ASSERT_NE(CreatePopup(100, 100, 120, 80), nullptr);
  // The paint from creation is let through and dropped from the log, leaving only repaints caused
  // by the loop below.
  ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_CXPAINT) > 0; }));
  PumpFor(100ms);
  window.log.clear();
  for (int i = 0; i < 5; ++i) window.GetWndCore()->InvalidateWindow();
  PumpFor(200ms);
  EXPECT_EQ(window.Count(WM_CXPAINT), 1);
}

TEST_F(CoreUiTest, ARepaintPostedWithNothingPendingDoesNothing) {
  window.SetLayered(true);
  ASSERT_NE(CreatePopup(100, 100, 120, 80), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return GetLayeredWindowFrame(window.m_hWnd) != nullptr; }));
  cairo_surface_t* before = GetLayeredWindowFrame(window.m_hWnd);
  // Posted by hand without an invalidation before it, so no repaint is pending when it arrives.
  PostMessageW(window.m_hWnd, WM_CXPAINT, 0, 0);
  PumpFor(100ms);
  cairo_surface_t* after = GetLayeredWindowFrame(window.m_hWnd);
  // Comparing addresses is enough to tell whether the frame was replaced: the first surface is
  // released only after the comparison, so a new one cannot turn up at its address.
  EXPECT_EQ(before, after);
  cairo_surface_destroy(before);
  cairo_surface_destroy(after);
}

// Passing 0 as the style asks for the default. The mask keeps the upper 16 bits, where the general
// window styles sit; the lower 16 depend on the window class.
TEST_F(CoreUiTest, DefaultStyleIsAVisibleClippingChild) {
  ASSERT_NE(CreatePopup(100, 100, 200, 150), nullptr);
  Probe<CxCoreUi> child;
  ASSERT_NE(child.Create(window.m_hWnd, RECT{10, 20, 110, 70}, nullptr, 0, 0), nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child.m_hWnd, GWL_STYLE)) & 0xFFFF0000u,
            CxCoreUi::kDefaultStyle);
  DestroyWindow(child.m_hWnd);
}

// The scale is 144 / 96 = 1.5. A width of 298 becomes 447, and a height of 423 would be 634.5,
// where the half pixel is dropped to give 634.
TEST_F(CoreUiTest, CreationRectIsScaledAt144Dpi) {
  SetScreenDpiForTesting(144);
  ASSERT_NE(CreatePopup(100, 100, 298, 423), nullptr);
  RECT rect{};
  GetWindowRect(window.m_hWnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 447);
  EXPECT_EQ(rect.bottom - rect.top, 634);

  Probe<CxCoreUi> child;
  ASSERT_NE(child.Create(window.m_hWnd, RECT{10, 20, 110, 70}, nullptr, 0, 0), nullptr);
  RECT childRect{};
  GetWindowRect(child.m_hWnd, &childRect);
  // GetWindowRect answers in screen coordinates while a child's creation rect is relative to its
  // parent's client area. After conversion, (10, 20) has become (15, 30) and the size of 100 x 50
  // has become 150 x 75.
  POINT origin{childRect.left, childRect.top};
  ScreenToClient(window.m_hWnd, &origin);
  EXPECT_EQ(origin.x, 15);
  EXPECT_EQ(origin.y, 30);
  EXPECT_EQ(childRect.right - childRect.left, 150);
  EXPECT_EQ(childRect.bottom - childRect.top, 75);
  DestroyWindow(child.m_hWnd);

  Probe<CxCoreUi> unscaled;
  // Must come before Create, because the rect is scaled during creation.
  unscaled.SetDpiScale(false);
  ASSERT_NE(unscaled.Create(nullptr, RECT{0, 0, 298, 423}, nullptr, WS_POPUP, 0), nullptr);
  GetWindowRect(unscaled.m_hWnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 298);
  DestroyWindow(unscaled.m_hWnd);
  SetScreenDpiForTesting(96);
}

TEST_F(CoreUiTest, WindowRegionCutsTheCornersAndZonesAnswerHitTests) {
  window.SetResizable(true);
  ASSERT_NE(CreatePopup(100, 100, 300, 200), nullptr);
  // GetWindowRgn copies into a region that already exists, so an empty one is made first. It
  // returns 0 when the window has no region, which the assertion below catches.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window.m_hWnd, region), 0);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  // In the top row the cut is at most three pixels wide: x = 0 is outside the region and x = 3 is
  // already inside.
  EXPECT_TRUE(PtInRegion(region, 3, 0));
  EXPECT_TRUE(PtInRegion(region, 150, 100));
  EXPECT_FALSE(PtInRegion(region, 299, 199));
  DeleteObject(region);
  struct Case {
    int x, y;
    LRESULT code;
  };
  // Points are given in client coordinates and converted, since WM_NCHITTEST carries screen
  // coordinates. (3, 3) is near two edges and counts as a corner; (150, 2) is near the top only;
  // (295, 195) lies 5 pixels from the right and bottom edges.
  for (const Case& c : {Case{3, 3, HTTOPLEFT}, Case{150, 2, HTTOP}, Case{295, 195, HTBOTTOMRIGHT},
                        Case{150, 100, HTCLIENT}}) {
    const POINT at = OnScreen(window.m_hWnd, c.x, c.y);
    EXPECT_EQ(SendMessageW(window.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), c.code)
        << c.x << "," << c.y;
  }
}

TEST_F(CoreUiTest, PressOnEmptySpaceDragsButNotOnAControlThatTakesIt) {
  Swatch& swatch = AddBlueGreenSwatch(0, 0, 50, 50);
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  // Places the swatch before the first press, because finding the control under the pointer relies
  // on its rect.
  window.LayoutControls();
  PumpFor(50ms);
  struct Case {
    int x, answer, drags;
  };
  // x = 10 hits the swatch, which answers 1 and so keeps the press. x = 150 is beyond its right
  // edge of 50, so the press falls on empty space and starts one drag, seen as WM_NCLBUTTONDOWN.
  for (const Case& c : {Case{10, 1, 0}, Case{150, 1, 1}}) {
    window.log.clear();
    swatch.answer = c.answer;
    SendMessageW(window.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 10));
    PumpFor(50ms);
    EXPECT_EQ(window.Count(WM_NCLBUTTONDOWN), c.drags) << c.x << " answer " << c.answer;
  }
}

TEST_F(CoreUiTest, DragOnMoveStartsOutsideThePressSquareOnly) {
  window.SetDragOnMove(true);
  // With drag on click left on, the press itself would start the drag and the first count would
  // not be 0.
  window.SetDragOnClick(false);
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  SendMessageW(window.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  // A move message can arrive without the pointer having changed place, so one at the pressed
  // point must not start a drag. One pixel further, at x = 51, it does.
  SendMessageW(window.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 50));
  EXPECT_EQ(window.Count(WM_NCLBUTTONDOWN), 0);
  SendMessageW(window.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(51, 50));
  EXPECT_EQ(window.Count(WM_NCLBUTTONDOWN), 1);
}

TEST_F(CoreUiTest, AMinimisedLayeredWindowSkipsItsRepaint) {
  WindowManager wm;
  // Without a window manager nothing would carry out the minimising, and the wait for IsIconic
  // would fail for a reason that has nothing to do with painting.
  if (!wm.running()) GTEST_SKIP() << "no window manager";
  window.SetLayered(true);
  ASSERT_NE(CreatePopup(100, 100, 120, 80), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return GetLayeredWindowFrame(window.m_hWnd) != nullptr; }));
  ShowWindow(window.m_hWnd, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(window.m_hWnd) != FALSE; }));
  // Lets paints caused by the minimising itself finish, so the frame taken next is the last one
  // before the invalidation under test.
  PumpFor(100ms);
  cairo_surface_t* before = GetLayeredWindowFrame(window.m_hWnd);
  window.log.clear();
  window.GetWndCore()->InvalidateWindow();
  ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_CXPAINT) > 0; }));
  PumpFor(50ms);
  cairo_surface_t* after = GetLayeredWindowFrame(window.m_hWnd);
  EXPECT_EQ(before, after) << "no frame is drawn while minimised";
  // The pending mark has to be cleared even though nothing was drawn. If it stayed set, later
  // invalidations would be taken as already posted, and the restored window would not repaint.
  EXPECT_FALSE(window.IsRepaintPending());
  cairo_surface_destroy(before);
  cairo_surface_destroy(after);
}

TEST_F(CoreUiTest, DoubleClickOnEmptySpaceTogglesMaximizeOnlyWhenResizable) {
  WindowManager wm;
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  SendMessageW(window.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 50));
  PumpFor(100ms);
  // The window is not resizable by default, so the double click sends no system command.
  EXPECT_EQ(window.Count(WM_SYSCOMMAND), 0);
  window.SetResizable(true);
  SendMessageW(window.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 50));
  ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_SYSCOMMAND) > 0; }));
  // The command is expected in any case, but the maximised state is checked only with a window
  // manager running, as it is the one to carry it out.
  if (wm.running()) {
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(window.m_hWnd) != FALSE; }));
  }
}

TEST_F(CoreUiTest, TouchDragEmulatesWheelSteps) {
  ASSERT_NE(CreatePopup(100, 100, 200, 200), nullptr);
  // The first pointer update only starts the step clock.
  SendMessageW(window.m_hWnd, WM_POINTERDOWN, 0, MAKELPARAM(100, 100));
  SendMessageW(window.m_hWnd, WM_POINTERUPDATE, 0, MAKELPARAM(100, 100));
  SendMessageW(window.m_hWnd, WM_POINTERUP, 0, 0);
  struct Case {
    int dy, dx;
    int delta;  // 0: no wheel
  };
  // The finger goes up by dy, from y = 100 to 70 for dy = 30, and the wheel turns down by 240, two
  // notches of 120. 60 pixels give three notches and -30 turns the sign round. A drag that is
  // mostly sideways (10 against 40) and one of only 3 pixels give nothing.
  for (const Case& c :
       {Case{30, 0, -240}, Case{60, 0, -360}, Case{-30, 0, 240}, Case{10, 40, 0}, Case{3, 0, 0}}) {
    PumpFor(250ms);  // more than 200 ms since the last step
    SendMessageW(window.m_hWnd, WM_POINTERENTER, 0, MAKELPARAM(100, 100));
    SendMessageW(window.m_hWnd, WM_POINTERDOWN, 0, MAKELPARAM(100, 100));
    window.log.clear();
    window.wheel_deltas.clear();
    SendMessageW(window.m_hWnd, WM_POINTERUPDATE, 0, MAKELPARAM(100 - c.dx, 100 - c.dy));
    SendMessageW(window.m_hWnd, WM_POINTERUP, 0, 0);
    if (c.delta == 0) {
      EXPECT_TRUE(window.wheel_deltas.empty()) << c.dy << "," << c.dx;
    } else {
      // One message carries the whole delta: 60 pixels give a single -360, not three times -120.
      EXPECT_EQ(window.wheel_deltas, (std::vector<int>{c.delta})) << c.dy << "," << c.dx;
    }
  }
}

TEST_F(CoreUiTest, AWindowMayBeDestroyedInsideItsOwnClickHandler) {
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  Swatch& swatch = MakeSwatch(Gdiplus::Color(255, 0, 0, 255), Gdiplus::Color(255, 0, 255, 0));
  swatch.PlaceAt(0, 0, 100, 100);
  // Made with new because the window deletes itself. The swatch belongs to the fixture, so its
  // click count can still be read after the window is gone.
  auto* doomed = new Probe<CxCoreUi>;
  doomed->SetLayered(true);
  CxCoreUi* ownerPointer = doomed;
  // The window sets ownerPointer to null when it goes, which is how the test learns of it. From
  // then on doomed must not be used.
  doomed->SetAutoDelete(&ownerPointer, true);
  doomed->AddControl(&swatch, false);
  // Runs while the window is still handling the click, so the object must survive until that call
  // has returned; deleting it at once would pull it from under its own code.
  swatch.on_click = [doomed] { DestroyWindow(doomed->m_hWnd); };
  ASSERT_NE(doomed->Create(nullptr, RECT{300, 300, 500, 400}, L"doomed", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  PumpFor(200ms);
  const POINT at = OnScreen(doomed->m_hWnd, 50, 50);
  test_input::MoveTo(at.x - 5, at.y);
  test_input::Click(at.x, at.y);
  EXPECT_TRUE(PumpUntil([&] { return ownerPointer == nullptr; }));
  EXPECT_EQ(swatch.clicks, 1);
  PumpFor(200ms);  // deferred deletion frees the object
}

TEST_F(CoreUiTest, HoverAndLeaveReachTheControlFromRealPointerMotion) {
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  Swatch& swatch = AddBlueGreenSwatch(20, 20, 120, 80);
  ASSERT_NE(CreatePopup(200, 200, 200, 100), nullptr);
  window.LayoutControls();
  PumpFor(200ms);
  // Parks the pointer away from the window, so that the moves below really enter it.
  test_input::MoveTo(1900, 1060);
  PumpFor(50ms);
  const POINT inside = OnScreen(window.m_hWnd, 60, 50);
  test_input::MoveTo(inside.x - 50, inside.y);  // into the window, beside the control
  test_input::MoveTo(inside.x, inside.y);
  EXPECT_TRUE(PumpUntil([&] { return swatch.GetState() == kStateHover; }));
  EXPECT_EQ(window.GetWndCore()->GetHover(), &swatch);
  // Beyond the window as well as the control: the point is (460, 450) in a client area of 200 x
  // 100.
  test_input::MoveTo(inside.x + 400, inside.y + 400);
  EXPECT_TRUE(PumpUntil([&] { return swatch.leaves > 0; }));
  EXPECT_EQ(window.GetWndCore()->GetHover(), nullptr);
}

TEST_F(CoreUiTest, CaptureKeepsMovesComingWhileThePointerLeavesTheWindow) {
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  Swatch& swatch = AddBlueGreenSwatch(0, 0, 100, 100);
  window.SetLayered(true);
  ASSERT_NE(CreatePopup(200, 200, 200, 100), nullptr);
  PumpFor(200ms);
  const POINT inside = OnScreen(window.m_hWnd, 50, 50);
  test_input::MoveTo(inside.x - 5, inside.y);
  test_input::MoveTo(inside.x, inside.y);
  test_input::Press();
  ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_LBUTTONDOWN) > 0; }));
  // Taken once the press has arrived. The messages are then cleared, so a move counted below can
  // only have come after the capture.
  CxWndCore::SetCapture(&swatch);
  swatch.messages.clear();
  // In client coordinates this is (300, 200) and the next point (350, 250), both outside the 200 x
  // 100 window, so only the capture can bring these moves to the swatch.
  test_input::MoveTo(inside.x + 250, inside.y + 150);
  test_input::MoveTo(inside.x + 300, inside.y + 200);
  EXPECT_TRUE(PumpUntil([&] {
    return std::count(swatch.messages.begin(), swatch.messages.end(), WM_MOUSEMOVE) > 0;
  }));
  test_input::Release();
  PumpFor(100ms);
  CxWndCore::ReleaseCapture(&swatch);
  EXPECT_FALSE(CxWndCore::HasCapture());
}

TEST_F(CoreUiTest, CaptureGoesBackToTheWindowThatHeldItBefore) {
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  Probe<CxCoreUi> other;
  ASSERT_NE(other.Create(nullptr, RECT{400, 100, 500, 200}, L"other", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  Swatch& swatch = MakeSwatch(Gdiplus::Color(0), Gdiplus::Color(0));
  window.AddControl(&swatch, false);
  // The plain SetCapture takes a window and sets the system capture. The CxWndCore one takes a
  // control, moves the system capture to that control's window and remembers which window had it
  // before.
  SetCapture(other.m_hWnd);
  CxWndCore::SetCapture(&swatch);
  EXPECT_EQ(GetCapture(), window.m_hWnd);
  CxWndCore::ReleaseCapture(&swatch);
  EXPECT_EQ(GetCapture(), other.m_hWnd);
  // A second capture from the window that already holds it hands nothing back to itself.
  SetCapture(window.m_hWnd);
  CxWndCore::SetCapture(&swatch);
  CxWndCore::ReleaseCapture(&swatch);
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(other.m_hWnd);
}

// The control holding the capture is hidden or leaves its window: the window must not keep the
// system capture, or no other window of the program gets a click until some later capture.
TEST_F(CoreUiTest, TheSystemCaptureGoesWithTheControlThatHeldIt) {
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  // Both ways of losing the control are tried, each with a new swatch: hidden while still in the
  // window, then released from it.
  for (const bool hide : {true, false}) {
    Swatch& swatch = MakeSwatch(Gdiplus::Color(0), Gdiplus::Color(0));
    window.AddControl(&swatch, false);
    CxWndCore::SetCapture(&swatch);
    ASSERT_EQ(GetCapture(), window.m_hWnd);
    if (hide) {
      window.GetWndCore()->ForgetHiddenControl(&swatch);
    } else {
      window.GetWndCore()->ReleaseControl(&swatch);
    }
    EXPECT_FALSE(CxWndCore::HasCapture()) << (hide ? "hidden" : "released");
    EXPECT_EQ(GetCapture(), nullptr) << (hide ? "hidden" : "released");
  }
}

// A window object deleted while its window exists: its member controls die before the base
// that lists them, and the teardown must not reach into them.
TEST_F(CoreUiTest, ADestroyedMemberControlLeavesItsWindowsList) {
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  auto control = std::make_unique<RecordingControl>();
  window.AddControl(control.get(), false);
  ASSERT_TRUE(window.Contains(control.get()));
  // Kept for its address alone. After the reset it points to a dead object, so Contains may
  // compare it but must not read through it.
  CxAncestor* gone = control.get();
  control.reset();
  EXPECT_FALSE(window.Contains(gone));
  EXPECT_EQ(window.GetCount(), 0u);

  // C++ destroys the members of a derived class before its base, so member dies while the window
  // part still lists it and the window still exists. The control has to take itself off the list
  // in its own destructor.
  struct WithMember : Probe<CxCoreUi> {
    RecordingControl member;
  };
  auto owner = std::make_unique<WithMember>();
  ASSERT_NE(owner->Create(nullptr, RECT{300, 100, 400, 200}, L"member", WS_POPUP, 0), nullptr);
  owner->AddControl(&owner->member, false);
  // Copied beforehand, because the object holding the handle is gone when the window is checked.
  const HWND hwnd = owner->m_hWnd;
  owner.reset();
  EXPECT_FALSE(IsWindow(hwnd));
}

// The wheel over a child window goes to the child; a child that hands it back up (as the
// default processing of a plain child window does) gets it once, not again and again.
TEST_F(CoreUiTest, AWheelHandedBackByAChildIsNotForwardedAgain) {
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  // A lambda converts to a window procedure only if it captures nothing, so the counter is static.
  // It is set to 0 separately because the initialiser runs once per process, even if the test is
  // repeated.
  static int child_wheels = 0;
  child_wheels = 0;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg != WM_MOUSEWHEEL) return DefWindowProc(hwnd, msg, wParam, lParam);
    ++child_wheels;
    return SendMessageW(GetParent(hwnd), msg, wParam, lParam);
  };
  wc.lpszClassName = L"WheelChild";
  RegisterClassExW(&wc);
  const HWND child = CreateWindowExW(0, L"WheelChild", L"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 60,
                                     window.m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  PumpFor(200ms);
  const POINT over = OnScreen(window.m_hWnd, 40, 40);
  // Forwarding goes by the window under the pointer position in the message, so the test means
  // something only if that is the child.
  ASSERT_EQ(WindowFromPoint(over), child);
  window.log.clear();
  SendMessageW(window.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
               MAKELPARAM(over.x, over.y));
  EXPECT_EQ(child_wheels, 1);
  EXPECT_EQ(window.Count(WM_MOUSEWHEEL), 1) << "the one handed back, handled here";
}

// A window whose layered style goes away just before it presents, so the present fails.
class LosesLayeredStyle : public Probe<CxCoreUi> {
 public:
  // Called while a paint is under way. Returning false leaves the drawing and the present to the
  // window, which then meets a handle without the layered style.
  bool OverridePaint(const CxPresentFrame&) override {
    if (drop) {
      const LONG ex = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
      SetWindowLongW(m_hWnd, GWL_EXSTYLE, ex & ~static_cast<LONG>(WS_EX_LAYERED));
    }
    return false;
  }
  // Stays off until the first layered paint is through, so the failure hits a window that was
  // presenting normally.
  bool drop = false;
};

TEST_F(CoreUiTest, FailedLayeredPresentFallsBackToOpaquePainting) {
  LosesLayeredStyle layered;
  layered.SetLayered(true);
  ASSERT_NE(layered.Create(nullptr, RECT{100, 100, 220, 180}, L"t", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  ASSERT_TRUE(PumpUntil([&] { return layered.Count(WM_CXPAINT) > 0; }));
  layered.drop = true;
  layered.PaintNow();
  PumpFor(100ms);
  // The core has to give up layering by itself, since nobody called SetLayered(false). Otherwise
  // it would go on presenting frames that cannot be shown, and the WM_PAINT awaited below would
  // not come.
  EXPECT_FALSE(layered.GetWndCore()->IsLayered());
  EXPECT_EQ(GetWindowLongW(layered.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  layered.log.clear();
  InvalidateRect(layered.m_hWnd, nullptr, FALSE);
  EXPECT_TRUE(PumpUntil([&] { return layered.Count(WM_PAINT) > 0; }));
  DestroyWindow(layered.m_hWnd);
}

TEST_F(CoreUiTest, PostedTasksAndPositionsRunOnceAndForgedOnesNever) {
  ASSERT_NE(CreatePopup(100, 100, 120, 80), nullptr);
  int runs = 0;
  ASSERT_TRUE(PostWindowTask(window.m_hWnd, [&] { ++runs; }));
  CxWindowPosRecord record;
  record.x = 150;
  record.y = 160;
  // SWP_NOSIZE makes the unset size in the record irrelevant: the window moves to (150, 160) and
  // stays 120 x 80.
  record.flags = SWP_NOSIZE | SWP_NOZORDER;
  ASSERT_TRUE(PostWindowPos(window.m_hWnd, record));
  ASSERT_TRUE(PumpUntil([&] { return runs == 1; }));
  PumpFor(50ms);
  RECT rect{};
  GetWindowRect(window.m_hWnd, &rect);
  EXPECT_EQ(rect.left, 150);
  // A pointer no post of ours made is never called or read.
  std::function<void()> forged = [&] { runs = 100; };
  EXPECT_EQ(SendMessageW(window.m_hWnd, WM_CXRUNTASK, reinterpret_cast<WPARAM>(&forged), 0), 0);
  CxWindowPosRecord fake{nullptr, 0, 0, 1, 1, 0};
  EXPECT_EQ(SendMessageW(window.m_hWnd, WM_CXSETWINDOWPOS, reinterpret_cast<WPARAM>(&fake), 0), 0);
  EXPECT_EQ(runs, 1);
}

}  // namespace

namespace {

// A control that records keys; its parent is a plain container control.
TEST_F(CoreUiTest, KeysGoToTheTopParentOfTheFocusControlWhenItIsVisible) {
  Swatch& container = MakeSwatch(Gdiplus::Color(0), Gdiplus::Color(0));
  Swatch& child = MakeSwatch(Gdiplus::Color(0), Gdiplus::Color(0));
  child.SetParent(&container);
  child.SetFocusable(true);
  window.AddControl(&container, false);
  ASSERT_NE(CreatePopup(100, 100, 200, 100), nullptr);
  // Only the container was added to the window, so the child is tied to it by hand. This comes
  // after CreatePopup because it needs the window handle.
  child.SetOwnerWindow(window.m_hWnd, window.GetWndCore());
  CxWndCore::SetFocusControl(&child);
  SendMessageW(window.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(std::count(container.messages.begin(), container.messages.end(), WM_KEYDOWN), 1);
  container.SetVisible(false);
  SendMessageW(window.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
  // The count stays at 1: the second key is not delivered, because the top parent is now hidden.
  EXPECT_EQ(std::count(container.messages.begin(), container.messages.end(), WM_KEYDOWN), 1);
  // The focus control is shared by all windows, so it is cleared before the swatch goes. Unlinking
  // the parent keeps the child from pointing at a container that may be destroyed before it.
  CxWndCore::ClearFocusIf(&child);
  child.SetParent(nullptr);
}

TEST_F(CoreUiTest, WheelReachesTheHoveredControl) {
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  Swatch& swatch = AddBlueGreenSwatch(20, 20, 120, 80);
  ASSERT_NE(CreatePopup(200, 200, 200, 100), nullptr);
  window.LayoutControls();
  PumpFor(200ms);
  const POINT at = OnScreen(window.m_hWnd, 60, 50);
  test_input::MoveTo(at.x - 50, at.y);
  test_input::MoveTo(at.x, at.y);
  // The wheel goes to the hovered control, so the hover has to be in place before the wheel turns.
  ASSERT_TRUE(PumpUntil([&] { return window.GetWndCore()->GetHover() == &swatch; }));
  test_input::Wheel(-1);
  EXPECT_TRUE(PumpUntil([&] {
    return std::count(swatch.messages.begin(), swatch.messages.end(), WM_MOUSEWHEEL) > 0;
  }));
  EXPECT_EQ(window.wheel_deltas.front(), -WHEEL_DELTA);
}

TEST_F(CoreUiTest, RealDragOnEmptySpaceMovesTheWindowAndDoubleClickMaximizes) {
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  WindowManager wm;
  if (!wm.running()) GTEST_SKIP() << "no window manager";
  // Here the drag has to run for real, unlike in the tests above, which only count the message
  // that starts it.
  window.keep_drags = false;
  window.SetResizable(true);
  ASSERT_NE(CreatePopup(300, 300, 200, 120), nullptr);
  PumpFor(500ms);
  RECT before{};
  GetWindowRect(window.m_hWnd, &before);
  const POINT from{before.left + 100, before.top + 60};
  ASSERT_TRUE(PumpUntil([&] { return WindowFromPoint(from) == window.m_hWnd; }));
  // Small moves until the window reports one, so the press below lands on a tracked pointer.
  for (int i = 0; i < 20 && window.Count(WM_MOUSEMOVE) == 0; ++i) {
    test_input::MoveTo(from.x - 5 + i % 2, from.y);
    test_input::MoveTo(from.x, from.y);
    PumpFor(100ms);
  }
  // Pointer arrival is the host layer's to test; without it there is no drag to look at.
  if (window.Count(WM_MOUSEMOVE) == 0) GTEST_SKIP() << "the pointer never reached the window";
  test_input::Press();
  // The press asks for the move; the window manager takes the pointer from there.
  ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NCLBUTTONDOWN) > 0; }));
  PumpFor(200ms);
  // Twelve steps of 10 and 7 pixels add up to 120 to the right and 84 down. The check asks for
  // only 100 to the right, which allows for motion lost before the window manager takes over.
  for (int step = 1; step <= 12; ++step) {
    test_input::MoveTo(from.x + step * 10, from.y + step * 7);
    PumpFor(20ms);
  }
  test_input::Release();
  EXPECT_TRUE(PumpUntil([&] {
    RECT now{};
    GetWindowRect(window.m_hWnd, &now);
    return now.left >= before.left + 100;
  }));
  RECT moved{};
  GetWindowRect(window.m_hWnd, &moved);
  // The same spot within the window at its new place. The double click lands one pixel further on,
  // so a motion comes before it.
  test_input::MoveTo(moved.left + 100, moved.top + 60);
  test_input::DoubleClick(moved.left + 101, moved.top + 61);
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(window.m_hWnd) != FALSE; }));
}

}  // namespace

namespace {

TEST_F(CoreUiTest, Direct3DLayeredWindowPresentsTheDevicesFrame) {
  Swatch& swatch = AddBlueGreenSwatch(10, 10, 60, 40);
  window.SetLayered(true);
  window.SetDirect3D(true);
  ASSERT_NE(CreatePopup(100, 100, 120, 80), nullptr);
  cairo_surface_t* frame = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    // Waits for the swatch to have painted as well, so that a frame made before the controls were
    // drawn is not the one examined.
    if (frame == nullptr && swatch.paints > 0) frame = GetLayeredWindowFrame(window.m_hWnd);
    return frame != nullptr;
  }));
  EXPECT_TRUE(window.GetWndCore()->IsDirect3D());
  EXPECT_EQ(SurfacePixel(frame, 30, 20), 0xFF0000FFu);
  cairo_surface_destroy(frame);
}

}  // namespace
