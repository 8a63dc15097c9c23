/*
 * Runs the list control in a real window and drives it with injected pointer, wheel and key
 * events. The fixture opens a 298 x 423 popup holding 200 rows of 40 pixels, 8000 in all, so 7577
 * pixels can be scrolled. Input travels through the display and comes back as window messages, so
 * tests act, pump the loop until a condition holds or time runs out, and then compare. Two tests
 * check the pixels that reach the screen, and the last draws rows in several states for a
 * screenshot.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/host_surface.h"
#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/base/global_timer.h"
#include "uilib/controls/button.h"
#include "uilib/windows/core_ui.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/list_view.h"
#include "uilib/windows/wnd_messages.h"

// After the library's headers: Xlib's macros would rename their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace std::chrono_literals;

namespace {

constexpr int kItems = 200;
constexpr int kRowHeight = 40;

// A window that logs the list messages its items and list post to it.
class ListWindow : public CxCoreUi {
 public:
  // wParam is the clicked row's address. It is stored before the base class handles the message
  // and may outlive the row, so compare it, but do not follow it once the list is gone.
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    if (msg == WM_CXLIST_CLICK) clicked.push_back(reinterpret_cast<CxAncestor*>(wParam));
    return CxCoreUi::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }
  std::vector<CxAncestor*> clicked;
};

// The device list as the main window has it: rows of text, a vertical bar when needed.
CxListView* MakeDeviceList() {
  // The caller must pass the returned list to AddControl(); the tests do not delete it themselves.
  auto* list = new CxListView();
  list->SetName(L"devices");
  list->SetAlign(kAlignStretchRight | kAlignStretchBottom);
  list->SetScrollFlags(kListScrollVertical);
  list->SetScrollBarWidth(12);
  list->SetScrollBarImages(0, 137, L"PNG", -1, L"", -1, L"", -1, L"");
  list->SetScrollBarImages(3, 138, L"PNG", 138, L"PNG", 138, L"PNG", -1, L"");
  list->SetScrollBarPartAlpha(3, 0.5f, 1.0f, 1.0f, 1.0f);
  list->SetBkColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  for (int i = 0; i < kItems; ++i) {
    auto* item = new CxListItem();
    item->SetName(std::to_wstring(i));
    item->SetText(L"接收端 " + std::to_wstring(i), false);
    item->SetTextRect(CxRect(16, 0, 8, 0), true);
    item->SetFixedHeight(kRowHeight);
    item->SetBkColors(i % 2 == 0 ? 0xFFFFFFFF : 0xFFF4F6F8, 0xFFDCE8F8, 0xFFB8D0F0, 0xFFEEEEEE);
    item->SetSelectedBkColor(0xFF3875D7);
    item->SetTextColors(StStateColors{0xFF202020, 0xFF202020, 0xFF202020, 0xFFA0A0A0, true});
    list->InsertItem(item, -1);
  }
  return list;
}

class ListWindowTest : public ::testing::Test {
 protected:
  // At 96 dpi the pixel sizes in the tests hold unscaled. A skip leaves window_ null, and
  // TearDown() relies on that.
  void SetUp() override {
    SetScreenDpiForTesting(96);
    if (!test_input::Available()) GTEST_SKIP() << "no XTest";
    window_ = new ListWindow();
    list_ = MakeDeviceList();
    window_->AddControl(list_, true);
    // The library's top-level windows present their controls as layered frames.
    window_->SetLayered(true);
    ASSERT_NE(window_->Create(nullptr, RECT{200, 150, 498, 573}, L"list", WS_POPUP | WS_VISIBLE, 0),
              nullptr);
    // The bar shows only once the rows have been laid out, so layout and paint are pumped through
    // before it is checked.
    window_->LayoutControls();
    window_->RequestPaint();
    PumpFor(300ms);
    ASSERT_TRUE(list_->GetVScroll()->GetVisible());
  }
  // Some tests destroy the window themselves, hence the IsWindow() check. Pumping comes before the
  // delete so that work left by the destruction still finds the window object.
  void TearDown() override {
    if (window_ != nullptr && IsWindow(window_->m_hWnd)) DestroyWindow(window_->m_hWnd);
    PumpFor(150ms);
    delete window_;
  }
  // Screen point of a client point of the window.
  POINT Screen(int x, int y) {
    // A popup without a frame has its client area at the window's corner, so client (100, 200)
    // becomes (300, 350) here.
    POINT point{x, y};
    ClientToScreen(window_->m_hWnd, &point);
    return point;
  }
  POINT ScreenCentreOf(CxAncestor* control) {
    const CxRect& r = *control->GetRect();
    return Screen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  int Pos() { return list_->GetVScroll()->GetScrollPos(); }
  // False if the bar still moves after 5 seconds, so callers assert it before reading a position.
  bool SettleScroll() {
    return PumpUntil([this] { return list_->GetVScroll()->IsIdle(); }, 5s);
  }
  void Shot(const std::string& name) {
    PumpFor(100ms);
    EXPECT_FALSE(SaveWindowArtifact(window_->m_hWnd, name).empty());
  }

  ListWindow* window_ = nullptr;
  CxListView* list_ = nullptr;
};

// Reads one screen pixel over and over on a connection of its own, as a person watching would,
// and keeps the greenest colour it saw (green minus red).
class GreenWatch {
 public:
  explicit GreenWatch(POINT at)
      : thread_([this, at] {
          // The connection is not shared with the UI thread. If it cannot be opened the thread
          // ends and greenest_ stays at -255, which fails the caller's threshold.
          Display* display = XOpenDisplay(nullptr);
          if (display == nullptr) return;
          while (!stop_) {
            if (XImage* image = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1,
                                          AllPlanes, ZPixmap)) {
              // Takes green from bits 8 to 15 and red from bits 16 to 23. White gives a difference
              // of 0 and pure green 255, so brightness alone does not count.
              const unsigned long pixel = XGetPixel(image, 0, 0);
              const int green = static_cast<int>((pixel >> 8) & 0xFF);
              const int red = static_cast<int>((pixel >> 16) & 0xFF);
              if (green - red > greenest_) greenest_ = green - red;
              XDestroyImage(image);
            }
            std::this_thread::sleep_for(1ms);
          }
          XCloseDisplay(display);
        }) {}
  // Joining first makes the result final. Call it exactly once: a second join throws, and a
  // std::thread destroyed while still joinable terminates the program.
  int Stop() {
    stop_ = true;
    thread_.join();
    return greenest_;
  }

 private:
  // Both atomics must stay declared ahead of thread_: members are initialised in this order and
  // the thread uses them as soon as it starts.
  std::atomic<bool> stop_{false};
  std::atomic<int> greenest_{-255};
  std::thread thread_;
};

TEST_F(ListWindowTest, AFlashDrawnWithoutTurningTheLoopReachesTheScreen) {
  // As the device list flashes an item: each step repaints the window at once and sleeps, the
  // loop never runs in between; every step must be on the screen all the same.
  CxAncestor* item = list_->GetItem(0);
  const POINT centre = ScreenCentreOf(item);
  GreenWatch watch(POINT{centre.x + 40, centre.y});
  for (int i = 0; i <= 40; ++i) {
    // Rises and falls in steps of 5: i = 10 gives 50, i = 20 the peak of 100, i = 40 gives 0. The
    // check at the end needs more than 60, which steps 13 to 27 reach.
    const uint32_t alpha = static_cast<uint32_t>((i < 20 ? i : 40 - i) * 100 / 20);
    const uint32_t colour = alpha << 24 | 0x0000FF00u;
    item->SetBkColors(colour, colour, colour, colour);
    // UpdateWindow() paints before it returns; invalidating alone would leave the paint to the
    // loop, which does not run here.
    InvalidateRect(window_->m_hWnd, nullptr, FALSE);
    UpdateWindow(window_->m_hWnd);
    std::this_thread::sleep_for(5ms);
  }
  // Alpha 100 of 255 green over white shows about (155, 255, 155).
  EXPECT_GT(watch.Stop(), 60);
}

// Count of pixels in which two frames of the same size differ.
int DifferingPixels(cairo_surface_t* a, cairo_surface_t* b) {
  const int w = cairo_image_surface_get_width(a);
  const int h = cairo_image_surface_get_height(a);
  // Different sizes give -1, so a comparison with 0 fails instead of reading past the smaller
  // frame.
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return -1;
  int differing = 0;
  for (int y = 0; y < h; ++y) {
    // Rows are found by the stride in bytes, which may be more than four times the width.
    const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                       y * cairo_image_surface_get_stride(a));
    const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                       y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < w; ++x) differing += ra[x] != rb[x] ? 1 : 0;
  }
  return differing;
}

TEST_F(ListWindowTest, AListScrolledStepByStepShowsWhatAFreshPaintShowsThere) {
  // No row of either window may be hot.
  ASSERT_TRUE(test_input::MoveTo(1800, 1000));
  PumpFor(200ms);
  // Each step painted at once, as a smooth scroll paints them; a selected row scrolls along.
  list_->SelectItem(list_->GetItem(9));
  // Goes down and up, mostly by less than the page of 423 and once by more: 260 to 1001 is 741,
  // where no row stays in view.
  for (int pos : {0, 13, 57, 130, 371, 402, 260, 1001, 985, 1190}) {
    list_->GetVScroll()->SetPosition(pos, true, true, false);
    UpdateWindow(window_->m_hWnd);
  }
  const int end = Pos();
  ASSERT_EQ(end, 1190);
  cairo_surface_t* scrolled = GetLayeredWindowFrame(window_->m_hWnd);
  ASSERT_NE(scrolled, nullptr);
  cairo_surface_t* scrolledScreen = CaptureScreenArea(200, 150, 298, 423);

  auto* fresh = new ListWindow();
  CxListView* list = MakeDeviceList();
  fresh->AddControl(list, true);
  fresh->SetLayered(true);
  ASSERT_NE(fresh->Create(nullptr, RECT{600, 150, 898, 573}, L"fresh", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  fresh->LayoutControls();
  list->SelectItem(list->GetItem(9));
  // Set after the selection, which may scroll by itself, so both windows end at 1190 with row 9
  // selected.
  list->GetVScroll()->SetPosition(end, true, true, false);
  fresh->RequestPaint();
  PumpFor(300ms);
  ASSERT_EQ(list->GetVScroll()->GetScrollPos(), end);
  cairo_surface_t* painted = GetLayeredWindowFrame(fresh->m_hWnd);
  ASSERT_NE(painted, nullptr);
  cairo_surface_t* paintedScreen = CaptureScreenArea(600, 150, 298, 423);
  // The frames are what each window drew, the captures what the display shows; both pairs have to
  // match pixel for pixel.
  EXPECT_EQ(DifferingPixels(scrolled, painted), 0);
  EXPECT_EQ(DifferingPixels(scrolledScreen, paintedScreen), 0);
  cairo_surface_destroy(scrolled);
  cairo_surface_destroy(scrolledScreen);
  cairo_surface_destroy(painted);
  cairo_surface_destroy(paintedScreen);
  DestroyWindow(fresh->m_hWnd);
  PumpFor(150ms);
  delete fresh;
}

TEST_F(ListWindowTest, HoverAndClickSelectAnItemAndTheOwnerHearsTheClick) {
  CxAncestor* item = list_->GetItem(2);
  const POINT centre = ScreenCentreOf(item);
  test_input::MoveTo(centre.x - 30, centre.y);
  test_input::MoveTo(centre.x, centre.y);
  ASSERT_TRUE(PumpUntil([&] { return list_->GetHotItem() == item; }));
  EXPECT_EQ(item->GetState(), kStateHover);
  Shot("list_hover");
  test_input::Click(centre.x, centre.y);
  ASSERT_TRUE(PumpUntil([&] { return !window_->clicked.empty(); }));
  EXPECT_EQ(window_->clicked.front(), item);
  EXPECT_EQ(list_->GetSelectedItem(), item);
  EXPECT_TRUE(item->IsSelected());
  Shot("list_selected");
  // 600 to the right is outside the 298 pixel wide window, so the row has to lose its hover.
  test_input::MoveTo(centre.x + 600, centre.y);
  EXPECT_TRUE(PumpUntil([&] { return item->GetState() == kStateNormal; }));
}

TEST_F(ListWindowTest, WheelScrollsSmoothlyAndKeysMoveTheSelectionIntoView) {
  const POINT inside = Screen(100, 200);
  test_input::MoveTo(inside.x - 20, inside.y);
  test_input::MoveTo(inside.x, inside.y);
  ASSERT_TRUE(PumpUntil([this] { return list_->GetHotItem() != nullptr; }));
  test_input::Wheel(-1);
  // Movement must have begun before SettleScroll(), since a bar that has not started yet is idle
  // too.
  ASSERT_TRUE(PumpUntil([this] { return Pos() > 0; }));
  ASSERT_TRUE(SettleScroll());
  const int oneNotch = Pos();
  // 7577 scrollable pixels / 15 is more than half the 423-pixel page: a notch is half a page.
  EXPECT_EQ(oneNotch, 423 / 2);
  test_input::Wheel(-4);
  EXPECT_TRUE(PumpUntil([&] { return Pos() >= 5 * oneNotch && list_->GetVScroll()->IsIdle(); }));
  Shot("list_wheel");
  // From 1055, two notches of 211 lead back to 633.
  test_input::Wheel(2);
  EXPECT_TRUE(PumpUntil([&] { return Pos() == 3 * oneNotch && list_->GetVScroll()->IsIdle(); }));

  // Select the last row in view, then step below it with the keyboard.
  const int first = list_->GetFirstVisible();
  // At 633 the first row in view is 15, so this is row 24 at 960 .. 1000, above the page's end at
  // 1056. Three presses reach row 27, which ends at 1120 and needs a position of at least 697.
  CxAncestor* last = list_->GetItem(first + 9);
  const POINT lastCentre = ScreenCentreOf(last);
  test_input::Click(lastCentre.x, lastCentre.y);
  ASSERT_TRUE(PumpUntil([&] { return list_->GetSelectedItem() == last; }));
  ASSERT_TRUE(SettleScroll());
  const int before = Pos();
  for (int i = 0; i < 3; ++i) test_input::Key("Down");
  ASSERT_TRUE(PumpUntil([&] { return list_->GetSelectedItem() == list_->GetItem(first + 12); }));
  ASSERT_TRUE(SettleScroll());
  EXPECT_GT(Pos(), before) << "the selection was scrolled into view";
  const CxRect& selected = *list_->GetSelectedItem()->GetRect();
  EXPECT_LE(selected.bottom, list_->GetRect()->bottom);
  test_input::Key("Up");
  EXPECT_TRUE(PumpUntil([&] { return list_->GetSelectedItem() == list_->GetItem(first + 11); }));
  EXPECT_FALSE(last->IsFocused()) << "the clicked row no longer looks selected";
  Shot("list_keys");
}

TEST_F(ListWindowTest, DraggingTheThumbScrollsTheListAndReleasesTheBar) {
  CxScroll* bar = list_->GetVScroll();
  // Copied, since the part's own rect moves during the drag.
  const CxRect thumb = *bar->GetPart(1)->GetRect();
  ASSERT_GT(thumb.Height(), 0);
  const POINT from = Screen((thumb.left + thumb.right) / 2, thumb.top + 5);
  test_input::MoveTo(from.x, from.y - 10);
  test_input::MoveTo(from.x, from.y);
  PumpFor(100ms);
  test_input::Press();
  ASSERT_TRUE(PumpUntil([&] { return bar->GetMode() == CxScroll::kModeThumb; }));
  for (int step = 1; step <= 10; ++step) {
    test_input::MoveTo(from.x, from.y + step * 15);
    PumpFor(20ms);
  }
  EXPECT_TRUE(PumpUntil([&] { return Pos() > 0; }));
  // Drag outside the window and release there: the capture brings the release back.
  test_input::MoveTo(from.x + 300, from.y + 150);
  PumpFor(50ms);
  Shot("list_thumb_drag");
  test_input::Release();
  ASSERT_TRUE(PumpUntil([&] { return bar->GetMode() == CxScroll::kModeIdle; }));
  EXPECT_FALSE(CxWndCore::IsCaptured(bar));
  StScrollInfo info;
  bar->GetInfo(&info);
  // 150 pixels of thumb travel over a track of 423 - thumb: well into the list.
  EXPECT_GT(info.pos, 150 * (info.max - info.page) / info.track);
  const int held = Pos();
  test_input::MoveTo(from.x - 100, from.y);
  PumpFor(100ms);
  EXPECT_EQ(Pos(), held) << "a released bar no longer follows the pointer";
}

TEST_F(ListWindowTest, AListDestroyedDuringItsScrollAnimationStopsIt) {
  const POINT inside = Screen(100, 200);
  test_input::MoveTo(inside.x - 20, inside.y);
  test_input::MoveTo(inside.x, inside.y);
  ASSERT_TRUE(PumpUntil([this] { return list_->GetHotItem() != nullptr; }));
  // Both a slide and a scroll are under way when the window goes.
  list_->SlideItem(list_->GetItem(1), 1, 6, 30);
  test_input::Wheel(-1);
  ASSERT_TRUE(PumpUntil([this] { return Pos() > 0; }));
  // Read while the bar exists; after DestroyWindow() the key is what is left to ask about its
  // timer.
  const int key = list_->GetVScroll()->GetAnimationKey();
  ASSERT_NE(key, 0) << "still animating";
  DestroyWindow(window_->m_hWnd);
  PumpFor(200ms);
  EXPECT_TRUE(IsGlobalTimerFree(key, 0));
}

TEST_F(ListWindowTest, AListDestroyedInsideAnItemsClickHandlerTouchesNothingFreed) {
  // Modal delivery: the click signal runs inside the release's handling.
  window_->GetWndCore()->SetModalFlag(true);
  CxAncestor* item = list_->GetItem(1);
  bool ran = false;
  HWND hwnd = window_->m_hWnd;
  // The handler holds a plain handle and no control, because the list it runs in is on its way out
  // when DestroyWindow() returns.
  item->ConnectClick([&ran, hwnd] {
    ran = true;
    DestroyWindow(hwnd);
  });
  const POINT centre = ScreenCentreOf(item);
  test_input::MoveTo(centre.x, centre.y - 5);
  test_input::Click(centre.x, centre.y);
  ASSERT_TRUE(PumpUntil([&] { return ran; }));
  PumpFor(200ms);  // the deferred deletion of the list and its items runs
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace

namespace {

// Sets the states by hand instead of moving a pointer, so it needs no XTest and can show several
// at once: row 1 hovered, 2 pressed, 3 disabled, 4 selected, 5 with an icon.
TEST(ListStatesScreenshotTest, RowsInEveryStateWithAnIconChildAndTheBar) {
  SetScreenDpiForTesting(96);
  ListWindow window;
  auto* list = MakeDeviceList();
  window.AddControl(list, true);
  window.SetLayered(true);
  ASSERT_NE(window.Create(nullptr, RECT{600, 150, 898, 573}, L"states", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  window.LayoutControls();
  CxAncestor* hover = list->GetItem(1);
  hover->SetHover(true);
  const int pressed = kStatePressed;
  list->GetItem(2)->SetState(&pressed);
  list->GetItem(3)->SetEnable(false);
  list->SelectItem(list->GetItem(4));
  auto* row = static_cast<CxListItem*>(list->GetItem(5));
  auto* icon = new CxButton();  // the row owns it
  icon->SetIcons(kIconBeforeText, 145, L"PNG", 145, L"PNG", 145, L"PNG", 148, L"PNG");
  // 24 x 24, with 8 pixels above and 8 below to centre it in the 40 pixel row.
  const CxRect iconPos(250, 8, 274, 32);
  icon->SetPos(&iconPos, false);
  row->AddChild(icon, true);
  window.RequestPaint();
  PumpFor(300ms);
  EXPECT_FALSE(SaveWindowArtifact(window.m_hWnd, "list_states").empty());
  EXPECT_NE(icon->GetRect()->Width(), 0) << "the child was laid out inside its row";
  // window lives on the stack, so its handle is destroyed and the loop pumped before it goes out
  // of scope.
  DestroyWindow(window.m_hWnd);
  PumpFor(100ms);
}

}  // namespace
