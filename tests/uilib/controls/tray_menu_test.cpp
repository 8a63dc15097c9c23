/*
 * The tray's popup menu is opened in a real window and used as a user would: real pointer input
 * picks an entry, the command must reach the tray's owner, and the menu must be gone afterwards.
 * Commands travel from the menu through the tray to the CommandLog set as its owner, while
 * messages are pumped until the result shows. The second test delivers the focus-lost notice
 * directly and needs no pointer input.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/list_view.h"
#include "uilib/controls/tray_menu.h"

using namespace std::chrono_literals;

namespace {

struct CommandLog : ITray {
  void OnTrayCommand(int command) override { commands.push_back(command); }
  std::vector<int> commands;
};

TEST(TrayMenuTest, EachEntryGivesItsCommandAndTheMenuCloses) {
  SetScreenDpiForTesting(96);
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  // A choice closes the menu, so both rounds build a new log, tray and menu.
  for (int row : {0, 1}) {
    CommandLog log;
    CxTray tray;
    tray.SetOwner(&log);
    CxTrayMenu menu(&tray);
    const POINT cursor{800, 600};
    test_input::MoveTo(cursor.x, cursor.y);
    PumpFor(50ms);
    menu.TrackPopup(CxTray::MenuRectAt(cursor), nullptr, 0);
    CxUiMenu* window = menu.GetMenu().GetMenuWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window->m_hWnd) != FALSE; }));
    PumpFor(200ms);
    RECT rect{};
    GetWindowRect(window->m_hWnd, &rect);
    // Two 30-pixel entries and the insets: the menu ends at the cursor.
    EXPECT_EQ(rect.bottom, cursor.y);
    // 2 * 30 for the entries plus 12 for the insets gives 72.
    EXPECT_EQ(rect.top, cursor.y - 72);
    if (row == 1) SaveWindowArtifact(window->m_hWnd, "tray-menu");
    auto* list = dynamic_cast<CxListView*>(window->FindByName(L"CxMenuListView", false));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    const CxRect* item = list->GetItem(row)->GetRect();
    POINT at{(item->left + item->right) / 2, (item->top + item->bottom) / 2};
    // Item rects are relative to the menu window, while the pointer works in screen coordinates.
    ClientToScreen(window->m_hWnd, &at);
    test_input::MoveTo(at.x - 3, at.y);
    PumpFor(50ms);
    test_input::Click(at.x, at.y);
    ASSERT_TRUE(PumpUntil([&] { return !log.commands.empty(); }));
    EXPECT_EQ(log.commands, std::vector<int>{row == 0 ? kTrayCommandOpenPanel : kTrayCommandExit});
    EXPECT_EQ(menu.GetMenu().GetMenuWindow(), nullptr);
    // Takes the pointer away so that it does not rest on the next round's menu.
    test_input::MoveTo(100, 100);
    PumpFor(100ms);
  }
}

TEST(TrayMenuTest, LosingTheFocusHidesTheMenu) {
  SetScreenDpiForTesting(96);
  CommandLog log;
  CxTray tray;
  tray.SetOwner(&log);
  CxTrayMenu menu(&tray);
  menu.TrackPopup(CxRect(300, 300, 420, 0, true), nullptr, 0);
  ASSERT_NE(menu.GetMenu().GetMenuWindow(), nullptr);
  bool handled = true;
  // The notice as the menu passes it on after its top-level window lost the focus.
  menu.OnMenuNotify(kMenuNotifyFocusLost, 0, 0, handled);
  EXPECT_EQ(menu.GetMenu().GetMenuWindow(), nullptr);
  // Losing the focus closes the menu without counting as a choice.
  EXPECT_TRUE(log.commands.empty());
  PumpFor(100ms);
}

}  // namespace
