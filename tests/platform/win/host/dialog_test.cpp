// Dialogs on the built-in template: the modal loop keeps the program running, the owner alone
// is disabled, and the EDIT is a real text field.

#include <algorithm>

#include "platform/gfx/gdi_dc.h"
#include "tests/platform/win/host/host_fixture.h"

namespace hosttest {
namespace {

using std::chrono::milliseconds;

// The first is posted to the owner window, the second to the thread with no window, so each takes
// a different way through the modal loop.
constexpr UINT kOwnerPing = WM_APP + 1;
constexpr UINT kThreadPing = WM_APP + 2;

// What one dialog run saw; the dialog procedure reaches it through the creation parameter.
struct DialogRun {
  HWND owner = nullptr;
  HWND dialog = nullptr;
  int ticks = 0;
  int windowless_ticks = 0;
  bool owner_disabled_while_open = false;
  std::function<void(DialogRun&, HWND, UINT, WPARAM, LPARAM)> on_message;
  std::vector<UINT> edit_notifications;
  int colour_queries = 0;
};

// The run that RunProc and WindowlessTick work on. Timer callbacks without a window get no context
// of their own, so it has to be global; WM_INITDIALOG sets it and TearDown clears it, which means
// one dialog at a time.
DialogRun* g_run = nullptr;

INT_PTR RunProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    g_run = reinterpret_cast<DialogRun*>(lParam);
    g_run->dialog = dialog;
  }
  // Some messages, such as WM_SETFONT, can come before WM_INITDIALOG, when there is no run yet;
  // FALSE leaves them to the default handling.
  if (g_run == nullptr) return FALSE;
  if (message == WM_COMMAND && LOWORD(wParam) == kDialogTemplateEditId) {
    g_run->edit_notifications.push_back(HIWORD(wParam));
  }
  if (message == WM_CTLCOLOREDIT) {
    ++g_run->colour_queries;
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(200, 0, 0));
    // The answer to this message is a brush, so FALSE supplies none and leaves the default one.
    // Returning here also keeps colour queries away from on_message.
    return FALSE;
  }
  if (g_run->on_message) g_run->on_message(*g_run, dialog, message, wParam, lParam);
  // TRUE lets the dialog manager give the first focus itself.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

void WindowlessTick(HWND, UINT, UINT_PTR, DWORD) {
  if (g_run != nullptr) ++g_run->windowless_ticks;
}

class DialogTest : public HostTest {
 protected:
  void TearDown() override {
    // The hook and g_run refer to locals of the test body, which are gone by now. Both must be
    // cleared before the base class turns the message loop again.
    SetPreTranslateHook(nullptr);
    g_run = nullptr;
    HostTest::TearDown();
  }
};

TEST_F(DialogTest, ModalLoopKeepsPostsTimersAndThreadMessagesRunning) {
  const HWND owner = Keep(ShowWindowAt(100, 100, 400, 300));
  const HWND bystander = Keep(ShowWindowAt(600, 100, 200, 150));
  std::vector<UINT> hooked;
  // A thread message has no window to be dispatched to, so this hook is where the test sees it.
  // TRUE marks it as handled; other messages go on as usual.
  SetPreTranslateHook([&](MSG* msg) -> BOOL {
    if (msg->hwnd == nullptr && msg->message == kThreadPing) {
      hooked.push_back(msg->message);
      return TRUE;
    }
    return FALSE;
  });
  DialogRun run;
  run.owner = owner;
  UINT_PTR windowless = 0;
  run.on_message = [&](DialogRun& r, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
      SetTimer(dialog, 7, 20, nullptr);
      // Without a window the system picks the timer id, which has to be kept for KillTimer.
      windowless = SetTimer(nullptr, 0, 20, &WindowlessTick);
      // Both messages are queued before the modal loop starts, so it is that loop which must
      // deliver them.
      PostMessage(owner, kOwnerPing, 0, 0);
      PostThreadMessage(GetCurrentThreadId(), kThreadPing, 0, 0);
    }
    if (message == WM_TIMER && wParam == 7) {
      ++r.ticks;
      r.owner_disabled_while_open = !IsWindowEnabled(owner);
      // The dialog ends once its own timer, the windowless timer and the post to the owner have
      // all got through, so the result 42 already proves that the loop served them.
      if (r.ticks >= 3 && r.windowless_ticks >= 3 && !Logged(kOwnerPing, owner).empty()) {
        KillTimer(dialog, 7);
        EndDialog(dialog, 42);
      }
    }
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress), owner, &RunProc,
                            reinterpret_cast<LPARAM>(&run)),
            42);
  // This timer belongs to no window, so it does not end with the dialog and would go on calling
  // WindowlessTick.
  KillTimer(nullptr, windowless);
  EXPECT_GE(run.ticks, 3);
  EXPECT_TRUE(run.owner_disabled_while_open);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowEnabled(bystander));  // only the owner was disabled
  EXPECT_EQ(hooked, std::vector<UINT>{kThreadPing});
  EXPECT_FALSE(IsWindow(run.dialog));
}

TEST_F(DialogTest, TemplateGivesTheSizedDialogAndItsHiddenEdit) {
  const HWND owner = Keep(ShowWindowAt(100, 100, 400, 300));
  struct Case {
    int dpi;
    LONG width, height, edit_width, edit_x, edit_y;
  };
  // Dialog units at base units of 6 x 13 pixels per 96 DPI.
  const Case cases[] = {{96, 239, 141, 192, 20, 52}, {144, 358, 212, 288, 29, 78}};
  // Each size is rounded from dialog units at its own DPI, so the second row is not exactly one
  // and a half times the first: 239 pixels become 358, and 141 become 212.
  for (const Case& c : cases) {
    SetHostScreenDpiForTesting(c.dpi);
    DialogRun run;
    RECT dialog_rect{};
    RECT edit_rect{};
    run.on_message = [&](DialogRun&, HWND dialog, UINT message, WPARAM, LPARAM) {
      if (message != WM_INITDIALOG) return;
      // Measured while the dialog exists; DialogBoxParamW has destroyed it by the time it returns.
      GetWindowRect(dialog, &dialog_rect);
      const HWND edit = GetDlgItem(dialog, kDialogTemplateEditId);
      GetWindowRect(edit, &edit_rect);
      EXPECT_FALSE(IsWindowVisible(edit));
      EXPECT_FALSE(IsWindowEnabled(edit));
      EndDialog(dialog, IDCANCEL);
    };
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress), owner, &RunProc,
                              reinterpret_cast<LPARAM>(&run)),
              IDCANCEL);
    SetHostScreenDpiForTesting(0);
    EXPECT_EQ(dialog_rect.right - dialog_rect.left, c.width) << c.dpi;
    EXPECT_EQ(dialog_rect.bottom - dialog_rect.top, c.height) << c.dpi;
    EXPECT_EQ(edit_rect.right - edit_rect.left, c.edit_width) << c.dpi;
    EXPECT_EQ(edit_rect.left - dialog_rect.left, c.edit_x) << c.dpi;
    EXPECT_EQ(edit_rect.top - dialog_rect.top, c.edit_y) << c.dpi;
  }
  // An unknown template makes the call fail with -1 before any WM_INITDIALOG, so the null creation
  // parameter is not read.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(532), owner, &RunProc, 0), -1);
}

TEST_F(DialogTest, TypedTextReachesTheEditWithItsNotifications) {
  const HWND owner = Keep(ShowWindowAt(100, 100, 400, 300));
  DialogRun run;
  std::wstring typed;
  size_t changes_before_set = 0;
  size_t changes_after_set = 0;
  run.on_message = [&](DialogRun& r, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    const HWND edit = GetDlgItem(dialog, kDialogTemplateEditId);
    if (message == WM_INITDIALOG) {
      // The template creates the edit hidden and disabled, and it needs to be visible and enabled
      // to take the focus.
      ShowWindow(edit, SW_SHOW);
      EnableWindow(edit, TRUE);
      SetTimer(dialog, 1, 50, nullptr);
    }
    if (message != WM_TIMER || wParam != 1) return;
    ++r.ticks;
    // Waits about 150 ms, three ticks of 50, so the dialog is on screen before keys are sent.
    if (r.ticks == 3) {
      SetFocus(edit);
      test_input::Type("ab1");
    }
    // The keys come back through the display server in their own time, so later ticks look for the
    // finished text instead of expecting it at once.
    if (r.ticks > 3 && GetWindowTextString(edit) == L"ab1") {
      typed = GetWindowTextString(edit);
      changes_before_set = r.edit_notifications.size();
      SetWindowTextW(edit, L"x");  // reports the change before it returns
      changes_after_set = r.edit_notifications.size();
      KillTimer(dialog, 1);
      EndDialog(dialog, IDOK);
    }
    // Gives up after about 10 seconds, 200 ticks of 50 ms; IDABORT then fails the check for IDOK
    // instead of leaving the loop running.
    if (r.ticks > 200) EndDialog(dialog, IDABORT);
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress), owner, &RunProc,
                            reinterpret_cast<LPARAM>(&run)),
            IDOK);
  EXPECT_EQ(typed, L"ab1");
  ASSERT_FALSE(run.edit_notifications.empty());
  EXPECT_EQ(run.edit_notifications.front(), EN_SETFOCUS);
  EXPECT_EQ(std::count(run.edit_notifications.begin(), run.edit_notifications.end(), EN_CHANGE),
            4);  // three typed characters and the text set
  EXPECT_EQ(changes_after_set, changes_before_set + 1);
  EXPECT_GT(run.colour_queries, 0);
}

TEST_F(DialogTest, ModelessDialogStaysHiddenUntilShownAndEndDialogHidesIt) {
  const HWND owner = Keep(ShowWindowAt(100, 100, 400, 300));
  DialogRun run;
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress), owner,
                                         &RunProc, reinterpret_cast<LPARAM>(&run));
  ASSERT_NE(dialog, nullptr);
  // Covers a test that stops early. On the normal path the dialog is destroyed below, and
  // tear-down skips handles that are no longer windows.
  Keep(dialog);
  // WM_INITDIALOG is sent during creation, so the run knows its dialog before the call returns.
  EXPECT_EQ(run.dialog, dialog);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowEnabled(owner));  // a modeless dialog leaves its owner alone
  ShowWindow(dialog, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(dialog));
  // The dialog manager's default: closing asks for IDCANCEL.
  std::vector<WPARAM> commands;
  run.on_message = [&](DialogRun&, HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) commands.push_back(wParam);
  };
  SendMessage(dialog, WM_CLOSE, 0, 0);
  // Pumps because the command may be posted rather than sent from inside WM_CLOSE.
  EXPECT_TRUE(PumpUntil([&] { return !commands.empty(); }));
  EXPECT_EQ(commands, std::vector<WPARAM>{static_cast<WPARAM>(IDCANCEL)});
  // RunProc does nothing about IDCANCEL, so the dialog is still there. EndDialog merely hides a
  // modeless dialog, and destroying it is left to the caller.
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(EndDialog(dialog, IDOK));
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(DestroyWindow(dialog));
}

TEST_F(DialogTest, EditReportsLosingTheFocus) {
  const HWND owner = Keep(ShowWindowAt(100, 100, 400, 300));
  DialogRun run;
  const HWND dialog = Keep(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress),
                                              owner, &RunProc, reinterpret_cast<LPARAM>(&run)));
  const HWND edit = GetDlgItem(dialog, kDialogTemplateEditId);
  ShowWindow(dialog, SW_SHOW);
  ShowWindow(edit, SW_SHOW);
  EnableWindow(edit, TRUE);
  SetFocus(edit);
  EXPECT_EQ(GetFocus(), edit);
  SetFocus(dialog);
  // The exact list also shows that showing and enabling the edit report nothing.
  EXPECT_EQ(run.edit_notifications, (std::vector<UINT>{EN_SETFOCUS, EN_KILLFOCUS}));
  // A disabled edit takes no focus.
  EnableWindow(edit, FALSE);
  // SetFocus returns the window that had the focus before, or null when it fails; the focus must
  // then stay where it was.
  EXPECT_EQ(SetFocus(edit), nullptr);
  EXPECT_EQ(GetFocus(), dialog);
}

}  // namespace
}  // namespace hosttest
