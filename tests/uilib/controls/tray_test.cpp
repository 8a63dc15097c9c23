#include "uilib/controls/tray.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/desktop_services.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/button.h"

namespace {

using namespace std::chrono_literals;

struct RecordingOwner : ITray {
  void OnTrayCommand(int command) override { commands.push_back(command); }
  std::vector<int> commands;
};

struct RecordingMenu : ITrayMenu {
  void TrackPopup(const CxRect& rect, HWND owner, int data) override {
    rects.push_back(rect);
    owners.push_back(owner);
    datas.push_back(data);
  }
  void Hide() override { ++hides; }
  std::vector<CxRect> rects;
  std::vector<HWND> owners;
  std::vector<int> datas;
  int hides = 0;
};

// trayer at the bottom left of the screen, so a menu opened above and right of the cursor stays
// on it.
class BottomTrayHost : public DesktopProcess {
 public:
  BottomTrayHost() {
    static const char* const argv[] = {
        "trayer", "--edge",       "bottom", "--align",  "left", "--widthtype",   "pixel", "--width",
        "120",    "--heighttype", "pixel",  "--height", "24",   "--SetDockType", "false", nullptr};
    Start(argv);
  }
};

// The icon's rect once the tray host has laid it out.
bool WaitForIcon(HWND hwnd, RECT* area) {
  if (!PumpUntil([&] { return IsNotifyIconEmbedded(hwnd, kTrayIconId); }, 15s)) return false;
  return PumpUntil([&] {
    return GetNotifyIconRect(hwnd, kTrayIconId, area) && area->right - area->left >= 8 &&
           area->bottom - area->top >= 8;
  });
}

class TrayTest : public ::testing::Test {
 protected:
  void TearDown() override { SetScreenDpiForTesting(96); }
  RecordingOwner owner;
  RecordingMenu menu;
};

TEST_F(TrayTest, NotificationsByIconIdAndMouseMessage) {
  struct Case {
    std::string name;
    WPARAM id;
    LPARAM mouse;
    bool withOwner;
    LRESULT result;
    std::vector<int> commands;
    size_t popups;
  };
  const std::vector<Case> cases = {
      {"left click", 108, WM_LBUTTONUP, true, 0, {257}, 0},
      {"left click before the owner is set", 108, WM_LBUTTONUP, false, 0, {}, 0},
      {"right click opens the menu", 108, WM_RBUTTONUP, true, 0, {}, 1},
      {"double click message itself does nothing", 108, WM_LBUTTONDBLCLK, true, 0, {}, 0},
      {"another icon", 109, WM_LBUTTONUP, true, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxTray tray;
    RecordingOwner fresh;
    RecordingMenu freshMenu;
    if (c.withOwner) tray.SetOwner(&fresh);
    tray.SetMenu(&freshMenu);
    bool handled = false;
    EXPECT_EQ(tray.OnTrayNotify(WM_CXTRAY, c.id, c.mouse, handled), c.result);
    EXPECT_TRUE(handled);
    EXPECT_EQ(fresh.commands, c.commands);
    EXPECT_EQ(freshMenu.rects.size(), c.popups);
    if (!freshMenu.datas.empty()) EXPECT_EQ(freshMenu.datas[0], 1);
  }
}

TEST_F(TrayTest, MenuOpensAboveAndRightOfTheCursorScaledByDpi) {
  struct Case {
    int dpi;
    CxRect expected;
  };
  for (const Case& c : {Case{96, CxRect(500, 728, 620, 0)}, Case{144, CxRect(500, 692, 680, 0)}}) {
    SCOPED_TRACE(c.dpi);
    SetScreenDpiForTesting(c.dpi);
    const CxRect rect = CxTray::MenuRectAt(POINT{500, 800});
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    EXPECT_FALSE(rect.IsScaled());
  }
}

TEST_F(TrayTest, MenuChoicesGoByControlId) {
  CxTray tray;
  tray.SetMenu(&menu);
  CxButton exit;
  exit.SetId(kTrayCommandExit);
  exit.SetName(L"ScreenShot");
  CxButton other;
  other.SetId(300);
  EXPECT_EQ(tray.OnMenuNotify(WM_CXHOST_ITEMCLICK, &exit), 1);
  EXPECT_TRUE(owner.commands.empty());  // no owner yet
  tray.SetOwner(&owner);
  EXPECT_EQ(tray.OnMenuNotify(WM_CXHOST_ITEMCLICK, nullptr), 0);
  EXPECT_EQ(tray.OnMenuNotify(WM_CXHOST_ITEMCLICK, &exit), 1);
  EXPECT_EQ(tray.OnMenuNotify(WM_CXHOST_ITEMCLICK, &other), 1);
  EXPECT_EQ(owner.commands, std::vector<int>{kTrayCommandExit});
  EXPECT_EQ(tray.OnMenuNotify(WM_CXHOST_KILLFOCUS, nullptr), 1);
  EXPECT_EQ(menu.hides, 1);
}

TEST_F(TrayTest, DeleteBeforeAddFails) {
  ASSERT_TRUE(test_input::Available());
  CxTray tray;
  tray.CreateWindowOnce();
  ASSERT_NE(tray.GetHwnd(), nullptr);
  EXPECT_FALSE(tray.DeleteIcon());
  EXPECT_TRUE(tray.AddIcon());
  EXPECT_FALSE(tray.AddIcon());
  EXPECT_TRUE(tray.DeleteIcon());
  EXPECT_FALSE(tray.DeleteIcon());
  DestroyWindow(tray.GetHwnd());
}

TEST_F(TrayTest, IconInATrayHostTakesClicks) {
  ASSERT_TRUE(test_input::Available());
  TrayHost host;
  ASSERT_TRUE(host.running()) << "no XEmbed tray host";
  CxTray tray;
  tray.SetMenu(&menu);
  tray.Create();
  tray.SetOwner(&owner);
  const HWND hwnd = tray.GetHwnd();
  ASSERT_NE(hwnd, nullptr);
  RECT area{};
  ASSERT_TRUE(WaitForIcon(hwnd, &area));
  PumpFor(300ms);
  SaveScreenArtifact(0, 0, 160, 40, "tray/icon-in-tray-host");
  const int x = (area.left + area.right) / 2;
  const int y = (area.top + area.bottom) / 2;

  ASSERT_TRUE(test_input::Click(x, y, 1));
  ASSERT_TRUE(PumpUntil([&] { return owner.commands.size() == 1; }));
  EXPECT_EQ(owner.commands[0], kTrayCommandOpenPanel);

  // A double click is two releases, so two commands.
  PumpFor(600ms);
  ASSERT_TRUE(test_input::DoubleClick(x, y, 1));
  ASSERT_TRUE(PumpUntil([&] { return owner.commands.size() == 3; }));
  EXPECT_EQ(owner.commands[2], kTrayCommandOpenPanel);

  ASSERT_TRUE(test_input::Click(x, y, 3));
  ASSERT_TRUE(PumpUntil([&] { return menu.rects.size() == 1; }));
  EXPECT_EQ(menu.rects[0].left, x);
  EXPECT_EQ(menu.rects[0].top, y - 72);
  EXPECT_EQ(menu.owners[0], hwnd);
  EXPECT_EQ(owner.commands.size(), 3u);

  EXPECT_TRUE(tray.DeleteIcon());
  EXPECT_FALSE(IsNotifyIconEmbedded(hwnd, kTrayIconId));
  DestroyWindow(hwnd);
  PumpFor(100ms);
}

TEST_F(TrayTest, MenuOpensAtTheIconAndItsChoicesReachTheOwner) {
  ASSERT_TRUE(test_input::Available());
  BottomTrayHost host;
  ASSERT_TRUE(host.running()) << "no XEmbed tray host";
  CxTray tray;
  tray.Create();
  tray.SetOwner(&owner);
  const HWND hwnd = tray.GetHwnd();
  RECT area{};
  ASSERT_TRUE(WaitForIcon(hwnd, &area));
  const int x = (area.left + area.right) / 2;
  const int y = (area.top + area.bottom) / 2;
  CxTrayMenu& trayMenu = tray.GetMenu();
  ASSERT_EQ(trayMenu.GetItemCount(), 2);
  EXPECT_EQ(trayMenu.GetItem(0)->GetText(), L"打开面板");
  EXPECT_EQ(trayMenu.GetItem(1)->GetName(), L"ScreenShot");

  // Choose each item in turn; commands go by control id.
  for (int index : {1, 0}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(test_input::MoveTo(x - 2, y));
    ASSERT_TRUE(test_input::Click(x, y, 3));
    ASSERT_TRUE(PumpUntil([&] { return trayMenu.IsOpen(); }));
    RECT menuRect{};
    GetWindowRect(trayMenu.m_hWnd, &menuRect);
    EXPECT_EQ(menuRect.left, x);
    EXPECT_EQ(menuRect.top, y - 72);
    EXPECT_EQ(menuRect.right - menuRect.left, 120);
    PumpFor(300ms);
    const CxRect item = *trayMenu.GetItem(index)->GetRect();
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(trayMenu.m_hWnd, &at);
    ASSERT_TRUE(test_input::MoveTo(at.x - 3, at.y));
    ASSERT_TRUE(test_input::MoveTo(at.x, at.y));
    PumpFor(300ms);
    SaveScreenArtifact(0, menuRect.top - 10, 200, 90,
                       "tray/menu-hover-item-" + std::to_string(index + 1));
    const size_t before = owner.commands.size();
    ASSERT_TRUE(test_input::Click(at.x, at.y, 1));
    ASSERT_TRUE(PumpUntil([&] { return owner.commands.size() == before + 1; }));
    EXPECT_EQ(owner.commands.back(), index == 0 ? kTrayCommandOpenPanel : kTrayCommandExit);
    EXPECT_TRUE(PumpUntil([&] { return !trayMenu.IsOpen(); }));
  }
  EXPECT_TRUE(tray.DeleteIcon());
  DestroyWindow(hwnd);
  PumpFor(100ms);
}

}  // namespace
