// The about window under Xvfb: what it shows, and the log export clicked through XTest.
#include "app/shell/info_wnd.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include "app/base/folders.h"
#include "tests/app/shell/shell_test_folders.h"
#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/screenshot.h"
#include "uilib/base/text_convert.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/dlg_host.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Opens the about window for each test, clicks in it through XTest, and checks its layout, its
// closing and the log export. The export tests replace the save-path chooser with one that returns
// a fixed path, then wait for the message box to appear, which tells them that the export has
// ended. The notice is read from that box, and a successful archive is listed with the external
// 7zr program, so its format is checked by something other than the code that wrote it.
std::string Listing(const fs::path& archive) {
  // The quotes keep a path with spaces in one argument. Error output is merged into the text, so a
  // failed listing shows its reason in the test's message.
  const std::string command = "7zr l '" + archive.string() + "' 2>&1";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

class InfoWndTest : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    ASSERT_NE(about_.CreateInfoWindow(owner_.m_hWnd), nullptr);
    about_.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(about_.m_hWnd); }));
    PumpFor(300ms);
  }

  POINT ExportButton() const {
    RECT rect{};
    GetWindowRect(about_.m_hWnd, &rect);
    return POINT{rect.left + InfoWnd::kWidth / 2, rect.top + 139 + 17};
  }
  // Returns an empty string when the box, its host or the "message" control is not there, so a
  // comparison with a notice fails instead of crashing.
  std::wstring NoticeText() {
    HWND box = about_.messages().GetHwnd();
    auto* host = box != nullptr ? static_cast<CxDlgHost*>(CxDialogImpl::FromHandle(box)) : nullptr;
    CxAncestor* message = host != nullptr ? host->FindByName(L"message", true) : nullptr;
    return message != nullptr ? message->GetText() : L"";
  }

  // The folder comes first because data_home_ uses its path; about_ comes last, so it is built
  // after the variable is set and destroyed before the folder.
  shell_testing::TempFolder data_;
  shell_testing::ScopedEnv data_home_{"XDG_DATA_HOME", data_.path().string()};
  InfoWnd about_;
};

TEST_F(InfoWndTest, ShowsNameAndVersionCentredOnTheMainWindowAndHidesOnClose) {
  RECT rect{};
  GetWindowRect(about_.m_hWnd, &rect);
  SaveWindowArtifact(about_.m_hWnd, "shell-windows/about");
  EXPECT_EQ(rect.right - rect.left, InfoWnd::kWidth);
  EXPECT_EQ(rect.bottom - rect.top, InfoWnd::kHeight);
  EXPECT_NEAR((rect.left + rect.right) / 2, 700, 2);
  CxAncestor* version = about_.FindByName(L"Version", true);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->GetText(), L"1.0.6.58");

  // The close button, 16 left of the right edge and 18 below the top. Closing only hides the
  // window, so Show below brings the same one back with its controls.
  ASSERT_TRUE(test_input::Click(rect.right - 21 + 5, rect.top + 13 + 5));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(about_.m_hWnd); }));
  about_.Show();
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(about_.m_hWnd); }));
  EXPECT_NE(about_.FindByName(L"Version", true), nullptr);
}

TEST_F(InfoWndTest, ExportWritesAnArchiveThe7ZipListerReadsAndSaysSo) {
  const fs::path run = fs::path(WideToUtf8(GetLogFolder())) / "0";
  shell_testing::WriteText(run / "webrtc_log_0", "[2026-12-17 09:00:00.000] first run line\n");
  // The space and the non-ASCII name take the path through the wide and UTF-8 conversions as well
  // as the listing command.
  const fs::path archive = data_.path() / "chosen folder" / "日志 archive.7z";
  fs::create_directories(archive.parent_path());
  std::wstring proposed;
  HWND owner = nullptr;
  about_.SetSavePathChooser([&](const std::wstring& name, HWND chooser_owner) {
    proposed = name;
    owner = chooser_owner;
    return Utf8ToWide(archive.string());
  });

  ASSERT_TRUE(test_input::Click(ExportButton().x, ExportButton().y));
  ASSERT_TRUE(PumpUntil([&] { return about_.messages().GetHwnd() != nullptr; }, 60s));
  PumpFor(300ms);
  SaveWindowArtifact(about_.messages().GetHwnd(), "shell-windows/about-export-written");
  EXPECT_EQ(NoticeText(), InfoWnd::kExportWritten);
  EXPECT_EQ(owner, about_.m_hWnd) << "the chooser is modal to the about window";
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the name open.
  EXPECT_EQ(proposed.rfind(L"Orvane无线投屏日志 - ", 0), 0u);
  EXPECT_EQ(proposed.substr(proposed.size() - 3), L".7z");
  const std::string listing = Listing(archive);
  EXPECT_NE(listing.find("webrtc_log_0"), std::string::npos) << listing;
  EXPECT_FALSE(fs::exists(data_.path() / "OrvaneTessaro" / "[LOG]OrvaneTessaro"));
}

TEST_F(InfoWndTest, FailedExportIsReportedAndCancelDoesNothing) {
  struct Case {
    const char* what;
    std::wstring chosen;
    const wchar_t* notice;  // null: nothing shown
  };
  const Case cases[] = {
      {"cancelled", L"", nullptr},
      {"relative target", L"relative/archive.7z", InfoWnd::kExportFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a box left by an earlier case, so a handle found below belongs to this one.
    about_.messages().Destroy();
    about_.SetSavePathChooser([&](const std::wstring&, HWND) { return c.chosen; });
    ASSERT_TRUE(test_input::Click(ExportButton().x, ExportButton().y));
    if (c.notice == nullptr) {
      // There is no event to wait for when nothing should happen, so a fixed time passes before
      // the absence of a box is checked.
      PumpFor(800ms);
      EXPECT_EQ(about_.messages().GetHwnd(), nullptr);
      EXPECT_FALSE(about_.IsExporting());
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return about_.messages().GetHwnd() != nullptr; }, 60s));
    EXPECT_EQ(NoticeText(), c.notice);
  }
}

}  // namespace
