// The skinned message box in a real window under Xvfb, pressed and released through XTest.
#include "app/shell/msg_box.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/desktop_services.h"
#include "tests/support/screenshot.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/wnd_task.h"

namespace {

using namespace std::chrono_literals;

constexpr POINT kOwnerCentre{700, 500};

// The top-level window at the owner's centre: the box, once shown over it.
HWND BoxOverOwner() { return WindowFromPoint(kOwnerCentre); }

RECT RectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// A warp into a window brings an enter, not a move: arrive with two moves.
bool MoveInto(int x, int y) { return test_input::MoveTo(x - 4, y) && test_input::MoveTo(x, y); }

class MsgBoxTest : public ShellWindowTest {
 protected:
  // Waits until a box other than the owner shows at the owner's centre and has painted.
  std::vector<TimerScript::Step> WaitForBox(HWND* box) {
    return {[this, box] {
              *box = BoxOverOwner();
              return *box != nullptr && *box != owner_.m_hWnd && IsWindowVisible(*box);
            },
            WaitStep(400)};
  }
  // Ends any box still open when a script runs out of time.
  static void CloseBox() {
    HWND box = BoxOverOwner();
    if (box != nullptr) PostMessageW(box, WM_CLOSE, 0, 0);
  }
};

TEST_F(MsgBoxTest, ConfirmationShowsItsTextsAndEndsOnThePressOfAffirm) {
  MsgBox box(owner_.m_hWnd);
  box.Init(kMsgBoxAffirmCancel);
  box.SetText(L"请确认是否退出无线投屏?");
  box.SetAffirmText(L"确 定");
  box.SetCancelText(L"取 消");
  HWND shown = nullptr;
  RECT rect{};
  bool endedWhilePressed = false;
  std::vector<TimerScript::Step> steps = WaitForBox(&shown);
  steps.push_back([&] {
    rect = RectOf(shown);
    SaveWindowArtifact(shown, "shell-windows/msg-box-confirm");
    return MoveInto(rect.left + 21 + 53, rect.top + 68 + 18) && test_input::Press(1);
  });
  // The button is held until the box has gone (or for about 3 s).
  auto waits = std::make_shared<int>(0);
  steps.push_back([&, waits] {
    if (IsWindow(shown) && ++*waits < 75) return false;
    endedWhilePressed = !IsWindow(shown);
    return test_input::Release(1);
  });
  TimerScript script(std::move(steps), &CloseBox);
  const INT_PTR code = box.DoModal();
  EXPECT_TRUE(PumpUntil([&] { return script.finished(); }));
  EXPECT_FALSE(script.timed_out());
  EXPECT_EQ(code, IDOK);
  EXPECT_TRUE(box.Affirmed());
  EXPECT_TRUE(endedWhilePressed);
  EXPECT_EQ(box.Host().m_hWnd, nullptr);
  // 284 x 130, centred over the owner.
  EXPECT_EQ(rect.right - rect.left, 284);
  EXPECT_EQ(rect.bottom - rect.top, 130);
  EXPECT_NEAR((rect.left + rect.right) / 2, kOwnerCentre.x, 2);
  EXPECT_NEAR((rect.top + rect.bottom) / 2, kOwnerCentre.y, 2);
}

TEST_F(MsgBoxTest, CancelEndsOnlyWhenReleasedOverIt) {
  MsgBox box(owner_.m_hWnd);
  box.Init(kMsgBoxAffirmCancel);
  box.SetText(L"您是否关闭无线投屏并退出共享?");
  HWND shown = nullptr;
  bool openWhilePressed = false;
  std::vector<TimerScript::Step> steps = WaitForBox(&shown);
  steps.push_back([&] {
    const RECT rect = RectOf(shown);
    return MoveInto(rect.left + 144 + 52, rect.top + 68 + 17) && test_input::Press(1);
  });
  steps.push_back(WaitStep(300));
  steps.push_back([&] {
    openWhilePressed = IsWindowVisible(shown);
    SaveWindowArtifact(shown, "shell-windows/msg-box-cancel-pressed");
    return test_input::Release(1);
  });
  TimerScript script(std::move(steps), &CloseBox);
  EXPECT_EQ(box.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.timed_out());
  EXPECT_TRUE(openWhilePressed);
  EXPECT_FALSE(box.Affirmed());
}

// Each box answers for itself: a box closed without its buttons never repeats the answer of the
// box before it.
TEST_F(MsgBoxTest, EachBoxHasItsOwnAnswer) {
  HWND shown = nullptr;
  {
    std::vector<TimerScript::Step> steps = WaitForBox(&shown);
    steps.push_back([&] {
      const RECT rect = RectOf(shown);
      return test_input::Click(rect.left + 74, rect.top + 86);
    });
    TimerScript script(std::move(steps), &CloseBox);
    EXPECT_TRUE(ShowMsgBox(kMsgBoxAffirmCancel, owner_.m_hWnd, L"", L"first", L"", L""));
    EXPECT_FALSE(script.timed_out());
  }
  PumpFor(200ms);
  {
    std::vector<TimerScript::Step> steps = WaitForBox(&shown);
    steps.push_back([&] { return PostMessageW(shown, WM_CLOSE, 0, 0) != FALSE; });
    TimerScript script(std::move(steps), &CloseBox);
    EXPECT_FALSE(ShowMsgBox(kMsgBoxAffirmCancel, owner_.m_hWnd, L"", L"second", L"", L""));
    EXPECT_FALSE(script.timed_out());
  }
}

TEST_F(MsgBoxTest, ButtonsAndTextsByKind) {
  struct Case {
    int kind;
    const wchar_t* affirm;  // text of the first "affirm", null when none
    const wchar_t* cancel;  // text of "cancel", null when none
  };
  const Case cases[] = {
      {kMsgBoxAffirmCancel, L"确定", L"取消"},
      {kMsgBoxLeaveMeeting, L"退出", nullptr},
      {kMsgBoxAffirmOnly, L"确定", nullptr},
      // Unknown kinds still get a way out.
      {0x1234, L"确 定", nullptr},
  };
  for (const Case& c : cases) {
    MsgBox box(owner_.m_hWnd);
    box.Init(c.kind);
    box.SetText(L"text");
    box.SetCaption(L"caption");  // no layout has a caption
    box.SetCancelText(L"dropped unless there is a cancel");
    CxAncestor* affirm = box.Host().FindByName(L"affirm", true);
    CxAncestor* cancel = box.Host().FindByName(L"cancel", true);
    ASSERT_NE(affirm, nullptr) << c.kind;
    EXPECT_EQ(affirm->GetText(), c.affirm) << c.kind;
    if (c.cancel == nullptr) {
      EXPECT_EQ(cancel, nullptr) << c.kind;
    } else {
      ASSERT_NE(cancel, nullptr);
      EXPECT_EQ(cancel->GetText(), L"dropped unless there is a cancel");
    }
    EXPECT_EQ(box.Host().FindByName(L"caption", true), nullptr) << c.kind;
    EXPECT_EQ(box.Host().FindByName(L"warning", true)->GetText(), L"text");
  }
}

TEST_F(MsgBoxTest, BoxOfAnUnknownKindEndsOnItsOneButton) {
  HWND shown = nullptr;
  std::vector<TimerScript::Step> steps = WaitForBox(&shown);
  steps.push_back([&] {
    const RECT rect = RectOf(shown);
    SaveWindowArtifact(shown, "shell-windows/msg-box-unknown-kind");
    return test_input::Click(rect.left + 88 + 53, rect.top + 68 + 18);
  });
  TimerScript script(std::move(steps), &CloseBox);
  EXPECT_TRUE(ShowMsgBox(0x1234, owner_.m_hWnd, L"", L"投屏中断，请检查网络设置", L"", L""));
  EXPECT_FALSE(script.timed_out());
}

// With a window manager, a click on the owner neither raises it over the box nor reaches it;
// the box still takes its own click.
TEST_F(MsgBoxTest, UnderAWindowManagerTheBoxStaysAboveItsOwner) {
  WindowManager wm;
  PumpFor(300ms);
  MsgBox box(owner_.m_hWnd);
  box.Init(kMsgBoxAffirmCancel);
  box.SetText(L"请确认是否退出无线投屏?");
  bool onTop = false;
  auto settle = std::make_shared<int>(0);
  TimerScript script(
      {[&] { return box.Host().m_hWnd != nullptr && IsWindowVisible(box.Host().m_hWnd); },
       WaitStep(600),
       [&] {
         const RECT owner = RectOf(owner_.m_hWnd);
         return test_input::Click(owner.left + 20, owner.bottom - 20);
       },
       WaitStep(400),
       [&] {
         const RECT rect = RectOf(box.Host().m_hWnd);
         const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
         onTop = WindowFromPoint(centre) == box.Host().m_hWnd;
         SaveScreenArtifact(rect.left - 60, rect.top - 60, 404, 250,
                            "shell-windows/msg-box-with-window-manager");
         return test_input::Click(rect.left + 74, rect.top + 86);
       }},
      [&] { box.OnCancel(); });
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_FALSE(script.timed_out());
  EXPECT_TRUE(box.Affirmed());
  EXPECT_TRUE(onTop);
  EXPECT_TRUE(IsWindowEnabled(owner_.m_hWnd));
}

int g_ticks = 0;
void CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

TEST_F(MsgBoxTest, ModalBoxKeepsPostedMessagesAndTimersRunning) {
  g_ticks = 0;
  int posted = 0;
  HWND shown = nullptr;
  std::vector<TimerScript::Step> steps = WaitForBox(&shown);
  steps.push_back([&] {
    // Posted from inside the box's loop; each runs there too.
    PostWindowTask(owner_.m_hWnd, [&] {
      ++posted;
      PostWindowTask(owner_.m_hWnd, [&] { ++posted; });
    });
    return true;
  });
  steps.push_back([&] { return g_ticks >= 3 && posted == 2; });
  steps.push_back([&] {
    const RECT rect = RectOf(shown);
    return test_input::Click(rect.left + 74, rect.top + 86);
  });
  const UINT_PTR ticker = SetTimer(nullptr, 0, 30, &CountTick);
  TimerScript script(std::move(steps), &CloseBox);
  EXPECT_TRUE(ShowMsgBox(kMsgBoxAffirmCancel, owner_.m_hWnd, L"", L"timers", L"", L""));
  KillTimer(nullptr, ticker);
  EXPECT_FALSE(script.timed_out());
  EXPECT_EQ(posted, 2);
  EXPECT_GE(g_ticks, 3);
}

}  // namespace
