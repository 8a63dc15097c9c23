// The add-device dialog under Xvfb, typed into and clicked through XTest.
#include "app/shell/add_device_wnd.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "app/base/language_table.h"
#include "app/engine/group_talk_manager.h"
#include "tests/app/shell/shell_test_folders.h"
#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/desktop_services.h"
#include "tests/support/screenshot.h"
#include "uilib/base/text_convert.h"

namespace {

using namespace std::chrono_literals;

// Runs the add-device dialog modally while a timer script plays the user, and checks what typed,
// pasted and remembered addresses turn into. Each test passes Run a list of steps that wait,
// click, type and copy what the window shows into locals. Those locals are checked after Run has
// returned, when the dialog is closed. XDG_DATA_HOME points into a temporary folder during each
// test, and the remembered address is looked for there.
std::wstring FieldText(HWND edit) {
  wchar_t buffer[256] = {};
  GetWindowTextW(edit, buffer, 256);
  return buffer;
}

// A process serving `text` as the PRIMARY selection until it is stopped; ready() once it owns
// the selection (a paste before that would get what an earlier owner left, or nothing).
class PrimarySelection {
 public:
  PrimarySelection(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the whole text is written
    // before xclip opens the file.
    std::ofstream(file, std::ios::binary) << text;
    const unsigned long before = PrimarySelectionOwner();
    pid_ = fork();
    if (pid_ == 0) {
      // -quiet keeps xclip in the foreground, so pid_ stays the process that owns the selection
      // and the destructor's signal reaches it.
      execlp("xclip", "xclip", "-quiet", "-selection", "primary", "-i", file.c_str(), nullptr);
      _exit(127);
    }
    // A failed fork gives -1 and skips the wait. The owner must also differ from the one before,
    // or an earlier owner would pass for this one.
    ready_ = pid_ > 0 && PumpUntil([&] {
               const unsigned long owner = PrimarySelectionOwner();
               return owner != 0 && owner != before;
             });
  }
  bool ready() const { return ready_; }
  ~PrimarySelection() {
    // kill with -1 would signal every process the user may signal, so a failed fork must not get
    // past this check. waitpid then reaps the child.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

class AddDeviceWndTest : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    ASSERT_TRUE(g_LanguageTable.Load("#532", "assistant"));
  }

  // Screen points of the dialog's parts.
  POINT At(int x, int y) const {
    RECT rect{};
    GetWindowRect(dialog_->m_hWnd, &rect);
    return POINT{rect.left + x, rect.top + y};
  }
  POINT Field() const { return At(20 + 90, 64 + 10); }
  // 157 - 42 + 13 is 128 down from the top. 157 is the dialog's height, which the placeholder test
  // checks, so a new height moves this point too.
  POINT Confirm() const { return At(120, 157 - 42 + 13); }
  POINT Close() const { return At(240 - 17 + 4, 8 + 4); }

  bool Shown() const { return dialog_->m_hWnd != nullptr && IsWindowVisible(dialog_->m_hWnd); }
  static bool ClickAt(POINT p) { return test_input::Click(p.x, p.y); }

  // Runs the dialog with the script's steps; the script's rescue closes it.
  INT_PTR Run(std::vector<TimerScript::Step> steps, bool* timed_out) {
    // Must exist before the call below, which blocks until the dialog closes. The rescue posts
    // WM_CLOSE so that the call still returns when the steps get stuck.
    TimerScript script(std::move(steps), [this] {
      if (dialog_->m_hWnd != nullptr) PostMessageW(dialog_->m_hWnd, WM_CLOSE, 0, 0);
    });
    const INT_PTR result = RunAddDeviceDialog(*dialog_, owner_.m_hWnd);
    *timed_out = script.timed_out();
    return result;
  }

  // The order of these members matters: data_home_ reads the path of data_, and dialog_ is built
  // after both and destroyed before them.
  shell_testing::TempFolder data_;
  shell_testing::ScopedEnv data_home_{"XDG_DATA_HOME", data_.path().string()};
  std::unique_ptr<AddDeviceWnd> dialog_ = std::make_unique<AddDeviceWnd>();
};

struct TypedCase {
  const char* what;
  const char* typed;
  const wchar_t* shown;
  bool hint;
  const char* confirmed;  // null: the dialog is closed instead
};

// clang-format off
const TypedCase kTypedCases[] = {
  {"dot after three digits",   "192",            L"192.",      false, nullptr},
  {"first octet over 223",     "300",            L"223.",      true,  nullptr},
  {"letters removed",          "1a0.0b.0.5",     L"10.0.0.5",  false, "10.0.0.5"},
  {"leading zeros confirmed",  "192.008.000.1",  L"192.008.000.1", false, "192.8.0.1"},
};
// clang-format on

TEST_F(AddDeviceWndTest, TypedAddressesAreCheckedAndConfirmedNormalised) {
  for (const TypedCase& c : kTypedCases) {
    SCOPED_TRACE(c.what);
    // A new dialog for each case, so no text or hint is left over from the case before.
    dialog_ = std::make_unique<AddDeviceWnd>();
    std::wstring shown;
    bool hint = false, confirm = false, timed_out = false;
    const INT_PTR result =
        Run({[&] { return Shown(); }, WaitStep(200), [&] { return ClickAt(Field()); },
             WaitStep(200), [&] { return test_input::Type(c.typed); }, WaitStep(400),
             [&] {
               // Read before the click below, which ends the dialog and takes the field's window
               // with it.
               shown = FieldText(dialog_->GetField());
               hint = dialog_->FieldState().hint_visible;
               confirm = dialog_->FieldState().confirm_enabled;
               if (c.hint) SaveWindowArtifact(dialog_->m_hWnd, "shell-windows/add-device-hint");
               return ClickAt(c.confirmed ? Confirm() : Close());
             }},
            &timed_out);
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(hint, c.hint);
    EXPECT_EQ(confirm, c.confirmed != nullptr);
    EXPECT_EQ(result, c.confirmed ? IDOK : IDCANCEL);
    if (c.confirmed) {
      EXPECT_EQ(dialog_->GetAddress(), c.confirmed);
    }
  }
}

TEST_F(AddDeviceWndTest, PlaceholderLeavesOnFocusAndConfirmStaysOff) {
  std::wstring before, focused;
  RECT rect{};
  bool timed_out = false;
  Run({[&] { return Shown(); }, WaitStep(300),
       [&] {
         before = FieldText(dialog_->GetField());
         GetWindowRect(dialog_->m_hWnd, &rect);
         SaveWindowArtifact(dialog_->m_hWnd, "shell-windows/add-device-empty");
         return ClickAt(Field());
       },
       WaitStep(300),
       [&] {
         focused = FieldText(dialog_->GetField());
         return ClickAt(Close());
       }},
      &timed_out);
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(before, kAddressPlaceholder);
  EXPECT_EQ(focused, L"");
  EXPECT_FALSE(dialog_->FieldState().confirm_enabled);
  EXPECT_EQ(rect.right - rect.left, 240);
  EXPECT_EQ(rect.bottom - rect.top, 157);
  EXPECT_NEAR((rect.left + rect.right) / 2, 700, 2);
}

// Megabytes pasted into the field: it takes what fits, cleans it, and stays responsive.
TEST_F(AddDeviceWndTest, HugePasteNeitherHangsNorOverflows) {
  std::string junk;
  // 1,600,000 characters, with digits and dots mixed among letters and colons, so cutting to
  // length alone would not pass the check on the characters.
  for (int i = 0; i < 400000; ++i) junk += "x1:.";
  PrimarySelection primary(data_.path() / "paste.txt", junk);
  ASSERT_TRUE(primary.ready());
  std::wstring shown;
  bool timed_out = false;
  Run({[&] { return Shown(); }, WaitStep(300), [&] { return ClickAt(Field()); }, WaitStep(200),
       [&] { return test_input::Click(Field().x, Field().y, 2); },
       [&] { return !FieldText(dialog_->GetField()).empty(); }, WaitStep(300),
       [&] {
         shown = FieldText(dialog_->GetField());
         SaveWindowArtifact(dialog_->m_hWnd, "shell-windows/add-device-paste");
         return ClickAt(Close());
       }},
      &timed_out);
  EXPECT_FALSE(timed_out);
  EXPECT_LE(shown.size(), kAddressFieldLimit);
  EXPECT_EQ(shown.find_first_not_of(L"0123456789."), std::wstring::npos) << WideToUtf8(shown);
}

// An address confirmed in the dialog is added to the engine; once a share to it has reached
// it, it is in the settings file, and the next start's dialog offers it ready to confirm.
TEST_F(AddDeviceWndTest, ConfirmedDeviceIsRememberedAcrossARestart) {
  bool timed_out = false;
  ASSERT_EQ(Run({[&] { return Shown(); }, WaitStep(200), [&] { return ClickAt(Field()); },
                 WaitStep(200), [&] { return test_input::Type("10.20.30.40"); }, WaitStep(300),
                 [&] { return ClickAt(Confirm()); }},
                &timed_out),
            IDOK);
  ASSERT_FALSE(timed_out);
  const std::string address = dialog_->GetAddress();
  ASSERT_EQ(address, "10.20.30.40");
  {
    // The manager lives only in this block, so it is gone before the file is read and the second
    // dialog opens.
    GroupTalkManager manager;
    ASSERT_TRUE(manager.AddManualDevice(address));
    manager.SaveManualIP(address);  // a manual device's id is its address
  }
  EXPECT_NE(shell_testing::ReadText(data_.path() / "OrvaneTessaro" / "tessaro.ini")
                .find("10.20.30.40#10.20.30.40"),
            std::string::npos);

  // Stands for the restart: a new object holds nothing of the first dialog, and this time no step
  // types an address.
  dialog_ = std::make_unique<AddDeviceWnd>();
  std::wstring offered;
  bool confirm = false;
  const INT_PTR result =
      Run({[&] { return Shown(); }, WaitStep(300),
           [&] {
             offered = FieldText(dialog_->GetField());
             confirm = dialog_->FieldState().confirm_enabled;
             SaveWindowArtifact(dialog_->m_hWnd, "shell-windows/add-device-remembered");
             return ClickAt(Confirm());
           }},
          &timed_out);
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(offered, L"10.20.30.40");
  EXPECT_TRUE(confirm);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog_->GetAddress(), "10.20.30.40");
}

}  // namespace
