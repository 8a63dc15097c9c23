/*
 * Sends item and keyboard messages to a parent window and checks that its child gets each one back
 * once, with OCM__BASE added. Every case builds a fresh parent and child in SetUp; both are
 * Recorders, and the child's list is the evidence. SendMessageW returns only when the parent is
 * done with the message, so the list can be read straight after it.
 */
#include "uilib/windows/wnd_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win/owner_draw.h"
#include "platform/win/win.h"
#include "tests/uilib/base/ui_loop.h"

namespace {

// A window that records the messages its map sees and leaves them to default processing.
class Recorder : public CxWindowImpl {
 public:
  bool ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT&, DWORD mapId) override {
    // Calls for another map id leave no entry, so the count covers the main map only.
    if (mapId == 0) seen.push_back(msg);
    return false;
  }
  std::vector<UINT> seen;
};

struct ReflectCase {
  const char* name;
  UINT msg;
};

// Test names stay the same from run to run: the case prints as its name.
void PrintTo(const ReflectCase& c, std::ostream* os) { *os << c.name; }

class ReflectionTest : public ::testing::TestWithParam<ReflectCase> {
 protected:
  void SetUp() override {
    uitest::BecomeUiThread();
    // The parent comes first because the child needs its handle. A failed assertion here also
    // skips the test body.
    ASSERT_NE(parent_.Create(nullptr, RECT{0, 0, 200, 200}, L"parent", WS_POPUP, 0), nullptr);
    ASSERT_NE(child_.Create(parent_.m_hWnd, RECT{0, 0, 50, 50}, L"child", WS_CHILD, 0, kChildId),
              nullptr);
  }
  // Windows destroys child windows along with their parent, so the child needs no call of its own.
  void TearDown() override { DestroyWindow(parent_.m_hWnd); }

  static constexpr int kChildId = 7;
  Recorder parent_;
  Recorder child_;
};

// A child's owner-draw and list box notifications come back to the child, 0x2000 above.
TEST_P(ReflectionTest, TheNotificationGoesBackToTheChildThatSentIt) {
  const UINT msg = GetParam().msg;
  DRAWITEMSTRUCT draw;
  draw.CtlID = kChildId;
  draw.hwndItem = child_.m_hWnd;
  // This structure has no window handle, unlike the other three, so CtlID is all it says about its
  // sender.
  MEASUREITEMSTRUCT measure;
  measure.CtlID = kChildId;
  COMPAREITEMSTRUCT compare;
  compare.CtlID = kChildId;
  compare.hwndItem = child_.m_hWnd;
  DELETEITEMSTRUCT removed;
  removed.CtlID = kChildId;
  removed.hwndItem = child_.m_hWnd;
  // The two keyboard messages carry the list box handle itself; the other four replace it with a
  // pointer to their structure.
  LPARAM lParam = reinterpret_cast<LPARAM>(child_.m_hWnd);
  if (msg == WM_DRAWITEM) lParam = reinterpret_cast<LPARAM>(&draw);
  if (msg == WM_MEASUREITEM) lParam = reinterpret_cast<LPARAM>(&measure);
  if (msg == WM_COMPAREITEM) lParam = reinterpret_cast<LPARAM>(&compare);
  if (msg == WM_DELETEITEM) lParam = reinterpret_cast<LPARAM>(&removed);
  SendMessageW(parent_.m_hWnd, msg, kChildId, lParam);
  // WM_DRAWITEM is 0x002B, so the child must hold 0x202B. Exactly one entry rules out a message
  // reflected twice as well as a lost one.
  EXPECT_EQ(std::count(child_.seen.begin(), child_.seen.end(), OCM__BASE + msg), 1);
}

INSTANTIATE_TEST_SUITE_P(OwnerDraw, ReflectionTest,
                         ::testing::Values(ReflectCase{"DrawItem", WM_DRAWITEM},
                                           ReflectCase{"MeasureItem", WM_MEASUREITEM},
                                           ReflectCase{"CompareItem", WM_COMPAREITEM},
                                           ReflectCase{"DeleteItem", WM_DELETEITEM},
                                           ReflectCase{"VKeyToItem", WM_VKEYTOITEM},
                                           ReflectCase{"CharToItem", WM_CHARTOITEM}),
                         [](const ::testing::TestParamInfo<ReflectCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
