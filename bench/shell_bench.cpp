// Shell benchmark on an Xvfb of its own, the program and the simulated receiver in two network
// namespaces (needs root):
//  1. start-up: from the start of the real program to its main window shown, less the 2000 ms
//     the splash is meant to stand (no updater sits beside the build, so nothing waits for one),
//     against a minimal GTK 3 program that opens one window of the same size; goal: at most
//     1.5x. The program's first window (the splash) is printed beside it.
//  2. share start: from the click on "开始投屏" to the first frame the receiver decodes (the
//     program's second share, so its media pieces are loaded), against the engine driven
//     directly in the same run (the share benchmark's path, ConnectToPeer on the engine's UI
//     thread, after a warm-up share); goal: the program adds under 10%. The first share of each
//     started program is timed from the click too; goal: median under 500 ms.
// Both sides of each comparison are interleaved round by round (who goes first alternates) and
// repeated; medians and spreads are printed beside the goals.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/language_table.h"
#include "app/engine/conductor.h"
#include "bench/interleave.h"
#include "tests/app/engine/share/share_harness.h"
#include "tests/support/netns.h"
#include "tests/support/xtest_input.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#undef Status

namespace {

using namespace std::chrono_literals;
using sharetest::Clock;
using sharetest::EngineHost;
using sharetest::ReceiverProcess;
using sharetest::XvfbScreen;
using Side = testsupport::NetnsPair::Side;
namespace fs = std::filesystem;

constexpr char kGuid[] = "receiver-sim-0001";
constexpr int kMainWidth = 298, kMainHeight = 423;
constexpr int kSplashWidth = 300, kSplashHeight = 180;
constexpr int kFloatingSize = 46;
constexpr auto kSplashStands = 2000ms;
constexpr int kStartupRounds = 20;
constexpr int kShareRounds = 6;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Top-level windows as they are mapped, seen by a client of the screen's own.
class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) return;
    XSetErrorHandler(IgnoreXErrors);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~MapWatcher() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  // Forgets every map seen so far.
  void Drain() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  // Waits for a top-level window of this size to be mapped; its id and when the map was seen.
  bool WaitForMap(int width, int height, Clock::duration timeout, Window* window,
                  Clock::time_point* at) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != MapNotify || event.xmap.override_redirect) continue;
        const Clock::time_point seen = Clock::now();
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, event.xmap.window, &attributes) &&
            attributes.width == width && attributes.height == height) {
          *window = event.xmap.window;
          *at = seen;
          return true;
        }
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // The window's top-left corner on the screen.
  void Origin(Window window, int* x, int* y) {
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, x, y, &child);
  }

  // What the desktop sends when the user closes the window from outside.
  void AskToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

// Private runtime and data folders for one start, so each is a first instance.
class FreshFolders {
 public:
  explicit FreshFolders(const fs::path& root) {
    static int count = 0;
    runtime_ = root / ("run-" + std::to_string(++count));
    fs::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  }
  ~FreshFolders() {
    std::error_code error;
    fs::remove_all(runtime_, error);
  }

 private:
  fs::path runtime_;
};

struct StartupSample {
  double first_window = 0;  // seconds to the first window shown
  double main_window = 0;   // seconds to the main window shown, less the splash's stand
};

// Starts the program and times its windows; ends it.
bool TimeProgramStart(const testsupport::NetnsPair& pair, MapWatcher& watcher,
                      const fs::path& folders, StartupSample* sample) {
  FreshFolders fresh(folders);
  std::string error;
  watcher.Drain();
  const auto started = Clock::now();
  std::unique_ptr<testsupport::ChildProcess> program = pair.Spawn(Side::kA, {PROGRAM_PATH}, &error);
  if (!program) return false;
  Window splash = 0, main = 0;
  Clock::time_point splash_at, main_at;
  const bool shown = watcher.WaitForMap(kSplashWidth, kSplashHeight, 20s, &splash, &splash_at) &&
                     watcher.WaitForMap(kMainWidth, kMainHeight, 20s, &main, &main_at);
  kill(program->pid(), SIGKILL);
  program->Wait(10000);
  if (!shown) return false;
  sample->first_window = Seconds(splash_at - started);
  sample->main_window = Seconds(main_at - started - kSplashStands);
  return true;
}

// Starts the minimal GTK 3 program and times its window; ends it.
bool TimeReferenceStart(const testsupport::NetnsPair& pair, MapWatcher& watcher,
                        const fs::path& folders, double* seconds) {
  FreshFolders fresh(folders);
  std::string error;
  watcher.Drain();
  const auto started = Clock::now();
  std::unique_ptr<testsupport::ChildProcess> reference =
      pair.Spawn(Side::kA, {REFERENCE_WINDOW_PATH}, &error);
  if (!reference) return false;
  Window window = 0;
  Clock::time_point at;
  const bool shown = watcher.WaitForMap(kMainWidth, kMainHeight, 20s, &window, &at);
  kill(reference->pid(), SIGKILL);
  reference->Wait(10000);
  if (!shown) return false;
  *seconds = Seconds(at - started);
  return true;
}

// The receiver's end of a share has passed and its media stack has settled.
void SettleAfterShare() { std::this_thread::sleep_for(2s); }

// Clicks the start button of the main window at (x, y) until the receiver is asked for a share
// (the button is enabled once the receiver's report has been handled); when the asking click was.
bool ClickStart(ReceiverProcess& receiver, int x, int y, Clock::time_point* clicked) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const size_t before = receiver.ReadLog().size();
    // The button acts on the release: the time runs from there (the input helper pauses after
    // each event it makes, which is no time of the program's).
    if (!test_input::MoveTo(x + kMainWidth / 2, y + 366 + 17) || !test_input::Press()) return false;
    *clicked = Clock::now();
    if (!test_input::Release()) return false;
    if (receiver.WaitForRecord("in", "ScreenSharedRQ", 1500ms, before)) return true;
  }
  return false;
}

// Waits for the receiver's next session to decode its first frame; seconds since `from`.
bool FirstFrameAfter(ReceiverProcess& receiver, int sessions_before, Clock::time_point from,
                     double* seconds) {
  const ReceiverProcess::Status status = receiver.WaitForStatus(
      [&](const ReceiverProcess::Status& s) { return s.sessions > sessions_before; }, 30s, 2ms);
  if (status.sessions <= sessions_before) return false;
  *seconds = Seconds(Clock::time_point(std::chrono::milliseconds(status.first_frame_ms)) - from);
  return true;
}

// The program started, the receiver listed and shared to once and stopped from the floating
// button, so the program's media pieces are loaded as the engine's are in this process; then
// start is clicked again as a user: seconds from the click that asked for the share to the
// first frame the receiver decoded. The program is closed from outside afterwards, which ends
// the share on both sides.
bool TimeProgramShare(const testsupport::NetnsPair& pair, MapWatcher& watcher,
                      ReceiverProcess& receiver, const fs::path& folders, double* seconds,
                      double* first_share) {
  FreshFolders fresh(folders);
  std::string error;
  watcher.Drain();
  const size_t log_start = receiver.ReadLog().size();
  std::unique_ptr<testsupport::ChildProcess> program = pair.Spawn(Side::kA, {PROGRAM_PATH}, &error);
  if (!program) return false;
  Window main = 0, floating = 0;
  Clock::time_point at, clicked;
  if (!watcher.WaitForMap(kMainWidth, kMainHeight, 30s, &main, &at)) return false;
  // The search after the splash reaches the receiver; its report lists and selects it.
  if (!receiver.WaitForRecord("out", "ReportDevice", 10s, log_start)) return false;
  std::this_thread::sleep_for(300ms);
  int x = 0, y = 0;
  watcher.Origin(main, &x, &y);

  int sessions = receiver.ReadStatus().sessions;
  if (!ClickStart(receiver, x, y, &clicked) ||
      !FirstFrameAfter(receiver, sessions, clicked, first_share))
    return false;
  if (!watcher.WaitForMap(kFloatingSize, kFloatingSize, 10s, &floating, &at)) return false;
  int fx = 0, fy = 0;
  watcher.Origin(floating, &fx, &fy);
  const size_t before_stop = receiver.ReadLog().size();
  if (!test_input::Click(fx + kFloatingSize / 2, fy + kFloatingSize / 2)) return false;
  if (!receiver.WaitForRecord("session", "ended", 10s, before_stop)) return false;
  if (!watcher.WaitForMap(kMainWidth, kMainHeight, 10s, &main, &at)) return false;
  SettleAfterShare();

  sessions = receiver.ReadStatus().sessions;
  if (!ClickStart(receiver, x, y, &clicked) ||
      !FirstFrameAfter(receiver, sessions, clicked, seconds))
    return false;
  const size_t before_end = receiver.ReadLog().size();
  watcher.AskToClose(main);
  program->Wait(30000);
  receiver.WaitForRecord("in", "ScreenSharedEndRQ", 10s, before_end);
  SettleAfterShare();
  return true;
}

// The engine on a UI thread of this process (whose media pieces the warm-up share loaded):
// seconds from ConnectToPeer to the first frame.
bool TimeEngineShare(const testsupport::NetnsPair& pair, ReceiverProcess& receiver,
                     double* seconds) {
  std::string error;
  std::unique_ptr<EngineHost> engine = EngineHost::Start(pair, Side::kA, &error);
  if (!engine) return false;
  engine->RunOnUi([](Conductor& conductor) { conductor.StartSearch(); });
  if (!engine->window().WaitFor(std::string("found ") + kGuid, 15s)) return false;
  const int sessions_before = receiver.ReadStatus().sessions;
  const size_t events = engine->window().EventCount();
  const auto asked = Clock::now();
  engine->RunOnUi([](Conductor& conductor) { conductor.ConnectToPeer(kGuid, false); });
  const ReceiverProcess::Status status = receiver.WaitForStatus(
      [&](const ReceiverProcess::Status& s) { return s.sessions > sessions_before; }, 30s, 2ms);
  if (status.sessions <= sessions_before) return false;
  *seconds = Seconds(Clock::time_point(std::chrono::milliseconds(status.first_frame_ms)) - asked);
  engine->window().WaitFor("streaming ", 10s, events);
  const size_t before_stop = engine->window().EventCount();
  engine->Stop();
  engine->window().WaitFor("ended ", 10s, before_stop);
  engine.reset();
  SettleAfterShare();
  return true;
}

void PrintMs(const char* name, const bench::Series& series) {
  std::printf("  %-34s median %8.1f ms  (spread %.1f .. %.1f ms)\n", name, series.Median() * 1e3,
              series.Low() * 1e3, series.High() * 1e3);
}

int Fail(const char* what) {
  std::fprintf(stderr, "shell_bench: %s\n", what);
  return 1;
}

int Run(bool startup_only) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (std::string reason = sharetest::ShareUnavailableReason(); !reason.empty()) {
    std::fprintf(stderr, "shell_bench: %s\n", reason.c_str());
    return 2;
  }
  g_LanguageTable.Load("#532", "assistant");
  std::string error;
  auto pair = testsupport::NetnsPair::Create(&error);
  if (!pair) return Fail(error.c_str());
  auto screen = XvfbScreen::Start(*pair, Side::kA, &error);
  if (!screen) return Fail(error.c_str());
  setenv("DISPLAY", screen->display().c_str(), 1);
  MapWatcher watcher(screen->display());
  if (!watcher.ok() || !test_input::Available()) return Fail("no display with XTest");
  std::string pattern = (fs::temp_directory_path() / "shell-bench-XXXXXX").string();
  const fs::path folders = mkdtemp(pattern.data());

  // (1) Start-up, the two programs alternately.
  StartupSample warm;
  double warm_reference = 0;
  if (!TimeProgramStart(*pair, watcher, folders, &warm) ||
      !TimeReferenceStart(*pair, watcher, folders, &warm_reference))
    return Fail("a program did not show its window");
  bench::Series first_window, main_window, reference, first_ratio, main_ratio;
  for (int round = 0; round < kStartupRounds; ++round) {
    StartupSample ours;
    double theirs = 0;
    bool ok = true;
    if (round % 2 == 0) {
      ok = TimeProgramStart(*pair, watcher, folders, &ours) &&
           TimeReferenceStart(*pair, watcher, folders, &theirs);
    } else {
      ok = TimeReferenceStart(*pair, watcher, folders, &theirs) &&
           TimeProgramStart(*pair, watcher, folders, &ours);
    }
    if (!ok) return Fail("a program did not show its window");
    first_window.values.push_back(ours.first_window);
    main_window.values.push_back(ours.main_window);
    reference.values.push_back(theirs);
    first_ratio.values.push_back(ours.first_window / theirs);
    main_ratio.values.push_back(ours.main_window / theirs);
  }
  std::printf("(1) start-up to a shown window, %d rounds each, interleaved\n", kStartupRounds);
  PrintMs("program, main window (less 2000 ms)", main_window);
  PrintMs("program, first window (splash)", first_window);
  PrintMs("minimal GTK 3 window", reference);
  std::printf("  main window:");
  bench::PrintRatio(main_ratio, 1.5);
  std::printf("  first window:");
  bench::PrintRatio(first_ratio, 1.5);
  std::error_code ignored;
  if (startup_only) {
    fs::remove_all(folders, ignored);
    return 0;
  }

  // (2) Share start, the program and the engine alternately.
  auto receiver = ReceiverProcess::Start(
      *pair, Side::kB, pair->link(0).address_b,
      {"--width", "1920", "--height", "1080", "--status-interval-ms", "5"}, &error);
  if (!receiver) return Fail(error.c_str());
  double warm_share = 0;
  if (!TimeEngineShare(*pair, *receiver, &warm_share)) return Fail("the engine did not share");
  bench::Series program_share, program_first_share, engine_share, share_ratio;
  for (int round = 0; round < kShareRounds; ++round) {
    double ours = 0, first = 0, theirs = 0;
    bool ok = true;
    if (round % 2 == 0) {
      ok = TimeProgramShare(*pair, watcher, *receiver, folders, &ours, &first) &&
           TimeEngineShare(*pair, *receiver, &theirs);
    } else {
      ok = TimeEngineShare(*pair, *receiver, &theirs) &&
           TimeProgramShare(*pair, watcher, *receiver, folders, &ours, &first);
    }
    program_first_share.values.push_back(first);
    if (!ok) return Fail("a share did not reach the receiver");
    program_share.values.push_back(ours);
    engine_share.values.push_back(theirs);
    share_ratio.values.push_back(ours / theirs);
    std::printf("  share round %d: program %.0f ms (its first share %.0f ms), engine %.0f ms\n",
                round + 1, ours * 1e3, first * 1e3, theirs * 1e3);
  }
  std::printf("(2) start to the first decoded frame, %d rounds each, interleaved\n", kShareRounds);
  PrintMs("program, click on start", program_share);
  PrintMs("engine driven directly", engine_share);
  PrintMs("program, first share of a process", program_first_share);
  const double first_share_ms = program_first_share.Median() * 1e3;
  std::printf(
      "  first share of a process, click to first frame: median %.0f ms  goal < 500 ms  %s\n",
      first_share_ms, first_share_ms < 500 ? "met" : "MISSED");
  bench::PrintRatio(share_ratio, 1.10);

  fs::remove_all(folders, ignored);
  return 0;
}

}  // namespace

// --startup-only: the start-up comparison alone, for quicker rounds while working on it.
int main(int argc, char** argv) {
  return Run(argc > 1 && std::string(argv[1]) == "--startup-only");
}
