/*
 * The tray icon is tested from its notification handler up to real clicks on an icon docked in a
 * tray host. A left release on the icon sends the open-panel command to the owner, a right release
 * opens the menu, and a chosen menu item comes back through OnMenuNotify and reaches the same
 * owner as a command. The first tests call these handlers directly; the later ones start a host
 * process, wait for the icon and click it through XTest. Where a test ends by destroying the tray
 * window, the menu is hidden and the icon deleted first if they are there.
 */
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
#include "uilib/controls/list_view.h"
#include "uilib/controls/menu_callback.h"
#include "uilib/controls/ui_menu.h"

namespace {

using namespace std::chrono_literals;

struct RecordingOwner : ITray {
  void OnTrayCommand(int command) override { commands.push_back(command); }
  std::vector<int> commands;
};

// The open menu window's rect on screen.
bool MenuWindowRect(CxTray& tray, RECT* rect) {
  CxUiMenu* window = tray.GetMenu().GetMenuWindow();
  // A closed menu has no window, so the null check must come first. On false, the rect may be left
  // unfilled.
  return window != nullptr && IsWindowVisible(window->m_hWnd) &&
         GetWindowRect(window->m_hWnd, rect);
}

// Null if no menu is open or the named control is not a list view; callers assert on it before
// use.
CxListView* MenuList(CxTray& tray) {
  CxUiMenu* window = tray.GetMenu().GetMenuWindow();
  if (window == nullptr) return nullptr;
  return dynamic_cast<CxListView*>(window->FindByName(L"CxMenuListView", false));
}

// trayer at one edge of the screen ("top" or "bottom"), at one end of it ("left" or "right").
class TrayHostAt : public DesktopProcess {
 public:
  TrayHostAt(const char* edge, const char* align) {
    // The list ends in nullptr, as an argv must. The panel is 120 by 24 pixels, so its position
    // depends only on edge and align.
    const char* const argv[] = {
        "trayer", "--edge",       edge,    "--align",  align, "--widthtype",   "pixel", "--width",
        "120",    "--heighttype", "pixel", "--height", "24",  "--SetDockType", "false", nullptr};
    Start(argv);
  }
};

// The icon's rect once the tray host has laid it out.
bool WaitForIcon(HWND hwnd, RECT* area) {
  // Being embedded is not enough: the icon may not have its final size yet, so a second wait asks
  // for at least 8 by 8 pixels. The first wait is longer, as the host has to start up.
  if (!PumpUntil([&] { return IsNotifyIconEmbedded(hwnd, kTrayIconId); }, 15s)) return false;
  return PumpUntil([&] {
    return GetNotifyIconRect(hwnd, kTrayIconId, area) && area->right - area->left >= 8 &&
           area->bottom - area->top >= 8;
  });
}

class TrayTest : public ::testing::Test {
 protected:
  void TearDown() override { SetScreenDpiForTesting(96); }
  // Gtest builds a new fixture for each test, so the recorded commands start out empty.
  RecordingOwner owner;
};

TEST_F(TrayTest, NotificationsByIconIdAndMouseMessage) {
  struct Case {
    std::string name;
    WPARAM id;
    LPARAM mouse;
    bool withOwner;
    LRESULT result;
    std::vector<int> commands;
    bool opensMenu;
  };
  // 257 is the open-panel command. Messages for icon 108 are answered with 0 even if there is no
  // owner or nothing to do; another id gets 1 and has no effect.
  const std::vector<Case> cases = {
      {"left click", 108, WM_LBUTTONUP, true, 0, {257}, false},
      {"left click before the owner is set", 108, WM_LBUTTONUP, false, 0, {}, false},
      {"right click opens the menu", 108, WM_RBUTTONUP, true, 0, {}, true},
      {"double click message itself does nothing", 108, WM_LBUTTONDBLCLK, true, 0, {}, false},
      {"another icon", 109, WM_LBUTTONUP, true, 1, {}, false},
      {"right click on another icon", 109, WM_RBUTTONUP, true, 1, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxTray tray;
    // Only the menu is built, no icon is added; the right-click row needs the menu to have
    // something to show.
    tray.CreateMenu();
    RecordingOwner fresh;
    if (c.withOwner) tray.SetOwner(&fresh);
    bool handled = false;
    EXPECT_EQ(tray.OnTrayNotify(WM_CXTRAY, c.id, c.mouse, handled), c.result);
    // Set for a foreign icon id as well; only the result tells the two apart.
    EXPECT_TRUE(handled);
    EXPECT_EQ(fresh.commands, c.commands);
    RECT rect{};
    EXPECT_EQ(MenuWindowRect(tray, &rect), c.opensMenu);
    tray.GetMenu().Hide();
    DestroyWindow(tray.GetHwnd());
  }
}

TEST_F(TrayTest, MenuOpensAboveAndRightOfTheCursorScaledByDpi) {
  struct Case {
    int dpi;
    CxRect expected;
  };
  // The menu is 120 wide and 72 high at 96 DPI: 500 + 120 = 620 and 800 - 72 = 728. At 144 DPI
  // these become 180 and 108, giving 680 and 692. The bottom stays 0 in both.
  for (const Case& c : {Case{96, CxRect(500, 728, 620, 0)}, Case{144, CxRect(500, 692, 680, 0)}}) {
    SCOPED_TRACE(c.dpi);
    SetScreenDpiForTesting(c.dpi);
    const CxRect rect = CxTray::MenuRectAt(POINT{500, 800});
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    // The numbers already include the DPI, yet the rect is not marked as scaled.
    EXPECT_FALSE(rect.IsScaled());
  }
}

TEST_F(TrayTest, MenuChoicesGoByControlId) {
  CxTray tray;
  CxButton exit;
  exit.SetId(kTrayCommandExit);
  // The name is there to show that it plays no part: the choice is matched by id alone.
  exit.SetName(L"ScreenShot");
  CxButton other;
  other.SetId(300);
  const auto notify = [&](UINT msg, CxAncestor* item) {
    bool handled = true;
    // The item pointer travels in the WPARAM, the form in which OnMenuNotify expects it.
    return tray.OnMenuNotify(msg, reinterpret_cast<WPARAM>(item), 0, handled);
  };
  EXPECT_EQ(notify(kMenuNotifyChosen, &exit), 1);
  EXPECT_TRUE(owner.commands.empty());  // no owner yet
  tray.SetOwner(&owner);
  // A notice without an item is answered with 0, unlike the others here.
  EXPECT_EQ(notify(kMenuNotifyChosen, nullptr), 0);
  EXPECT_EQ(notify(kMenuNotifyChosen, &exit), 1);
  // An id that is no tray command still gets 1, but the owner hears nothing of it. The same goes
  // for merely pointing at an item, below.
  EXPECT_EQ(notify(kMenuNotifyChosen, &other), 1);
  EXPECT_EQ(notify(kMenuNotifyHotItem, &exit), 1);
  EXPECT_EQ(owner.commands, std::vector<int>{kTrayCommandExit});
}

TEST_F(TrayTest, TheMenuIsBuiltOnceAndHidesWhenItLosesTheFocus) {
  CxTray tray;
  tray.CreateMenu();
  // The second call must add nothing, so the count below stays at 2 rather than 4.
  tray.CreateMenu();
  CxMenu& menu = tray.GetMenu();
  ASSERT_EQ(menu.GetItemCount(), 2);
  EXPECT_EQ(menu.GetBkImageMode(), 7);
  menu.TrackPopup(CxTray::MenuRectAt(POINT{300, 400}), tray.GetHwnd(), true, nullptr);
  RECT rect{};
  ASSERT_TRUE(MenuWindowRect(tray, &rect));
  CxListView* list = MenuList(tray);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2);
  struct Expected {
    int id;
    std::wstring text;
    std::wstring name;
  };
  // Order matters: the list index is what the click tests use to pick an item, and the id is what
  // the owner receives.
  const Expected expected[] = {{257, L"打开面板", L""}, {258, L"退出", L"ScreenShot"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    CxAncestor* item = list->GetItem(i);
    EXPECT_EQ(item->GetId(), expected[i].id);
    EXPECT_EQ(item->GetText(), expected[i].text);
    EXPECT_EQ(item->GetName(), expected[i].name);
  }
  bool handled = true;
  EXPECT_EQ(tray.OnMenuNotify(kMenuNotifyFocusLost, 0, 0, handled), 1);
  EXPECT_EQ(menu.GetMenuWindow(), nullptr);
  EXPECT_TRUE(owner.commands.empty());
  DestroyWindow(tray.GetHwnd());
  PumpFor(100ms);
}

TEST_F(TrayTest, DeleteBeforeAddFails) {
  ASSERT_TRUE(test_input::Available());
  CxTray tray;
  // Makes the window without adding the icon, which Create would do; the first DeleteIcon has to
  // find none.
  tray.CreateWindowOnce();
  ASSERT_NE(tray.GetHwnd(), nullptr);
  EXPECT_FALSE(tray.DeleteIcon());
  EXPECT_TRUE(tray.AddIcon());
  // Adding twice fails just as deleting twice does: the calls succeed only when they change
  // whether the icon is there.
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
  // One command from the single click plus two from the double click makes three.
  ASSERT_TRUE(PumpUntil([&] { return owner.commands.size() == 3; }));
  EXPECT_EQ(owner.commands[2], kTrayCommandOpenPanel);

  // Button 3 is the right button in X11 numbering.
  ASSERT_TRUE(test_input::Click(x, y, 3));
  RECT menuRect{};
  ASSERT_TRUE(PumpUntil([&] { return MenuWindowRect(tray, &menuRect); }));
  // The menu reaches 5 pixels left of the cursor; above the icon at the top edge there is no
  // room, so it starts at the screen's top.
  EXPECT_EQ(menuRect.left, x - 5);
  EXPECT_EQ(menuRect.top, 0);
  // Moving down keeps the full height: the menu runs from 0 to 72 instead of being cut off at the
  // icon.
  EXPECT_EQ(menuRect.bottom, 72);
  // Opening the menu is not a command, so the count stays at three.
  EXPECT_EQ(owner.commands.size(), 3u);
  tray.GetMenu().Hide();

  EXPECT_TRUE(tray.DeleteIcon());
  EXPECT_FALSE(IsNotifyIconEmbedded(hwnd, kTrayIconId));
  DestroyWindow(hwnd);
  PumpFor(100ms);
}

// Wherever the notification area sits, the menu opens above the cursor and shows whole: off a
// right edge it moves left, off the top edge down, each only as far as it must.
TEST_F(TrayTest, TheMenuShowsWholeWithTheIconInEachCorner) {
  ASSERT_TRUE(test_input::Available());
  WindowManager manager;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* edge;
    const char* align;
  };
  for (const Case& c : {Case{"bottom", "right"}, Case{"bottom", "left"}, Case{"top", "right"},
                        Case{"top", "left"}}) {
    const std::string corner = std::string(c.edge) + "-" + c.align;
    SCOPED_TRACE(corner);
    TrayHostAt host(c.edge, c.align);
    ASSERT_TRUE(host.running()) << "no XEmbed tray host";
    CxTray tray;
    tray.Create();
    tray.SetOwner(&owner);
    RECT area{};
    ASSERT_TRUE(WaitForIcon(tray.GetHwnd(), &area));
    const int x = (area.left + area.right) / 2;
    const int y = (area.top + area.bottom) / 2;
    const bool atTop = std::string(c.edge) == "top";
    const bool atRight = std::string(c.align) == "right";
    // Checks the setup before the menu: if the host had docked elsewhere, the positions below
    // would test the wrong corner.
    EXPECT_EQ(atTop, y < screenHeight / 2) << "the icon is not at that edge";
    EXPECT_EQ(atRight, x > screenWidth / 2) << "the icon is not at that end";
    ASSERT_TRUE(test_input::Click(x, y, 3));
    RECT menu{};
    ASSERT_TRUE(PumpUntil([&] { return MenuWindowRect(tray, &menu); }));
    PumpFor(200ms);
    SaveScreenArtifact(atRight ? screenWidth - 200 : 0, atTop ? 0 : screenHeight - 100, 200, 100,
                       "tray/menu-at-" + corner);
    // 5 pixels left of the cursor plus 120 right of it.
    EXPECT_EQ(menu.right - menu.left, 125);
    EXPECT_EQ(menu.bottom - menu.top, 72);
    EXPECT_GE(menu.left, 0);
    EXPECT_GE(menu.top, 0);
    EXPECT_LE(menu.right, screenWidth);
    EXPECT_LE(menu.bottom, screenHeight);
    // Asked for: from 5 px left of the cursor, 120 px on, ending at the cursor.
    if (atRight) {
      // Proves that this corner really forces a shift; otherwise the check of menu.left would say
      // nothing about it.
      EXPECT_GT(x + 120, screenWidth) << "the asked place would not pass the edge";
    }
    if (atTop) {
      EXPECT_LT(y - 72, 0) << "the asked place would not pass the edge";
    }
    // On the right the menu ends flush with the edge: on a screen 1920 wide it starts at 1920 -
    // 125 = 1795. On the left it stays where it was asked for.
    EXPECT_EQ(menu.left, atRight ? screenWidth - 125 : x - 5);
    // At the top, y - 72 would be negative, so the menu starts at 0; at the bottom it ends at the
    // cursor.
    EXPECT_EQ(menu.top, atTop ? 0 : y - 72);
    tray.GetMenu().Hide();
    EXPECT_TRUE(tray.DeleteIcon());
    DestroyWindow(tray.GetHwnd());
    PumpFor(100ms);
  }
}

TEST_F(TrayTest, MenuOpensAtTheIconAndItsChoicesReachTheOwner) {
  ASSERT_TRUE(test_input::Available());
  // This corner leaves room above and to the right, so the menu keeps its asked place and the
  // exact rect can be checked.
  TrayHostAt host("bottom", "left");
  ASSERT_TRUE(host.running()) << "no XEmbed tray host";
  CxTray tray;
  tray.Create();
  tray.SetOwner(&owner);
  const HWND hwnd = tray.GetHwnd();
  RECT area{};
  ASSERT_TRUE(WaitForIcon(hwnd, &area));
  const int x = (area.left + area.right) / 2;
  const int y = (area.top + area.bottom) / 2;

  // Choose each item in turn; commands go by control id.
  for (int index : {1, 0}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(test_input::MoveTo(x - 2, y));
    ASSERT_TRUE(test_input::Click(x, y, 3));
    RECT menuRect{};
    ASSERT_TRUE(PumpUntil([&] { return MenuWindowRect(tray, &menuRect); }));
    EXPECT_EQ(menuRect.left, x - 5);
    EXPECT_EQ(menuRect.top, y - 72);
    EXPECT_EQ(menuRect.right, x + 120);
    EXPECT_EQ(menuRect.bottom, y);
    PumpFor(300ms);
    CxListView* list = MenuList(tray);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    // A copy, so the values no longer depend on the list.
    const CxRect item = *list->GetItem(index)->GetRect();
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(tray.GetMenu().GetMenuWindow()->m_hWnd, &at);
    // Two moves, the last one onto the item, let it take its hover look before the screenshot and
    // the click.
    ASSERT_TRUE(test_input::MoveTo(at.x - 3, at.y));
    ASSERT_TRUE(test_input::MoveTo(at.x, at.y));
    PumpFor(300ms);
    SaveScreenArtifact(0, menuRect.top - 10, 200, 90,
                       "tray/menu-hover-item-" + std::to_string(index + 1));
    // The owner collects commands over both rounds, so the wait is for one more than before, not
    // for a fixed number.
    const size_t before = owner.commands.size();
    ASSERT_TRUE(test_input::Click(at.x, at.y, 1));
    ASSERT_TRUE(PumpUntil([&] { return owner.commands.size() == before + 1; }));
    EXPECT_EQ(owner.commands.back(), index == 0 ? kTrayCommandOpenPanel : kTrayCommandExit);
    // The owner's answer to a command takes the focus, and with it the menu goes.
    bool handled = true;
    // The recording owner opens no window that would take the focus, so the notice is delivered by
    // hand.
    tray.OnMenuNotify(kMenuNotifyFocusLost, 0, 0, handled);
    EXPECT_EQ(tray.GetMenu().GetMenuWindow(), nullptr);
    // Lets the closed menu settle before the next round opens it again.
    PumpFor(300ms);
  }
  EXPECT_TRUE(tray.DeleteIcon());
  DestroyWindow(hwnd);
  PumpFor(100ms);
}

}  // namespace
