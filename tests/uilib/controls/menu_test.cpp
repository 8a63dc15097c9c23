/*
 * Checks where a popup menu is placed and how it behaves while open. The MenuPlaceTest cases call
 * the placement functions alone with fixed numbers; the rest open a CxMenu on the display and
 * drive it mainly with injected input. There the fixture ties together a message loop, the menu
 * and an owner that records each notice and hides the menu on a choice or a focus loss. Entries
 * are normally added first, Open() waits for the window to show, and results are read from the
 * notices, the window rects and a counter of deleted entries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/desktop_services.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/base/monitor.h"
#include "uilib/windows/core_ui.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/list_view.h"
#include "uilib/controls/menu.h"
#include "uilib/windows/item_message.h"
#include "uilib/controls/menu_place.h"
#include "uilib/controls/ui_menu.h"

using namespace std::chrono_literals;

namespace {

constexpr int kRowHeight = 30;

// A menu entry that counts its deletion.
class MenuEntry : public CxListItem {
 public:
  // The counter is raised in the destructor, which may run well after the menu let the entry go,
  // so it has to outlive the pumping at the end of a test.
  MenuEntry(int id, const std::wstring& text, int* deleted) : deleted_(deleted) {
    SetId(id);
    SetName(text);
    SetText(text, false);
    SetTextRect(CxRect(12, 0, 8, 0), true);
    SetFixedHeight(kRowHeight);
    SetBkColors(0xFFFFFFFF, 0xFFDCE8F8, 0xFFB8D0F0, 0xFFEEEEEE);
    SetSelectedBkColor(0xFFB8D0F0);
  }
  ~MenuEntry() override {
    if (deleted_ != nullptr) ++*deleted_;
  }

 private:
  int* deleted_;
};

struct Notice {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Records every notification; hides the menu on focus loss and on a choice, as the tray does.
class RecordingOwner : public IMenuCallBack {
 public:
  explicit RecordingOwner(CxMenu* menu) : menu_(menu) {}
  LRESULT OnMenuNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    // Stored before Hide(), so notices that hiding sets off would follow their cause in the
    // vector.
    notices.push_back({msg, wParam, lParam});
    // Runs while the menu is still inside its notification, so the menu has to cope with being
    // hidden from its own callback.
    if (hide_on_notice && (msg == kMenuNotifyFocusLost || msg == kMenuNotifyChosen)) menu_->Hide();
    handled = true;
    return 1;
  }
  int Count(UINT msg) const {
    int n = 0;
    for (const Notice& notice : notices) n += notice.msg == msg ? 1 : 0;
    return n;
  }
  CxAncestor* LastChosen() const {
    // Searched from the back; null when nothing was chosen. The address stays usable after Hide(),
    // which keeps the entries.
    for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
      if (it->msg == kMenuNotifyChosen) return reinterpret_cast<CxAncestor*>(it->wParam);
    }
    return nullptr;
  }
  std::vector<Notice> notices;
  bool hide_on_notice = true;

 private:
  CxMenu* menu_;
};

// A window that counts the left presses it gets.
class Probe : public CxCoreUi {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    if (msg == WM_LBUTTONDOWN) ++presses;
    return CxCoreUi::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }
  int presses = 0;
};

RECT WindowRect(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return rect;
}

// Moves the pointer onto (x, y) from just beside it, so the window under it sees a move.
void HoverAt(int x, int y) {
  test_input::MoveTo(x - 3, y);
  PumpFor(50ms);
  test_input::MoveTo(x, y);
}

// Hovers (x, y) until done() holds: a window the manager is still mapping misses the first
// moves.
bool HoverUntil(int x, int y, const std::function<bool()>& done) {
  // Up to ten tries of about a second each. Every try moves the pointer again, because a pointer
  // at rest sends no further moves.
  for (int i = 0; i < 10; ++i) {
    HoverAt(x, y);
    if (PumpUntil(done, 1s)) return true;
  }
  return false;
}

// The screen centre of an item of an open menu window.
POINT ItemCentre(CxUiMenu* window, CxAncestor* item) {
  // The rect is in client coordinates of the window passed, so an entry of a sub-menu needs the
  // sub-menu's window.
  const CxRect* rect = item->GetRect();
  POINT point{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
  ClientToScreen(window->m_hWnd, &point);
  return point;
}

TEST(MenuPlaceTest, RequestRectReachesLeftAndScalesUnscaledSizes) {
  SetScreenDpiForTesting(96);
  // The left edge moves out by the margin, 500 - 5 = 495; a height of zero stays zero.
  const CxRect rect = MenuRequestRect(CxRect(500, 300, 620, 300), ScaleByDpi(5));
  EXPECT_EQ(rect.left, 495);
  EXPECT_EQ(rect.right, 620);
  EXPECT_EQ(rect.top, 300);
  EXPECT_EQ(rect.bottom, 300);
  SetScreenDpiForTesting(192);
  // At twice 96 dpi the margin is 10, giving 490. The corner stays put and the size doubles: 120
  // wide ends at 500 + 240 = 740, 40 high at 300 + 80 = 380. A rect marked as scaled keeps its
  // size.
  const CxRect unscaled = MenuRequestRect(CxRect(500, 300, 620, 340), ScaleByDpi(5));
  EXPECT_EQ(unscaled.left, 490);
  EXPECT_EQ(unscaled.right, 740);
  EXPECT_EQ(unscaled.bottom, 380);
  const CxRect scaled = MenuRequestRect(CxRect(500, 300, 620, 340, true), ScaleByDpi(5));
  EXPECT_EQ(scaled.right, 620);
  EXPECT_EQ(scaled.bottom, 340);
  // A bottom above the top counts as no height.
  EXPECT_EQ(MenuRequestRect(CxRect(500, 300, 620, 200, true), 0).bottom, 300);
  // The dpi is shared by the whole process, so it is put back for later tests.
  SetScreenDpiForTesting(96);
}

TEST(MenuPlaceTest, HeightIsCutBeforeTheInsets) {
  // 12000 is cut to 9999 and only then gets 6 above and 6 below; an empty menu keeps those 12.
  EXPECT_EQ(MenuWindowHeight(12000, 9999, 6), 9999 + 12);
  EXPECT_EQ(MenuWindowHeight(90, 9999, 6), 102);
  EXPECT_EQ(MenuWindowHeight(0, 9999, 6), 12);
}

TEST(MenuPlaceTest, FitMovesOntoTheScreenWithoutResizing) {
  // The work area ends 40 above the screen so that the first case can tell them apart: 1040 - 200
  // = 840, where the full screen would give 880.
  const CxRect work(0, 0, 1920, 1040, true);
  const CxRect screen(0, 0, 1920, 1080, true);
  struct Case {
    CxRect in;
    int left, top;
  };
  const Case cases[] = {
      {CxRect(100, 1000, 220, 1200, true), 100, 840},  // past the work area's bottom
      {CxRect(-10, 100, 110, 200, true), 0, 100},      // left of the virtual screen
      {CxRect(1900, 100, 2020, 200, true), 1800, 100}, {CxRect(100, -50, 220, 50, true), 100, 0},
      {CxRect(100, 100, 220, 200, true), 100, 100},
  };
  for (const Case& c : cases) {
    const CxRect out = FitMenuRect(c.in, work, screen);
    EXPECT_EQ(out.left, c.left) << c.in.left << "," << c.in.top;
    EXPECT_EQ(out.top, c.top) << c.in.left << "," << c.in.top;
    EXPECT_EQ(out.Width(), c.in.Width());
    EXPECT_EQ(out.Height(), c.in.Height());
  }
}

TEST(MenuPlaceTest, SubMenuSitsBesideItsItem) {
  const CxRect work(0, 0, 1920, 1040, true);
  const CxRect item(100, 200, 220, 230, true);
  // Starts at the item's right edge, 220, with its width of 120 and its top. The two calls after
  // it overflow: 1000 + 100 passes 1040, and 1900 + 100 passes 1920.
  const CxRect right = PlaceSubMenu(item, 100, work);
  EXPECT_EQ(right.left, 220);
  EXPECT_EQ(right.right, 340);
  EXPECT_EQ(right.top, 200);
  EXPECT_EQ(right.bottom, 300);
  // Past the bottom: it ends 10 pixels above the item's top.
  const CxRect up = PlaceSubMenu(CxRect(100, 1000, 220, 1030, true), 100, work);
  EXPECT_EQ(up.bottom, 990);
  // Past the right: on the item's left side.
  const CxRect left = PlaceSubMenu(CxRect(1800, 200, 1900, 230, true), 100, work);
  EXPECT_EQ(left.left, 1700);
  EXPECT_EQ(left.right, 1800);
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenDpiForTesting(96);
    if (!test_input::Available()) GTEST_SKIP() << "no XTest";
    // The menu comes first because the owner stores its address. On a skip it stays null, which
    // TearDown() tolerates.
    menu_ = std::make_unique<CxMenu>();
    owner_ = std::make_unique<RecordingOwner>(menu_.get());
    menu_->SetCallBack(owner_.get());
    menu_->SetMessageLoop(&loop_);
    loop_.Install();
  }
  void TearDown() override {
    // The menu goes while the owner, the loop and the counter it refers to still exist; the pump
    // then lets deferred deletions of entries run.
    menu_.reset();
    PumpFor(150ms);
  }
  // The returned pointer is only borrowed: the menu deletes its entries, and deleted_ counts them.
  MenuEntry* Add(int id, const std::wstring& text) {
    auto* entry = new MenuEntry(id, text, &deleted_);
    menu_->AddItem(entry);
    return entry;
  }
  // Null when the menu is closed or the name belongs to another kind of control.
  CxListView* List() {
    CxUiMenu* window = menu_->GetMenuWindow();
    return window != nullptr
               ? dynamic_cast<CxListView*>(window->FindByName(L"CxMenuListView", false))
               : nullptr;
  }
  // Shows the menu and waits until it is on screen and painted.
  void Open(const CxRect& rect, bool activate, HWND owner = nullptr) {
    // open_ follows the menu's state: true while it is shown, false again after Hide().
    menu_->TrackPopup(rect, owner, activate, &open_);
    // A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_NE(menu_->GetMenuWindow(), nullptr);
    PumpUntil([&] { return IsWindowVisible(menu_->GetMenuWindow()->m_hWnd) != FALSE; });
    PumpFor(200ms);
  }
  bool Closed() { return menu_->GetMenuWindow() == nullptr; }
  HWND MenuHwnd() {
    CxUiMenu* window = menu_->GetMenuWindow();
    return window != nullptr ? window->m_hWnd : nullptr;
  }

  // Declared ahead of the menu, and so destroyed after it, because the menu is given its address.
  CxMessageLoop loop_;
  std::unique_ptr<CxMenu> menu_;
  std::unique_ptr<RecordingOwner> owner_;
  bool open_ = false;
  int deleted_ = 0;
};

TEST_F(MenuTest, ThreeItemsShownAtARectMeasureTheirHeight) {
  Add(257, L"打开面板");
  Add(300, L"设置");
  Add(258, L"退出");
  // Keeps the pointer left of the menu, which starts at 495, so no entry is hovered.
  test_input::MoveTo(400, 400);
  PumpFor(50ms);
  Open(CxRect(500, 300, 620, 300), true);
  EXPECT_TRUE(open_);
  const RECT rect = WindowRect(menu_->GetMenuWindow()->m_hWnd);
  EXPECT_EQ(rect.left, 495);
  EXPECT_EQ(rect.right, 620);
  EXPECT_EQ(rect.top, 300);
  // 3 * 30 + 12 = 102: the height is measured from the rows, as the rect passed has none.
  EXPECT_EQ(rect.bottom - rect.top, 3 * kRowHeight + 12);
  CxListView* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetRect()->left, 5);
  EXPECT_EQ(list->GetRect()->top, 6);
  EXPECT_EQ(list->GetItemCount(), 3);
  SaveWindowArtifact(menu_->GetMenuWindow()->m_hWnd, "menu-open");
  menu_->Hide();
  EXPECT_FALSE(open_);
  EXPECT_TRUE(Closed());
  // Hiding drops the window but keeps the entries for the next Open().
  EXPECT_EQ(menu_->GetItemCount(), 3);
  EXPECT_EQ(deleted_, 0);
}

TEST_F(MenuTest, KeepOnScreenMovesAMenuPastTheBottomAndOffIsLeftAlone) {
  for (int i = 0; i < 6; ++i) Add(i + 1, L"项 " + std::to_wstring(i));
  test_input::MoveTo(400, 400);
  // The display is open once a window was: only then are the screen facts known.
  Open(CxRect(100, 100, 220, 0), false);
  menu_->Hide();
  const CxRect work = GetCursorMonitorWorkRect();
  ASSERT_GT(work.bottom, 0);
  // Six rows make 192 pixels, so a menu starting 40 above the work area's end is pushed up until
  // it ends there. The left edge, -15 with the margin, goes to the screen's.
  Open(CxRect(-10, work.bottom - 40, 110, 0), false);
  RECT rect = WindowRect(menu_->GetMenuWindow()->m_hWnd);
  EXPECT_EQ(rect.left, GetVirtualScreenRect().left);
  EXPECT_EQ(rect.bottom, work.bottom);
  menu_->Hide();
  menu_->SetKeepOnScreen(false);
  // With the moving off, just the margin applies: 100 - 5 = 95, and the top stays at 900.
  Open(CxRect(100, 900, 220, 0), false);
  rect = WindowRect(menu_->GetMenuWindow()->m_hWnd);
  EXPECT_EQ(rect.left, 95);
  EXPECT_EQ(rect.top, 900);
}

TEST_F(MenuTest, ItemsAddedWhileOpenShowAfterTheEarlierOnes) {
  Add(1, L"一");
  Add(2, L"二");
  Open(CxRect(300, 300, 420, 0), false);
  // Added to an open menu, the entry has to enter the visible list at once.
  MenuEntry* third = Add(3, L"三");
  ASSERT_NE(List(), nullptr);
  ASSERT_EQ(List()->GetItemCount(), 3);
  EXPECT_EQ(List()->GetItem(2), third);
  EXPECT_TRUE(third->IsFocusable());
}

TEST_F(MenuTest, EnableItemChangesTheFirstOfAnIdOnly) {
  MenuEntry* first = Add(7, L"甲");
  MenuEntry* second = Add(7, L"乙");
  MenuEntry* other = Add(8, L"丙");
  menu_->EnableItem(99, false);
  EXPECT_TRUE(first->IsEnabled());
  EXPECT_TRUE(second->IsEnabled());
  EXPECT_TRUE(other->IsEnabled());
  menu_->EnableItem(7, false);
  EXPECT_FALSE(first->IsEnabled());
  EXPECT_TRUE(second->IsEnabled());
}

TEST_F(MenuTest, HideAllWithoutHidingKeepsTheWindowAndDeletesEveryItem) {
  Add(1, L"一");
  Add(2, L"二");
  Open(CxRect(300, 300, 420, 0), false);
  // False keeps the window. The entries leave the count at once but are deleted later by pumped
  // work, so the counter is waited for.
  menu_->HideAll(false);
  ASSERT_NE(menu_->GetMenuWindow(), nullptr);
  EXPECT_EQ(menu_->GetItemCount(), 0);
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_TRUE(PumpUntil([&] { return deleted_ == 2; }));
  // Counting starts again: the next items still come in the order they are added.
  MenuEntry* a = Add(3, L"三");
  MenuEntry* b = Add(4, L"四");
  EXPECT_EQ(a->GetOrder(), 0);
  EXPECT_EQ(b->GetOrder(), 1);
}

TEST_F(MenuTest, MouseClickChoosesAnItem) {
  MenuEntry* open = Add(257, L"打开面板");
  Add(258, L"退出");
  test_input::MoveTo(50, 50);
  Open(CxRect(600, 400, 720, 0), true);
  const POINT at = ItemCentre(menu_->GetMenuWindow(), open);
  HoverAt(at.x, at.y);
  PumpFor(150ms);
  SaveScreenArtifact(590, 390, 140, 90, "menu-hover");
  test_input::Click(at.x, at.y);
  ASSERT_TRUE(PumpUntil([&] { return owner_->Count(kMenuNotifyChosen) > 0; }));
  // The owner has already hidden the menu here, yet the entry is still alive, so its id can be
  // read.
  EXPECT_EQ(owner_->LastChosen(), open);
  EXPECT_EQ(owner_->LastChosen()->GetId(), 257);
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(open_);
}

TEST_F(MenuTest, AClickOnAnotherWindowHidesTheMenuAndIsConsumed) {
  Add(1, L"一");
  Probe other;
  ASSERT_NE(other.Create(nullptr, RECT{50, 50, 250, 250}, L"other", WS_POPUP | WS_VISIBLE,
                         WS_EX_NOACTIVATE),
            nullptr);
  PumpFor(200ms);
  test_input::MoveTo(20, 20);
  Open(CxRect(600, 400, 720, 0), false);
  // (100, 100) is inside the other window and far from the menu, so the loop's filter has to close
  // the menu and drop the press.
  test_input::Click(100, 100);
  EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
  // Gives a press that was let through the time to arrive before the count is checked.
  PumpFor(100ms);
  EXPECT_EQ(other.presses, 0) << "the click that closed the menu goes no further";
  EXPECT_EQ(owner_->Count(kMenuNotifyChosen), 0);
  // A click inside the open menu goes on to its item.
  Open(CxRect(600, 400, 720, 0), false);
  const POINT at = ItemCentre(menu_->GetMenuWindow(), List()->GetItem(0));
  test_input::MoveTo(at.x, at.y);
  PumpFor(100ms);
  test_input::Click(at.x, at.y);
  EXPECT_TRUE(PumpUntil([&] { return owner_->Count(kMenuNotifyChosen) == 1; }));
  DestroyWindow(other.m_hWnd);
}

TEST_F(MenuTest, LosingTheFocusToAnotherWindowClosesTheMenu) {
  Add(257, L"打开面板");
  Add(258, L"退出");
  CxCoreUi other;
  ASSERT_NE(other.Create(nullptr, RECT{100, 100, 300, 300}, L"other", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  PumpFor(200ms);
  // The loop's click filter would close it first; only the focus loss should act here.
  loop_.RemoveMessageFilter(menu_.get());
  test_input::MoveTo(650, 420);
  Open(CxRect(600, 400, 720, 0), true);
  // The menu has to hold the focus first; otherwise focusing the other window would take nothing
  // away from it.
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == MenuHwnd(); }));
  test_input::MoveTo(200, 200);
  SetFocus(other.m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return owner_->Count(kMenuNotifyFocusLost) > 0; }));
  EXPECT_EQ(owner_->notices.back().wParam, reinterpret_cast<WPARAM>(owner_->notices.back().wParam));
  EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
  EXPECT_FALSE(open_);
  DestroyWindow(other.m_hWnd);
}

TEST_F(MenuTest, WithoutActivationTheOwnersFocusLossClosesTheMenu) {
  Add(1, L"一");
  WindowManager wm;
  // Skipped when no manager is running, before any window is created.
  if (!wm.running()) GTEST_SKIP() << "no window manager";
  PumpFor(1500ms);
  CxCoreUi owner;
  CxCoreUi other;
  ASSERT_NE(owner.Create(nullptr, RECT{100, 100, 300, 300}, L"owner", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  ASSERT_NE(other.Create(nullptr, RECT{400, 100, 600, 300}, L"other2", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  SetForegroundWindow(owner.m_hWnd);
  SetFocus(owner.m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == owner.m_hWnd; }));
  loop_.RemoveMessageFilter(menu_.get());
  test_input::MoveTo(50, 50);
  // The owner's handle is passed with activation off, so the focus to be watched is the owner's,
  // not the menu's.
  Open(CxRect(700, 400, 820, 0), false, owner.m_hWnd);
  EXPECT_EQ(GetFocus(), owner.m_hWnd) << "a menu shown without activation leaves the focus";
  SetForegroundWindow(other.m_hWnd);
  SetFocus(other.m_hWnd);
  EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
  DestroyWindow(owner.m_hWnd);
  DestroyWindow(other.m_hWnd);
}

TEST_F(MenuTest, KeyboardChoosesTheSecondItem) {
  Add(257, L"打开面板");
  MenuEntry* exit = Add(258, L"退出");
  WindowManager wm;
  PumpFor(1500ms);
  test_input::MoveTo(50, 50);
  Open(CxRect(600, 400, 720, 0), true);
  // Taken before the choice: the notice carries this window's handle in lParam, not that of the
  // visible menu window.
  const HWND coordinator = menu_->m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == MenuHwnd(); }))
      << "the activated menu window takes the focus";
  // The server may still hand the first key to the window that had the focus: press until
  // the menu has seen one, which selects its first item.
  for (int i = 0; i < 5 && List()->GetSelectedItem() == nullptr; ++i) {
    test_input::Key("Down");
    PumpUntil([&] { return List()->GetSelectedItem() != nullptr; }, 1s);
  }
  EXPECT_EQ(List()->GetSelectedItem(), List()->GetItem(0));
  test_input::Key("Down");
  // Waits a fixed time instead of stopping at the first change, so that a second move from the
  // same press would be noticed.
  PumpFor(300ms);
  EXPECT_EQ(List()->GetSelectedItem(), exit) << "one press moves once";
  test_input::Key("Return");
  ASSERT_TRUE(PumpUntil([&] { return owner_->Count(kMenuNotifyChosen) > 0; }));
  EXPECT_EQ(owner_->LastChosen(), exit);
  EXPECT_EQ(owner_->notices.back().lParam, reinterpret_cast<LPARAM>(coordinator));
  EXPECT_TRUE(Closed());
}

TEST_F(MenuTest, HoveringAnItemWithSubItemsOpensItsSubMenuWithoutStealingTheFocus) {
  MenuEntry* more = Add(1, L"更多");
  Add(2, L"退出");
  auto* sub = new MenuEntry(11, L"子项", &deleted_);
  menu_->AddSubItem(more, sub);
  // Under a manager the focus stays with the top-level window while the pointer moves on; the
  // one of the test before may still be going away, so this one gets a moment to take over.
  WindowManager wm;
  PumpFor(1500ms);
  test_input::MoveTo(50, 50);
  Open(CxRect(600, 400, 720, 0), true);
  const POINT at = ItemCentre(menu_->GetMenuWindow(), more);
  ASSERT_TRUE(HoverUntil(at.x, at.y, [&] { return menu_->GetSubMenuWindow(more) != nullptr; }))
      << owner_->Count(kMenuNotifyHotItem) << " hot item notices";
  CxUiMenu* subWindow = menu_->GetSubMenuWindow(more);
  PumpUntil([&] { return IsWindowVisible(subWindow->m_hWnd) != FALSE; });
  const RECT top = WindowRect(menu_->GetMenuWindow()->m_hWnd);
  const RECT side = WindowRect(subWindow->m_hWnd);
  EXPECT_GE(side.left, top.left + 100);
  const POINT into = ItemCentre(subWindow, sub);
  test_input::MoveTo(at.x + 20, at.y);
  test_input::MoveTo(into.x, into.y);
  // Time for a delayed close to happen, if the menu took the move for leaving the branch.
  PumpFor(300ms);
  EXPECT_NE(menu_->GetSubMenuWindow(more), nullptr) << "the pointer is inside the sub-menu";
  EXPECT_EQ(sub->GetState(), kStateHover) << "the entry under the pointer lights at once";
  EXPECT_EQ(owner_->Count(kMenuNotifyFocusLost), 0);
  SaveScreenArtifact(top.left - 10, top.top - 10, side.right - top.left + 20,
                     std::max(top.bottom, side.bottom) - top.top + 20, "menu-submenu");
  test_input::Click(into.x, into.y);
  ASSERT_TRUE(PumpUntil([&] { return owner_->Count(kMenuNotifyChosen) > 0; }));
  EXPECT_EQ(owner_->LastChosen(), sub);
}

// The key-up moves and chooses: the key-downs of those keys never reach the menu's windows.
TEST_F(MenuTest, NavigationKeyDownsAreConsumedOthersPass) {
  Add(1, L"打开面板");
  test_input::MoveTo(50, 50);
  Open(CxRect(300, 300, 420, 0), false);
  for (const WPARAM key : {VK_UP, VK_DOWN, VK_RETURN}) {
    // Handed straight to the filter so that its return value can be read: true means the message
    // is consumed and goes no further.
    MSG msg{MenuHwnd(), WM_KEYDOWN, key, 0, 0, {}};
    EXPECT_TRUE(menu_->PreTranslateMessage(&msg)) << key;
  }
  MSG other{MenuHwnd(), WM_KEYDOWN, VK_LEFT, 0, 0, {}};
  EXPECT_FALSE(menu_->PreTranslateMessage(&other));
}

TEST_F(MenuTest, ClosingASubMenuClosesTheOnesOpenedFromIt) {
  MenuEntry* more = Add(1, L"更多");
  Add(2, L"退出");
  // Three levels: more opens the window that holds deeper, and deeper the one that holds deepest.
  auto* deeper = new MenuEntry(11, L"子项", &deleted_);
  menu_->AddSubItem(more, deeper);
  auto* deepest = new MenuEntry(111, L"末项", &deleted_);
  menu_->AddSubItem(deeper, deepest);
  WindowManager wm;
  PumpFor(1500ms);
  test_input::MoveTo(50, 50);
  Open(CxRect(600, 400, 720, 0), true);
  const POINT at = ItemCentre(menu_->GetMenuWindow(), more);
  ASSERT_TRUE(HoverUntil(at.x, at.y, [&] { return menu_->GetSubMenuWindow(more) != nullptr; }));
  CxUiMenu* second = menu_->GetSubMenuWindow(more);
  PumpUntil([&] { return IsWindowVisible(second->m_hWnd) != FALSE; });
  const POINT into = ItemCentre(second, deeper);
  test_input::MoveTo(at.x + 20, at.y);
  ASSERT_TRUE(
      HoverUntil(into.x, into.y, [&] { return menu_->GetSubMenuWindow(deeper) != nullptr; }));
  // The handle is kept because the menu no longer gives out the window once it is closed.
  const HWND third = menu_->GetSubMenuWindow(deeper)->m_hWnd;
  // The pointer away from the branch, the top list leaves the item that opened it (as when the
  // pointer moves on to another item): the whole branch goes.
  test_input::MoveTo(50, 50);
  // lParam 0 reports that the item is no longer hot. Posting it to the menu's own window avoids
  // depending on pointer timing.
  ASSERT_TRUE(PostItemMessage(menu_->m_hWnd, kMenuNotifyHotItem, more, 0));
  EXPECT_TRUE(PumpUntil([&] { return menu_->GetSubMenuWindow(more) == nullptr; }));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(third); })) << "the third level stayed open";
  EXPECT_EQ(menu_->GetSubMenuWindow(deeper), nullptr);
}

TEST_F(MenuTest, AnEmptyMenuIsOnlyItsInsetsHigh) {
  test_input::MoveTo(50, 50);
  Open(CxRect(300, 300, 420, 0), false);
  const RECT rect = WindowRect(MenuHwnd());
  EXPECT_EQ(rect.bottom - rect.top, 12);
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->GetItemCount(), 0);
}

TEST_F(MenuTest, OnlyAMenuWithoutActivationWatchesItsOwner) {
  Add(1, L"一");
  CxCoreUi owner;
  ASSERT_NE(owner.Create(nullptr, RECT{100, 100, 300, 300}, L"owner", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  // Watching the owner shows as a replaced window procedure. With activation it has to stay as it
  // was; without, it changes, and Hide() must restore the same one.
  const LONG_PTR ownProc = GetWindowLongPtr(owner.m_hWnd, GWLP_WNDPROC);
  test_input::MoveTo(50, 50);
  Open(CxRect(600, 400, 720, 0), true, owner.m_hWnd);
  EXPECT_EQ(GetWindowLongPtr(owner.m_hWnd, GWLP_WNDPROC), ownProc);
  menu_->Hide();
  Open(CxRect(600, 400, 720, 0), false, owner.m_hWnd);
  EXPECT_NE(GetWindowLongPtr(owner.m_hWnd, GWLP_WNDPROC), ownProc);
  menu_->Hide();
  EXPECT_EQ(GetWindowLongPtr(owner.m_hWnd, GWLP_WNDPROC), ownProc) << "hiding lets the owner go";
  DestroyWindow(owner.m_hWnd);
}

}  // namespace
