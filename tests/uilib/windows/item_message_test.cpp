#include "uilib/windows/item_message.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "tests/uilib/base/ui_loop.h"
#include "tests/uilib/windows/recording_control.h"
#include "tests/uilib/windows/window_fixture.h"
#include "uilib/base/delay_delete.h"
#include "uilib/base/posted_items.h"
#include "uilib/windows/wnd_messages.h"

namespace {

// A control that reports its deletion.
class Mortal : public RecordingControl {
 public:
  explicit Mortal(bool* deleted) : deleted_(deleted) {}
  ~Mortal() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

// A window that answers item messages without ever looking at the item, as the program's main
// window answers clicks, or leaves them to the base.
class Receiver : public Probe<CxCoreUi> {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    if (answer && msg == message) {
      log.push_back(msg);
      ++answered;
      result = 1;
      return true;
    }
    return Probe<CxCoreUi>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }
  UINT message = 0;
  bool answer = false;
  int answered = 0;
};

struct PinCase {
  const char* name;
  UINT msg;
  bool answer;
};

// Test names stay the same from run to run: the case prints as its name.
void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class ItemPinTest : public ::testing::TestWithParam<PinCase> {
 protected:
  void SetUp() override { uitest::BecomeUiThread(); }
};

TEST_P(ItemPinTest, ThePinGoesOnceTheMessageIsDispatchedWhoeverHandlesIt) {
  const PinCase& c = GetParam();
  Receiver window;
  window.message = c.msg;
  window.answer = c.answer;
  ASSERT_NE(window.Create(nullptr, RECT{0, 0, 50, 50}, L"receiver", WS_POPUP, 0), nullptr);
  bool deleted = false;
  auto* item = new Mortal(&deleted);
  ASSERT_TRUE(PostItemMessage(window.m_hWnd, c.msg, item, 0));
  EXPECT_TRUE(IsPostedItemPinned(item)) << "queued: kept";
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.Count(c.msg) > 0; }));
  EXPECT_FALSE(IsPostedItemPinned(item)) << "dispatched: nothing holds the item any more";
  // The row that was hovered or clicked and later removed is freed, and the deletion timer
  // then has nothing left to wait for.
  DelayDeleteControl(item);
  EXPECT_TRUE(uitest::PumpUntil([&] { return deleted; }));
  DestroyWindow(window.m_hWnd);
  uitest::PumpFor(20);
}

INSTANTIATE_TEST_SUITE_P(
    ItemMessages, ItemPinTest,
    ::testing::Values(PinCase{"HotItemLeftToTheBase", WM_CXLIST_HOTITEM, false},
                      PinCase{"ClickAnsweredUnread", WM_CXLIST_CLICK, true},
                      PinCase{"DoubleClickAnsweredUnread", WM_CXLIST_DBLCLK, true},
                      PinCase{"RightClickLeftToTheBase", WM_CXLIST_RBUTTONUP, false},
                      PinCase{"HoverLeftToTheBase", WM_CXLIST_HOVER, false},
                      PinCase{"HostClickAnsweredUnread", WM_CXHOST_ITEMCLICK, true}),
    [](const ::testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });

// While the receiver handles the message the item is still the one that was posted, even when
// the handler runs a nested loop long enough for deferred deletion to pass.
TEST(ItemMessageTest, TheItemLivesWhileItsMessageIsHandled) {
  uitest::BecomeUiThread();
  bool deleted = false;
  auto* item = new Mortal(&deleted);
  struct Nested : Probe<CxCoreUi> {
    bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
      if (msg == WM_CXLIST_CLICK) {
        seen = ItemOfMessage(hwnd, wParam);
        DelayDeleteControl(seen);
        uitest::PumpFor(150);
        alive_after_nested_loop = !*deleted;
        return true;
      }
      return Probe<CxCoreUi>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    }
    CxAncestor* seen = nullptr;
    bool alive_after_nested_loop = false;
    bool* deleted = nullptr;
  } window;
  window.deleted = &deleted;
  ASSERT_NE(window.Create(nullptr, RECT{0, 0, 50, 50}, L"nested", WS_POPUP, 0), nullptr);
  ASSERT_TRUE(PostItemMessage(window.m_hWnd, WM_CXLIST_CLICK, item, 0));
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.seen != nullptr; }));
  EXPECT_EQ(window.seen, item);
  EXPECT_TRUE(window.alive_after_nested_loop);
  EXPECT_TRUE(uitest::PumpUntil([&] { return deleted; }));
  DestroyWindow(window.m_hWnd);
}

}  // namespace
