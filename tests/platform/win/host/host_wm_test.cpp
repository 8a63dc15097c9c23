// With a window manager (openbox): drags that move and resize, and the manager's own commands
// arriving as WM_SYSCOMMAND before they hold.

#include <memory>
#include <string>

#include "platform/win/host_window_record.h"
#include "tests/platform/win/host/host_fixture.h"
#include "tests/support/desktop_services.h"

namespace hosttest {
namespace {

using std::chrono::milliseconds;

class HostWindowManagerTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    manager_ = std::make_unique<WindowManager>();
    ASSERT_TRUE(manager_->running());
  }
  void TearDown() override {
    // A drag cut short by a failure must not leave the button down for the next test.
    test_input::Release();
    HostTest::TearDown();
    manager_.reset();
  }

  // A window with a caption strip (top 30 px) and a resize corner (bottom-right 12 px).
  HWND ShowZonedWindow(const std::string& title) {
    Answering() = [](HWND h, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NCHITTEST) return std::nullopt;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(h, &p);
      RECT client;
      GetClientRect(h, &client);
      if (p.x >= client.right - 12 && p.y >= client.bottom - 12) return HTBOTTOMRIGHT;
      if (p.y < 30) return HTCAPTION;
      return HTCLIENT;
    };
    const HWND hwnd = Keep(ShowWindowAt(300, 200, 240, 160));
    SetWindowTextW(hwnd, std::wstring(title.begin(), title.end()).c_str());  // ASCII titles
    // Input and requests reach the manager's handling only once it manages the window.
    EXPECT_TRUE(PumpUntil([&] { return WindowManagerLists(title); }));
    PumpFor(milliseconds(100));
    return hwnd;
  }

  // Presses at `from`, lets the window ask its manager, then moves and releases at `to`.
  void DragWithManager(HWND hwnd, POINT from, POINT to) {
    const size_t asked = Logged(WM_NCLBUTTONDOWN, hwnd).size();
    ASSERT_TRUE(test_input::MoveTo(from.x, from.y));
    ASSERT_TRUE(test_input::Press());
    ASSERT_TRUE(WaitForMessage(WM_NCLBUTTONDOWN, hwnd, asked + 1));
    PumpFor(milliseconds(200));
    for (int i = 1; i <= 6; ++i) {
      ASSERT_TRUE(
          test_input::MoveTo(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
      PumpFor(milliseconds(30));
    }
    ASSERT_TRUE(test_input::Release());
  }

  std::unique_ptr<WindowManager> manager_;
};

TEST_F(HostWindowManagerTest, CaptionDragMovesTheWindow) {
  const HWND hwnd = ShowZonedWindow("drag-move");
  RECT before;
  GetWindowRect(hwnd, &before);
  DragWithManager(hwnd, POINT{before.left + 60, before.top + 10},
                  POINT{before.left + 180, before.top + 90});
  ASSERT_TRUE(PumpUntil([&] {
    RECT now;
    GetWindowRect(hwnd, &now);
    return now.left - before.left >= 110 && now.top - before.top >= 70;
  })) << "the window did not follow the drag";
  RECT after;
  GetWindowRect(hwnd, &after);
  EXPECT_NEAR(after.left - before.left, 120, 4);
  EXPECT_NEAR(after.top - before.top, 80, 4);
  EXPECT_EQ(after.right - after.left, 240);
  EXPECT_FALSE(Logged(WM_MOVE, hwnd).empty());
  EXPECT_EQ(Sequence(hwnd, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
}

TEST_F(HostWindowManagerTest, CornerDragResizesTheWindow) {
  const HWND hwnd = ShowZonedWindow("drag-size");
  RECT before;
  GetWindowRect(hwnd, &before);
  DragWithManager(hwnd, POINT{before.right - 4, before.bottom - 4},
                  POINT{before.right + 56, before.bottom + 36});
  ASSERT_TRUE(PumpUntil([&] {
    RECT now;
    GetWindowRect(hwnd, &now);
    return now.right - now.left >= 290 && now.bottom - now.top >= 190;
  })) << "the window did not follow the resize";
  RECT after;
  GetWindowRect(hwnd, &after);
  EXPECT_NEAR(after.right - after.left, 300, 4);
  EXPECT_NEAR(after.bottom - after.top, 200, 4);
  const Recorded size = Logged(WM_SIZE, hwnd).back();
  EXPECT_EQ(LOWORD(size.lParam), after.right - after.left);
}

TEST_F(HostWindowManagerTest, ManagerCommandsComeAsSysCommandsFirst) {
  const HWND hwnd = ShowZonedWindow("wm-commands");
  bool keep_state = true;
  Answer zones = Answering();
  Answering() = [&](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    // A window that keeps its state answers the command itself.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE && keep_state) return 0;
    return zones(h, message, wParam, lParam);
  };
  const long add = 1;
  const long vert = InternAtomForTest("_NET_WM_STATE_MAXIMIZED_VERT");
  const long horz = InternAtomForTest("_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(AskWindowManager("wm-commands", "_NET_WM_STATE", add, vert, horz));
  const auto maximise_commands = [&] {
    size_t count = 0;
    for (const Recorded& r : Logged(WM_SYSCOMMAND, hwnd)) {
      if ((r.wParam & 0xFFF0) == SC_MAXIMIZE) ++count;
    }
    return count;
  };
  ASSERT_TRUE(PumpUntil([&] { return maximise_commands() == 1; }));
  // Kept: the manager is told so and takes its maximise back.
  GdkWindow* window = HostWindow::Local(hwnd)->gdk_window();
  ASSERT_TRUE(PumpUntil([&] {
    RECT r;
    GetWindowRect(hwnd, &r);
    return (gdk_window_get_state(window) & GDK_WINDOW_STATE_MAXIMIZED) == 0 &&
           r.right - r.left == 240;
  })) << "the manager's maximise did not go back";
  EXPECT_FALSE(IsZoomed(hwnd));

  // Handed on to default processing, the manager's next maximise holds; it is heard as a command
  // again.
  keep_state = false;
  ASSERT_TRUE(AskWindowManager("wm-commands", "_NET_WM_STATE", add, vert, horz));
  ASSERT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) != FALSE; }));
  EXPECT_EQ(maximise_commands(), 2u);
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<Recorded> sizes = Logged(WM_SIZE, hwnd);
    return !sizes.empty() && sizes.back().wParam == SIZE_MAXIMIZED;
  }));

  // The manager's close is SC_CLOSE, which default processing turns into WM_CLOSE and the end.
  ASSERT_TRUE(AskWindowManager("wm-commands", "_NET_CLOSE_WINDOW", 0, 0, 0));
  ASSERT_TRUE(WaitForMessage(WM_NCDESTROY, hwnd));
  EXPECT_EQ(Sequence(hwnd, {WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  bool close_command = false;
  for (const Recorded& rec : Logged(WM_SYSCOMMAND, hwnd)) {
    close_command = close_command || (rec.wParam & 0xFFF0) == SC_CLOSE;
  }
  EXPECT_TRUE(close_command);
}

// The dialog procedure of the test below: ends the dialog when told through the parameter.
INT_PTR EndOnTimer(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static std::function<void(HWND, UINT, WPARAM)>* on_message = nullptr;
  if (message == WM_INITDIALOG) {
    on_message = reinterpret_cast<std::function<void(HWND, UINT, WPARAM)>*>(lParam);
  }
  if (on_message != nullptr) (*on_message)(dialog, message, wParam);
  if (message == WM_NCDESTROY) on_message = nullptr;
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(HostWindowManagerTest, ClickOnTheDisabledOwnerActivatesItsModalDialog) {
  Answering() = nullptr;
  const HWND owner = Keep(ShowWindowAt(200, 200, 500, 400));
  SetWindowTextW(owner, L"modal-owner");
  int ticks = 0;
  HWND active_after_click = nullptr;
  size_t owner_presses = 0;
  std::function<void(HWND, UINT, WPARAM)> on_message = [&](HWND dialog, UINT message,
                                                           WPARAM wParam) {
    if (message == WM_INITDIALOG) SetTimer(dialog, 1, 100, nullptr);
    if (message != WM_TIMER || wParam != 1) return;
    ++ticks;
    if (ticks == 5) test_input::Click(660, 560);  // on the owner, away from the dialog
    if (ticks >= 8 && GetActiveWindow() == dialog) {
      active_after_click = GetActiveWindow();
      owner_presses = Logged(WM_LBUTTONDOWN, owner).size();
      EndDialog(dialog, IDOK);
    }
    if (ticks > 100) EndDialog(dialog, IDABORT);
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress), owner, &EndOnTimer,
                            reinterpret_cast<LPARAM>(&on_message)),
            IDOK);
  EXPECT_NE(active_after_click, nullptr);
  EXPECT_EQ(owner_presses, 0u);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == owner; }));
}

}  // namespace
}  // namespace hosttest
