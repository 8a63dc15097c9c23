// The real program's dialogs as a user meets them: a receiver added by its address is shared to
// and offered again after a restart; the about window shows the version; the log export, driven
// through the toolkit's save dialog, writes a 7-Zip archive of the log files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/shell/info_wnd.h"
#include "tests/app/engine/share/share_harness.h"
#include "tests/app/shell/program/program_fixture.h"
#include "tests/app/shell/program/top_level_windows.h"
#include "tests/support/netns.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"

namespace {

using namespace program_testing;
using Side = testsupport::NetnsPair::Side;
namespace fs = std::filesystem;

// Places on the main window (298 x 423) and its dialogs, in window pixels.
constexpr ScreenPoint kAboutMark{114 + 7, 18 + 7};
constexpr ScreenPoint kAddMark{262 + 12, 68 + 12};
constexpr ScreenPoint kStartButton{kMainWidth / 2, 366 + 17};
constexpr int kAddWidth = 240, kAddHeight = 157;
constexpr ScreenPoint kAddField{20 + 90, 64 + 10};
constexpr ScreenPoint kAddConfirm{kAddWidth / 2, kAddHeight - 42 + 13};
constexpr int kAboutWidth = 256, kAboutHeight = 357;
constexpr ScreenPoint kExportButton{kAboutWidth / 2, 139 + 17};
// The version line: 17 high at 74, grey on the window's near-white.
constexpr int kVersionTop = 74, kVersionBottom = 74 + 17;
constexpr unsigned kAboutBackground = 0xFEFEFE;

std::string SevenZipListing(const fs::path& archive) {
  return RunCommandLine("7zr l '" + archive.string() + "'").first;
}

class ProgramDialogsTest : public ProgramTest {
 protected:
  ScreenPoint On(const TopLevel& window, ScreenPoint p) {
    return ScreenPoint{window.x + p.x, window.y + p.y};
  }
  bool ClickOn(const TopLevel& window, ScreenPoint p) { return ClickAt(On(window, p)); }

  // Clicks "+" and waits for the add-device dialog.
  TopLevel OpenAddDialog(XWindowId main) {
    EXPECT_TRUE(ClickAt(At(main, kAddMark.x, kAddMark.y)));
    TopLevel dialog;
    EXPECT_TRUE(
        WaitUntil([&] { return (dialog = ViewableOfSize(kAddWidth, kAddHeight)).id != 0; }, 10s))
        << "the add-device dialog did not open";
    std::this_thread::sleep_for(300ms);
    return dialog;
  }
  fs::path SettingsFile() const { return data_.path() / "OrvaneTessaro" / "tessaro.ini"; }
};

// The receiver is added by its address (the path for one discovery cannot reach), shared to,
// and remembered once the share has reached it; after a restart the dialog offers the address
// ready to confirm, and confirming it shares to the receiver again.
TEST_F(ProgramDialogsTest, DeviceAddedByAddressIsSharedToAndOfferedAgainAfterARestart) {
  if (std::string reason = sharetest::ShareUnavailableReason(); !reason.empty())
    GTEST_SKIP() << reason;
  std::string error;
  std::unique_ptr<testsupport::NetnsPair> pair = testsupport::NetnsPair::Create(&error);
  ASSERT_TRUE(pair) << error;
  const std::string address = pair->link(0).address_b;
  std::unique_ptr<sharetest::ReceiverProcess> receiver =
      sharetest::ReceiverProcess::Start(*pair, Side::kB, address, {"--name", "会议室"}, &error);
  ASSERT_TRUE(receiver) << error;

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "typed address" : "after the restart");
    std::unique_ptr<testsupport::ChildProcess> program =
        pair->Spawn(Side::kA, {PROGRAM_PATH}, &error);
    ASSERT_TRUE(program) << error;
    const XWindowId main = WaitForMainWindow();
    ASSERT_NE(main, XWindowId{0});

    const TopLevel dialog = OpenAddDialog(main);
    ASSERT_NE(dialog.id, 0UL);
    if (run == 0) {
      ASSERT_TRUE(ClickOn(dialog, kAddField));
      std::this_thread::sleep_for(200ms);
      ASSERT_TRUE(test_input::Type(address));
      std::this_thread::sleep_for(300ms);
      SaveScreenArtifact(dialog.x, dialog.y, dialog.width, dialog.height,
                         "program/add-device-typed");
    } else {
      // Nothing typed: the newest remembered address stands in the field.
      SaveScreenArtifact(dialog.x, dialog.y, dialog.width, dialog.height,
                         "program/add-device-remembered");
    }
    const size_t requests_before = receiver->ReadLog().size();
    ASSERT_TRUE(ClickOn(dialog, kAddConfirm));
    ASSERT_TRUE(WaitUntil([&] { return ViewableOfSize(kAddWidth, kAddHeight).id == 0; }, 5s))
        << "confirm did not close the dialog: the address was not accepted";
    std::this_thread::sleep_for(500ms);
    SaveScreenArtifact(0, 0, 1920, 1080, "program/device-added-" + std::to_string(run));

    // The added device stands first and selected: start, once enabled, shares to it.
    bool requested = false;
    for (int attempt = 0; attempt < 10 && !requested; ++attempt) {
      ASSERT_TRUE(ClickAt(At(main, kStartButton.x, kStartButton.y)));
      requested = receiver->WaitForRecord("in", "ScreenSharedRQ", 2s, requests_before).has_value();
    }
    ASSERT_TRUE(requested) << "start did not ask the added device for a share";
    const sharetest::ReceiverProcess::Status status =
        receiver->WaitForStatus([](const auto& s) { return s.frames >= 3; }, 60s);
    ASSERT_GE(status.frames, 3) << "the device decoded no video";
    EXPECT_TRUE(WaitUntil(
        [&] {
          return shell_testing::ReadText(SettingsFile()).find(address + "#") != std::string::npos;
        },
        10s))
        << "the added device was not remembered: " << shell_testing::ReadText(SettingsFile());

    // The window makes way for the share once it runs (the remembered address may have been
    // there before); a later start brings it back for the exit.
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(main); }, 15s))
        << "the window did not make way for the share";
    Process later({PROGRAM_PATH});
    EXPECT_EQ(later.WaitForExit(60s), 0);
    ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(main); }, 10s));
    ExitThroughConfirmation(main);
    int wait_status = 0;
    ASSERT_TRUE(program->Wait(30000, &wait_status)) << "the program did not end";
    EXPECT_EQ(WEXITSTATUS(wait_status), 0);
  }
  // Remembered once: the same device shared to twice is one entry.
  const std::string settings = shell_testing::ReadText(SettingsFile());
  EXPECT_EQ(settings.find(address + "#"), settings.rfind(address + "#")) << settings;
}

// The about window shows the version the program carries; "日志保存" asks where to save through
// the toolkit's dialog (the path typed as a user types it, without an extension) and writes a
// 7-Zip archive of the run's log folder there, leaving no copy behind.
TEST_F(ProgramDialogsTest, AboutShowsTheVersionAndItsExportWritesASevenZipArchive) {
  Process program({PROGRAM_PATH});
  const XWindowId main = WaitForMainWindow();
  ASSERT_NE(main, XWindowId{0});
  ASSERT_TRUE(ClickAt(At(main, kAboutMark.x, kAboutMark.y)));
  TopLevel about;
  ASSERT_TRUE(
      WaitUntil([&] { return (about = ViewableOfSize(kAboutWidth, kAboutHeight)).id != 0; }, 10s))
      << "the about window did not open";
  std::this_thread::sleep_for(300ms);
  SaveScreenArtifact(about.x, about.y, about.width, about.height, "program/about");
  cairo_surface_t* shown = CaptureScreenArea(about.x, about.y, about.width, about.height);
  ASSERT_NE(shown, nullptr);

  // The same window drawn by this process, whose version text the window's own tests read.
  {
    SetScreenDpiForTesting(96);
    InfoWnd reference;
    ASSERT_NE(reference.CreateInfoWindow(nullptr), nullptr);
    reference.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(reference.m_hWnd); }));
    PumpFor(300ms);
    RECT rect{};
    GetWindowRect(reference.m_hWnd, &rect);
    cairo_surface_t* expected = CaptureScreenArea(rect.left, rect.top, kAboutWidth, kAboutHeight);
    ASSERT_NE(expected, nullptr);
    int left = 0, right = 0, expected_left = 0, expected_right = 0;
    ASSERT_TRUE(InkColumns(shown, kVersionTop, kVersionBottom, kAboutBackground, 40, &left, &right))
        << "no version shown";
    ASSERT_TRUE(InkColumns(expected, kVersionTop, kVersionBottom, kAboutBackground, 40,
                           &expected_left, &expected_right));
    EXPECT_EQ(left, expected_left);
    EXPECT_EQ(right, expected_right);
    EXPECT_NEAR((left + right) / 2, kAboutWidth / 2, 2);
    cairo_surface_destroy(expected);
    DestroyWindow(reference.m_hWnd);
    PumpFor(100ms);
  }
  cairo_surface_destroy(shown);

  shell_testing::TempFolder target;
  const fs::path typed = target.path() / "exported logs";
  const fs::path archive = target.path() / "exported logs.7z";
  ASSERT_TRUE(ClickOn(about, kExportButton));
  TopLevel chooser;
  ASSERT_TRUE(WaitUntil([&] { return (chooser = ViewableAtLeast(400, 300)).id != 0; }, 10s))
      << "no save dialog";
  std::this_thread::sleep_for(800ms);
  SaveScreenArtifact(chooser.x, chooser.y, chooser.width, chooser.height, "program/save-dialog");
  // The name field has the keyboard: the proposed name goes, the path is typed in its place.
  ASSERT_TRUE(test_input::MoveTo(chooser.x + chooser.width / 2, chooser.y + chooser.height / 2));
  ASSERT_TRUE(test_input::Key("End"));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(test_input::Key("BackSpace"));
  ASSERT_TRUE(test_input::Type(typed.string()));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(test_input::Key("Return"));

  EXPECT_TRUE(WaitUntil([&] { return fs::exists(archive); }, 20s)) << "no archive written";
  EXPECT_TRUE(WaitUntil(
      [&] { return !fs::exists(data_.path() / "OrvaneTessaro" / "[LOG]OrvaneTessaro"); }, 20s))
      << "the copy of the logs was left behind";
  const std::string listing = SevenZipListing(archive);
  EXPECT_NE(listing.find("webrtc_log_"), std::string::npos) << listing;
  // The notice of the outcome (264 x 130) goes by its button before the exit is asked for.
  TopLevel notice;
  EXPECT_TRUE(WaitUntil([&] { return (notice = ViewableOfSize(264, 130)).id != 0; }, 10s));
  std::this_thread::sleep_for(300ms);
  SaveScreenArtifact(0, 0, 1920, 1080, "program/export-done");
  if (notice.id != 0) {
    ASSERT_TRUE(ClickOn(notice, ScreenPoint{264 / 2, 130 - 41 + 15}));
    EXPECT_TRUE(WaitUntil([&] { return ViewableOfSize(264, 130).id == 0; }, 5s));
  }

  ExitThroughConfirmation(main);
  EXPECT_EQ(program.WaitForExit(30s), 0);
}

}  // namespace
