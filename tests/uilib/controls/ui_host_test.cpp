/*
 * Runs CxUiHost with real windows and a live message queue, and checks what it reports to its
 * notify window, how long posted items are kept, and what it paints. The fixture creates the owner
 * window and leaves the host to each test, so that options and controls can be set before Create
 * and take part in the first paint. Reports pass through the queue, so a test pumps until its
 * condition holds before it reads what the owner recorded. The painting tests read pixels back,
 * which ties their coordinates to the window rectangles given to Create.
 */
#include "uilib/windows/ui_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/windows/control_fixtures.h"
#include "tests/uilib/controls/list_fixtures.h"
#include "tests/uilib/windows/window_fixture.h"
#include "uilib/base/delay_delete.h"
#include "uilib/base/dpi.h"
#include "uilib/base/posted_items.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/windows/item_message.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/list_view.h"
#include "uilib/windows/wnd_messages.h"

using namespace std::chrono_literals;

namespace {

// The window hosts report to: records the notifications and the items it could take.
class NotifyWindow : public Probe<CxCoreUi> {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    // Relies on ITEMCLICK and MOUSEENTER being the lowest and highest numbers of the host's
    // notifications; one numbered outside this range would go unrecorded.
    if (msg >= WM_CXHOST_ITEMCLICK && msg <= WM_CXHOST_MOUSEENTER) {
      notes.push_back({msg, wParam, lParam});
      // In these two messages wParam names an item; a focus report, for one, carries a window
      // handle there and must not be taken as an item. A refused pointer is stored as null, so
      // each such message leaves exactly one entry in taken.
      if (msg == WM_CXHOST_ITEMCLICK || msg == WM_CXHOST_HOTITEM) {
        taken.push_back(ItemOfMessage(hwnd, wParam));
      }
    }
    // Recording does not consume the message: it still goes through the base class and its result
    // is returned.
    return Probe<CxCoreUi>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }
  struct Note {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Note> notes;
  std::vector<CxAncestor*> taken;
};

// Records the area the window let it draw into.
class ClipProbe : public RecordingControl {
 public:
  int Paint(CxGraphics* g, const CxRect&, const RECT&, CxSize* size) override {
    // Calls that pass a size, or that have no graphics, draw nothing and are not counted, so
    // paints rises only for real drawing passes.
    if (size != nullptr || g == nullptr) return 0;
    g->GetClipBounds(&clip);
    ++paints;
    return 0;
  }
  Gdiplus::Rect clip;
  int paints = 0;
};

class UiHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the scale before a window exists, so that the rectangles and pixel positions in the
    // tests hold on any display setting.
    SetScreenDpiForTesting(96);
    ASSERT_NE(owner.Create(nullptr, RECT{100, 100, 400, 300}, L"owner", WS_POPUP | WS_VISIBLE, 0),
              nullptr);
  }
  void TearDown() override {
    // A test may already have closed the host, which leaves its handle null. The host goes before
    // its owner, since Windows destroys owned windows along with the owner. The pump then lets
    // leftover messages run while the fixture's objects still exist.
    if (host.m_hWnd != nullptr) DestroyWindow(host.m_hWnd);
    if (owner.m_hWnd != nullptr) DestroyWindow(owner.m_hWnd);
    PumpFor(50ms);
  }
  void CreateHost() {
    // The host covers 100 by 80 pixels at screen position (120, 120); the paint test captures
    // exactly this area.
    ASSERT_NE(host.Create(owner.m_hWnd, RECT{120, 120, 220, 200}, L"host", WS_POPUP | WS_VISIBLE,
                          WS_EX_TOOLWINDOW),
              nullptr);
  }

  // Controls outlive the windows that hold them.
  Swatch& MakeSwatch(Gdiplus::Color normal, Gdiplus::Color hover) {
    // The vector holds pointers, so a reference handed out earlier stays valid when a later call
    // makes the vector grow.
    swatches_.push_back(std::make_unique<Swatch>(normal, hover));
    return *swatches_.back();
  }
  // Members are destroyed in reverse order of declaration: with the swatches and the probe ahead
  // of the host, the host is gone before the controls it points to.
  std::vector<std::unique_ptr<Swatch>> swatches_;
  ClipProbe probe;
  NotifyWindow owner;
  Probe<CxUiHost> host;
};

TEST_F(UiHostTest, TakesItsOwnerAsNotifyWindowAndForwardsAnItemClick) {
  CreateHost();
  // No notify window was set by hand; the owner passed to Create has become the target.
  EXPECT_EQ(host.GetNotifyWindow(), owner.m_hWnd);
  RecordingControl item;
  // PostItemMessage pins the item until a receiver takes it with ItemOfMessage. The host has to
  // take it here and post it on to the owner under the notification's own number.
  ASSERT_TRUE(PostItemMessage(host.m_hWnd, WM_CXLIST_CLICK, &item, 0));
  ASSERT_TRUE(PumpUntil([&] { return !owner.notes.empty(); }));
  EXPECT_EQ(owner.notes[0].msg, WM_CXHOST_ITEMCLICK);
  EXPECT_EQ(owner.notes[0].wParam, reinterpret_cast<WPARAM>(&item));
  // lParam names the sending host, so a window that owns several hosts can tell them apart.
  EXPECT_EQ(owner.notes[0].lParam, reinterpret_cast<LPARAM>(host.m_hWnd));
  EXPECT_EQ(owner.taken, (std::vector<CxAncestor*>{&item}));
  EXPECT_FALSE(IsPostedItemPinned(&item));
}

TEST_F(UiHostTest, ListItemClicksReachTheNotifyWindowAsItemsItCanTake) {
  CreateHost();
  ctrltest::CoreFixture fixture;
  CxListView list;
  CxListItem item;
  item.SetParent(&list);
  item.SetOwnerWindow(host.m_hWnd, &fixture.core);
  const CxRect rect(0, 0, 200, 40);
  // The item is in no laid-out list, so it gets its window, core and rectangle by hand. The point
  // (50, 20) used below lies inside this 200 by 40 rectangle.
  item.SetRect(&rect, false);
  int handled = 1;
  item.OnMessage(WM_MOUSEMOVE, 0, listtest::At(50, 20), &handled);
  item.OnMessage(WM_LBUTTONDOWN, MK_LBUTTON, listtest::At(50, 20), &handled);
  item.OnMessage(WM_LBUTTONUP, 0, listtest::At(50, 20), &handled);
  item.OnMessage(WM_RBUTTONUP, 0, listtest::At(50, 20), &handled);
  ASSERT_TRUE(PumpUntil([&] { return !owner.taken.empty(); }));
  // The first wait ends with the left click. The extra time lets the message of the right click
  // arrive too, so a single entry in taken proves that it was not forwarded.
  PumpFor(100ms);
  EXPECT_EQ(owner.notes[0].msg, WM_CXHOST_ITEMCLICK);
  EXPECT_EQ(owner.taken, (std::vector<CxAncestor*>{&item}));
  // The right click is not passed on, yet it must not keep the item pinned.
  EXPECT_FALSE(IsPostedItemPinned(&item));
}

TEST_F(UiHostTest, AForgedItemPointerIsNeverHandedOut) {
  CreateHost();
  int stack_value = 0;
  // A plain PostMessageW skips the registration that PostItemMessage does. The notification still
  // arrives, but taking its item yields null instead of the raw address.
  PostMessageW(host.m_hWnd, WM_CXLIST_CLICK, reinterpret_cast<WPARAM>(&stack_value), 0);
  ASSERT_TRUE(PumpUntil([&] { return !owner.notes.empty(); }));
  EXPECT_EQ(owner.taken, (std::vector<CxAncestor*>{nullptr}));
}

// A control that reports its deletion.
class Mortal : public RecordingControl {
 public:
  // The flag is written from the destructor, so it must outlive the control.
  explicit Mortal(bool* deleted) : deleted_(deleted) {}
  ~Mortal() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

TEST_F(UiHostTest, DeferredDeletionWaitsForTheQueuedMessageThatNamesAnItem) {
  CreateHost();
  bool deleted = false;
  auto* item = new Mortal(&deleted);
  // The pin has to exist before the deletion is requested, as it is what makes the pass below skip
  // the item.
  ASSERT_TRUE(PostItemMessage(owner.m_hWnd, WM_CXHOST_ITEMCLICK, item, 0));
  DelayDeleteControl(item);
  DelayDeleteProc(nullptr, 0, 0, 0);  // a deletion pass while the message is still queued
  EXPECT_FALSE(deleted);
  ASSERT_TRUE(PumpUntil([&] { return !owner.taken.empty(); }));
  EXPECT_EQ(owner.taken[0], item);  // taken while alive
  // Taking the item released its pin, so a later deletion pass run by the pump can free it.
  EXPECT_TRUE(PumpUntil([&] { return deleted; }));
}

TEST_F(UiHostTest, APinForADestroyedWindowNoLongerKeepsTheItem) {
  bool deleted = false;
  auto* item = new Mortal(&deleted);
  Probe<CxCoreUi> gone;
  ASSERT_NE(gone.Create(nullptr, RECT{0, 0, 10, 10}, L"gone", WS_POPUP, 0), nullptr);
  ASSERT_TRUE(PostItemMessage(gone.m_hWnd, WM_CXHOST_ITEMCLICK, item, 0));
  // Destroying the window discards its queued message, so nobody will ever take the item. Were the
  // pin still honoured, the deletion would wait for ever.
  DestroyWindow(gone.m_hWnd);
  DelayDeleteControl(item);
  EXPECT_TRUE(PumpUntil([&] { return deleted; }));
}

// The real pointer rests inside the window, so its own tracking reports no leave meanwhile.
void ParkPointerIn(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  // Two different points make sure that at least one call really moves the pointer, wherever it
  // was before.
  test_input::MoveTo(rect.left + 3, rect.top + 3);
  test_input::MoveTo(rect.left + 5, rect.top + 5);
  PumpFor(100ms);
}

// The host's enter and leave notifications, in order.
std::vector<UINT> EnterLeave(const std::vector<NotifyWindow::Note>& notes) {
  std::vector<UINT> got;
  for (const auto& note : notes) {
    if (note.msg == WM_CXHOST_MOUSEENTER || note.msg == WM_CXHOST_MOUSELEAVE) {
      got.push_back(note.msg);
    }
  }
  return got;
}

TEST_F(UiHostTest, FocusLossAndMouseNotificationsReachTheNotifyWindow) {
  CreateHost();
  ParkPointerIn(host.m_hWnd);
  // Parking the pointer has already produced an enter, which is dropped here; from now on the host
  // regards the mouse as inside.
  owner.notes.clear();
  SendMessageW(host.m_hWnd, WM_KILLFOCUS, 0, 0);
  SendMessageW(host.m_hWnd, WM_MOUSELEAVE, 0, 0);
  // Only a change of state is reported. The five mouse messages leave, move, move, leave, move
  // give leave, enter, nothing, leave, enter: four notifications, the second move being silent.
  SendMessageW(host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageW(host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  SendMessageW(host.m_hWnd, WM_MOUSELEAVE, 0, 0);
  SendMessageW(host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(PumpUntil([&] { return EnterLeave(owner.notes).size() >= 4; }));
  // The focus loss was sent first after the notes were cleared, so it must also be first to
  // arrive. Its wParam carries the host's handle.
  EXPECT_EQ(owner.notes[0].msg, WM_CXHOST_KILLFOCUS);
  EXPECT_EQ(owner.notes[0].wParam, reinterpret_cast<WPARAM>(host.m_hWnd));
  EXPECT_EQ(EnterLeave(owner.notes),
            (std::vector<UINT>{WM_CXHOST_MOUSELEAVE, WM_CXHOST_MOUSEENTER, WM_CXHOST_MOUSELEAVE,
                               WM_CXHOST_MOUSEENTER}));
  EXPECT_TRUE(IsWindow(host.m_hWnd));  // the host stays open
}

TEST_F(UiHostTest, CloseOnFocusLossClosesInsteadOfNotifying) {
  host.SetCloseOnKillFocus(true);
  CreateHost();
  SendMessageW(host.m_hWnd, WM_KILLFOCUS, 0, 0);
  // The handle turns null once the window is gone, which may happen after the send has returned,
  // hence the pump.
  EXPECT_TRUE(PumpUntil([&] { return host.m_hWnd == nullptr; }));
  EXPECT_TRUE(owner.notes.empty());
}

TEST_F(UiHostTest, PaintsItsColourControlsAndBorder) {
  host.SetBkColor(Gdiplus::Color(255, 255, 255, 255));
  // The hover colour differs from the normal one, so reading 0x008000 below also shows that the
  // swatch was painted in its normal state.
  Swatch& swatch = MakeSwatch(Gdiplus::Color(255, 0, 128, 0), Gdiplus::Color(255, 0, 255, 0));
  swatch.PlaceAt(20, 20, 60, 60);
  host.AddControl(&swatch, false);
  CreateHost();
  ASSERT_TRUE(PumpUntil([&] { return swatch.paints > 0; }));
  PumpFor(100ms);
  // The capture starts at the host's corner, so positions in it equal client positions: (40, 40)
  // is in the swatch, (80, 40) on the bare background and (0, 40) on the left border. The masks
  // drop the alpha byte.
  cairo_surface_t* shot = CaptureScreenArea(120, 120, 100, 80);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(SurfacePixel(shot, 40, 40) & 0xFFFFFF, 0x008000u);
  EXPECT_EQ(SurfacePixel(shot, 80, 40) & 0xFFFFFF, 0xFFFFFFu);
  const uint32_t edge = SurfacePixel(shot, 0, 40) & 0xFFFFFF;
  EXPECT_LT(edge & 0xFF, 0xC0u);  // the border, darker than the white fill
  SaveArtifactPng(shot, "ui_host_paint");
  cairo_surface_destroy(shot);
}

// Through the device or the target the host draws no background colour: only the controls and
// the border reach the frame.
TEST_F(UiHostTest, PaintsItsControlsThroughDirect3DOrDirect2D) {
  for (const bool direct3d : {true, false}) {
    SCOPED_TRACE(direct3d ? "Direct3D" : "Direct2D");
    Probe<CxUiHost> drawn;
    // Opaque red appears nowhere else in the window, so a background fill would show up as
    // 0xFF0000 at (80, 40).
    drawn.SetBkColor(Gdiplus::Color(255, 255, 0, 0));
    if (direct3d) {
      drawn.SetDirect3D(true);
    } else {
      drawn.GetWndCore()->SetDirect2DFlag(true);
    }
    Swatch& swatch = MakeSwatch(Gdiplus::Color(255, 0, 128, 0), Gdiplus::Color(255, 0, 128, 0));
    swatch.PlaceAt(20, 20, 60, 60);
    drawn.AddControl(&swatch, false);
    ASSERT_NE(drawn.Create(owner.m_hWnd, RECT{500, 300, 600, 380}, L"drawn", WS_POPUP | WS_VISIBLE,
                           WS_EX_TOOLWINDOW),
              nullptr);
    ASSERT_TRUE(PumpUntil([&] { return swatch.paints > 0; }));
    PumpFor(100ms);
    cairo_surface_t* shot = nullptr;
    if (direct3d) {
      IDirect3DDevice9* device = drawn.GetD3D9Device()->GetDevice();
      ASSERT_NE(device, nullptr);
      // The surface belongs to the device. Taking a reference lets the common
      // cairo_surface_destroy below balance both branches.
      shot = cairo_surface_reference(device->front_buffer_surface());
    } else {
      shot = CaptureScreenArea(500, 300, 100, 80);
    }
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(SurfacePixel(shot, 40, 40) & 0xFFFFFF, 0x008000u);
    EXPECT_NE(SurfacePixel(shot, 80, 40) & 0xFFFFFF, 0xFF0000u);
    cairo_surface_destroy(shot);
    DestroyWindow(drawn.m_hWnd);
    PumpFor(50ms);
  }
}

TEST_F(UiHostTest, ARepaintOfPartOfTheWindowDrawsOnlyThatPart) {
  // What lies outside the update region is still on the screen: a control filling the window
  // is asked to draw only the invalidated part (an edit's changed line, not the whole edit).
  const CxRect everywhere(0, 0, 100, 80, true);
  probe.SetPos(&everywhere, false);
  host.AddControl(&probe, false);
  CreateHost();
  ASSERT_TRUE(PumpUntil([&] { return probe.paints > 0; }));
  PumpFor(100ms);
  // Counted only after the first paints have settled; a late one would break the exact comparison
  // below.
  const int before = probe.paints;
  const RECT part{10, 20, 40, 30};
  InvalidateRect(host.m_hWnd, &part, FALSE);
  // UpdateWindow delivers WM_PAINT before it returns, so exactly one more paint is expected
  // without pumping.
  UpdateWindow(host.m_hWnd);
  ASSERT_EQ(probe.paints, before + 1);
  EXPECT_EQ(probe.clip.X, 10);
  EXPECT_EQ(probe.clip.Y, 20);
  // The clip is given as a size, the update rectangle as edges: 40 - 10 = 30 wide and 30 - 20 = 10
  // high.
  EXPECT_EQ(probe.clip.Width, 30);
  EXPECT_EQ(probe.clip.Height, 10);
}

TEST_F(UiHostTest, LayeredHostHiddenAndShownAgainShowsItsControlsAndTakesClicks) {
  // Showing again is tried both with and without activation.
  for (const int command : {SW_SHOW, SW_SHOWNOACTIVATE}) {
    SCOPED_TRACE(command);
    Probe<CxUiHost> layered;
    layered.SetLayered(true);
    Swatch& swatch = MakeSwatch(Gdiplus::Color(255, 0, 128, 0), Gdiplus::Color(255, 0, 128, 0));
    swatch.PlaceAt(0, 0, 100, 80);
    layered.AddControl(&swatch, false);
    ASSERT_NE(layered.Create(nullptr, RECT{600, 300, 700, 380}, L"layered", WS_POPUP | WS_VISIBLE,
                             WS_EX_TOOLWINDOW),
              nullptr);
    const auto shown = [] {
      cairo_surface_t* shot = CaptureScreenArea(600, 300, 100, 80);
      // The frame's alpha (254) lets a trace of the desktop through.
      const uint32_t pixel = shot != nullptr ? SurfacePixel(shot, 50, 40) : 0;
      // Limits instead of an exact match: the swatch's green of 128 passes the 100 mark, while red
      // and blue may rise a little above 0 through the blending. A failed capture leaves the pixel
      // 0 and counts as not shown.
      const bool green =
          ((pixel >> 8) & 0xFF) > 100 && ((pixel >> 16) & 0xFF) < 30 && (pixel & 0xFF) < 30;
      if (shot != nullptr) cairo_surface_destroy(shot);
      return green;
    };
    ASSERT_TRUE(PumpUntil(shown));
    ShowWindow(layered.m_hWnd, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return !shown(); }));
    ShowWindow(layered.m_hWnd, command);
    EXPECT_TRUE(PumpUntil(shown));
    // Drops earlier messages, so that a button release found below comes from this click.
    swatch.messages.clear();
    // Screen point (650, 340) is the middle of the window. The click is real input, so it reaches
    // the swatch only if the window is hit at that point.
    ASSERT_TRUE(test_input::Click(650, 340));
    EXPECT_TRUE(PumpUntil([&] {
      return std::find(swatch.messages.begin(), swatch.messages.end(), WM_LBUTTONUP) !=
             swatch.messages.end();
    }));
    DestroyWindow(layered.m_hWnd);
    PumpFor(100ms);
  }
}

}  // namespace
