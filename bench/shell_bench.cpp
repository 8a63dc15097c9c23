// Shell benchmark on an Xvfb of its own, the program and the simulated receiver in two network
// namespaces (needs root). Times are what a user sees: pixels read from the server's frame
// buffer (-fbdir), not window maps.
//  1. start-up: from exec to the first drawn pixel of the splash, against a minimal GTK 3
//     program whose window of the splash's size paints one colour; goal: at most 1.3x. And from
//     the splash's end (its picture leaving the screen) to the first drawn pixel of the main
//     window; goal: within 50 ms. (No updater sits beside the build, so nothing waits for one.)
//  2. idle: wake-ups per second of the program's threads over 10 s, main window shown, no
//     device; goal: only the 1 s timers of its own (the stale-device sweep, the search after a
//     network change), nothing at 20 Hz.
//  3. share start: from the click on "开始投屏" to the first frame the receiver decodes (the
//     program's second share, so its media pieces are loaded), against the engine driven
//     directly in the same run (the share benchmark's path, ConnectToPeer on the engine's UI
//     thread, after a warm-up share); goal: the program adds under 10%. The first share of each
//     started program is timed from the click too; goals: median under 500 ms at idle, and at
//     most 1.3x the engine at any load. Each kind of share is printed stage by stage (request,
//     offer, answer, the sender's candidate, ICE, DTLS, first frame sent and decoded), so that
//     where a loaded machine's time goes is seen; --busy N runs N busy loops through (3).
//  4. memory: the program's resident size after 10 share start/stop cycles against after the
//     first; goal: under 5% growth.
// Both sides of each comparison are interleaved round by round (who goes first alternates) and
// repeated; medians and spreads are printed beside the goals.
// --startup-only runs (1) and (2), --share-only (3) and (4).

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/conductor.h"
#include "bench/interleave.h"
#include "bench/share_stage.h"
#include "bench/share_timeline.h"
#include "tests/support/xtest_input.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#undef Status

namespace {

using namespace std::chrono_literals;
using bench::Seconds;
using sharetest::Clock;
using sharetest::EngineHost;
using sharetest::kReceiverGuid;
using sharetest::ReceiverProcess;
using sharetest::XvfbScreen;
using Side = testsupport::NetnsPair::Side;
namespace fs = std::filesystem;

constexpr int kMainWidth = 298, kMainHeight = 423;
constexpr int kFloatingSize = 46;
constexpr int kStartupRounds = 20;
constexpr int kShareRounds = 6;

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

// The server's screen as its frame-buffer file shows it (XWD, 32 bits a pixel), mapped while
// the server draws into it.
class FrameBuffer {
 public:
  explicit FrameBuffer(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 100) {
      size_ = static_cast<size_t>(info.st_size);
      void* map = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) bytes_ = static_cast<const unsigned char*>(map);
    }
    close(fd);
    if (bytes_ == nullptr) return;
    auto word = [&](int index) {
      const unsigned char* b = bytes_ + index * 4;
      return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    };
    if (word(11) != 32) return;         // bits per pixel
    offset_ = word(0) + word(19) * 12;  // header, colour map
    stride_ = word(12);
  }
  ~FrameBuffer() {
    if (bytes_ != nullptr) munmap(const_cast<unsigned char*>(bytes_), size_);
  }
  bool ok() const { return bytes_ != nullptr && stride_ != 0; }
  uint32_t Pixel(int x, int y) const {
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes_ + offset_ + static_cast<size_t>(y) * stride_ + x * 4, 4);
    return pixel & 0xFFFFFF;
  }

 private:
  const unsigned char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t offset_ = 0;
  size_t stride_ = 0;
};

struct ScreenPoint {
  int x, y;
};
using Pixels = std::vector<uint32_t>;

Pixels Read(const FrameBuffer& screen, const std::vector<ScreenPoint>& points) {
  Pixels pixels;
  for (const ScreenPoint& p : points) pixels.push_back(screen.Pixel(p.x, p.y));
  return pixels;
}

// Polls the points every 0.5 ms until one of them differs from `from`; when it was seen.
bool WaitForChange(const FrameBuffer& screen, const std::vector<ScreenPoint>& points,
                   const Pixels& from, Clock::duration timeout, Clock::time_point* at) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (Read(screen, points) != from) {
      *at = Clock::now();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// Points in the screen's middle, inside the splash (300 x 180, centred) and so inside the
// main window too; and points of the main window (298 x 423, centred) above and below it.
std::vector<ScreenPoint> SplashPoints() {
  std::vector<ScreenPoint> points;
  for (int dx : {-100, -50, 0, 50, 100})
    for (int dy : {-60, 0, 60})
      points.push_back({XvfbScreen::kWidth / 2 + dx, XvfbScreen::kHeight / 2 + dy});
  return points;
}
std::vector<ScreenPoint> MainOnlyPoints() {
  std::vector<ScreenPoint> points;
  for (int dx : {-100, 0, 100})
    for (int dy : {-180, -120, 120, 180})
      points.push_back({XvfbScreen::kWidth / 2 + dx, XvfbScreen::kHeight / 2 + dy});
  return points;
}

struct StartupSample {
  double splash = 0;      // seconds from exec to the splash's first drawn pixel
  double main_after = 0;  // seconds from the splash's end to the main window's first pixel
};

// Starts the program and times its pixels; ends it.
bool TimeProgramStart(const testsupport::NetnsPair& pair, const FrameBuffer& screen,
                      const fs::path& folders, StartupSample* sample) {
  FreshFolders fresh(folders);
  const std::vector<ScreenPoint> splash_points = SplashPoints(), main_points = MainOnlyPoints();
  const Pixels root_splash = Read(screen, splash_points), root_main = Read(screen, main_points);
  std::string error;
  const auto started = Clock::now();
  std::unique_ptr<testsupport::ChildProcess> program = pair.Spawn(Side::kA, {PROGRAM_PATH}, &error);
  if (!program) return false;
  Clock::time_point drawn, splash_end, main_drawn;
  bool ok = WaitForChange(screen, splash_points, root_splash, 20s, &drawn);
  if (ok) {
    // The splash as it stands, once its first frame is surely complete.
    std::this_thread::sleep_for(300ms);
    const Pixels splash = Read(screen, splash_points);
    ok = WaitForChange(screen, splash_points, splash, 10s, &splash_end);
  }
  // A main window drawn before the splash went is seen at once, on time.
  if (ok) ok = WaitForChange(screen, main_points, root_main, 10s, &main_drawn);
  kill(program->pid(), SIGKILL);
  program->Wait(10000);
  // The server wipes the program's windows; let the screen settle back.
  std::this_thread::sleep_for(300ms);
  if (!ok) return false;
  sample->splash = Seconds(drawn - started);
  sample->main_after = Seconds(main_drawn - splash_end);
  return true;
}

// Starts the minimal GTK 3 program and times its first drawn pixel; ends it.
bool TimeReferenceStart(const testsupport::NetnsPair& pair, const FrameBuffer& screen,
                        const fs::path& folders, double* seconds) {
  FreshFolders fresh(folders);
  const std::vector<ScreenPoint> points = SplashPoints();
  const Pixels root = Read(screen, points);
  std::string error;
  const auto started = Clock::now();
  std::unique_ptr<testsupport::ChildProcess> reference =
      pair.Spawn(Side::kA, {REFERENCE_WINDOW_PATH, "300", "180"}, &error);
  if (!reference) return false;
  Clock::time_point drawn;
  const bool ok = WaitForChange(screen, points, root, 20s, &drawn);
  kill(reference->pid(), SIGKILL);
  reference->Wait(10000);
  std::this_thread::sleep_for(300ms);
  if (!ok) return false;
  *seconds = Seconds(drawn - started);
  return true;
}

// Voluntary and involuntary context switches of each thread of a process, by thread name.
std::map<std::string, long> ThreadSwitches(pid_t pid) {
  std::map<std::string, long> switches;
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  std::error_code error;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    std::string line, name;
    long count = 0;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.find("ctxt_switches:") != std::string::npos)
        count += std::atol(line.substr(line.find(':') + 1).c_str());
    }
    switches[name + " (" + task.path().filename().string() + ")"] += count;
  }
  return switches;
}

// The resident size of a process, in kilobytes.
long ResidentKb(pid_t pid) {
  std::ifstream status(fs::path("/proc") / std::to_string(pid) / "status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.substr(6).c_str());
  return 0;
}

// The program idle with its main window shown and no device to find: wake-ups a second of
// each thread over 10 s, from the third second after the search ended.
bool MeasureIdle(const testsupport::NetnsPair& pair, MapWatcher& watcher, const fs::path& folders) {
  FreshFolders fresh(folders);
  std::string error;
  watcher.Drain();
  std::unique_ptr<testsupport::ChildProcess> program = pair.Spawn(Side::kA, {PROGRAM_PATH}, &error);
  if (!program) return false;
  Window main = 0;
  Clock::time_point at;
  if (!watcher.WaitForMap(kMainWidth, kMainHeight, 30s, &main, &at)) return false;
  std::this_thread::sleep_for(7s);
  constexpr double kSpan = 10.0;
  const std::map<std::string, long> before = ThreadSwitches(program->pid());
  std::this_thread::sleep_for(std::chrono::duration<double>(kSpan));
  const std::map<std::string, long> after = ThreadSwitches(program->pid());
  kill(program->pid(), SIGKILL);
  program->Wait(10000);
  double total = 0;
  std::printf("(2) idle, main window shown, no device: wake-ups a second over %.0f s\n", kSpan);
  for (const auto& [thread, count] : after) {
    auto found = before.find(thread);
    const double rate = (count - (found != before.end() ? found->second : 0)) / kSpan;
    total += rate;
    if (rate >= 0.5) std::printf("  %-34s %6.1f /s\n", thread.c_str(), rate);
  }
  std::printf("  %-34s %6.1f /s  (goal: the 1 s timers only, nothing at 20 Hz)\n", "all threads",
              total);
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

// A share's start (the click, or the engine's request) and the receiver's first decoded frame.
struct ShareMoments {
  Clock::time_point start;
  Clock::time_point shown;
  double seconds() const { return Seconds(shown - start); }
};

// Waits for the receiver's next session to decode its first frame; when it did.
bool FirstFrameAfter(ReceiverProcess& receiver, int sessions_before, Clock::time_point* shown) {
  const ReceiverProcess::Status status = receiver.WaitForStatus(
      [&](const ReceiverProcess::Status& s) { return s.sessions > sessions_before; }, 30s, 2ms);
  if (status.sessions <= sessions_before) return false;
  *shown = Clock::time_point(std::chrono::milliseconds(status.first_frame_ms));
  return true;
}

// One share as a user makes it: start clicked until the receiver is asked, video decoded, the
// floating button clicked, the device told and the main window back. moments, when given, gets
// the click and the first decoded frame.
bool ShareOnceByClicks(MapWatcher& watcher, ReceiverProcess& receiver, int x, int y,
                       ShareMoments* moments = nullptr) {
  ShareMoments share;
  Clock::time_point at;
  const int sessions = receiver.ReadStatus().sessions;
  if (!ClickStart(receiver, x, y, &share.start) ||
      !FirstFrameAfter(receiver, sessions, &share.shown))
    return false;
  if (moments) *moments = share;
  Window floating = 0, main = 0;
  if (!watcher.WaitForMap(kFloatingSize, kFloatingSize, 10s, &floating, &at)) return false;
  int fx = 0, fy = 0;
  watcher.Origin(floating, &fx, &fy);
  const size_t before_stop = receiver.ReadLog().size();
  if (!test_input::Click(fx + kFloatingSize / 2, fy + kFloatingSize / 2)) return false;
  if (!receiver.WaitForRecord("session", "ended", 10s, before_stop)) return false;
  if (!watcher.WaitForMap(kMainWidth, kMainHeight, 10s, &main, &at)) return false;
  SettleAfterShare();
  return true;
}

// The program started, the receiver listed and shared to once (the first share of a process)
// and stopped from the floating button, so the program's media pieces are loaded as the
// engine's are in this process; then start is clicked again as a user. Each share from the
// click that asked for it to the first frame the receiver decoded, and the program's log. The
// program is closed from outside afterwards, which ends the share on both sides.
bool TimeProgramShare(const testsupport::NetnsPair& pair, MapWatcher& watcher,
                      ReceiverProcess& receiver, const fs::path& folders, ShareMoments* first,
                      ShareMoments* second, std::vector<bench::SenderLogLine>* log) {
  FreshFolders fresh(folders);
  std::string error;
  watcher.Drain();
  const size_t log_start = receiver.ReadLog().size();
  std::unique_ptr<testsupport::ChildProcess> program = pair.Spawn(Side::kA, {PROGRAM_PATH}, &error);
  if (!program) return false;
  Window main = 0;
  Clock::time_point at;
  if (!watcher.WaitForMap(kMainWidth, kMainHeight, 30s, &main, &at)) return false;
  // The search after the splash reaches the receiver; its report lists and selects it.
  if (!receiver.WaitForRecord("out", "ReportDevice", 10s, log_start)) return false;
  std::this_thread::sleep_for(300ms);
  int x = 0, y = 0;
  watcher.Origin(main, &x, &y);

  if (!ShareOnceByClicks(watcher, receiver, x, y, first)) return false;

  const int sessions = receiver.ReadStatus().sessions;
  if (!ClickStart(receiver, x, y, &second->start) ||
      !FirstFrameAfter(receiver, sessions, &second->shown))
    return false;
  const size_t before_end = receiver.ReadLog().size();
  watcher.AskToClose(main);
  program->Wait(30000);
  receiver.WaitForRecord("in", "ScreenSharedEndRQ", 10s, before_end);
  *log = bench::ReadSenderLog(folders / "data");
  SettleAfterShare();
  return true;
}

// The engine on a UI thread of this process (whose media pieces the warm-up share loaded):
// from ConnectToPeer to the first frame, and what the engine logged meanwhile.
bool TimeEngineShare(const testsupport::NetnsPair& pair, ReceiverProcess& receiver,
                     ShareMoments* moments, std::vector<bench::SenderLogLine>* log) {
  bench::SenderLogRecorder recorder;
  std::string error;
  std::unique_ptr<EngineHost> engine = EngineHost::Start(pair, Side::kA, &error);
  if (!engine) return false;
  if (!engine->FindReceiver()) return false;
  const int sessions_before = receiver.ReadStatus().sessions;
  const size_t events = engine->window().EventCount();
  moments->start = Clock::now();
  engine->RunOnUi([](Conductor& conductor) { conductor.ConnectToPeer(kReceiverGuid, false); });
  if (!FirstFrameAfter(receiver, sessions_before, &moments->shown)) return false;
  engine->window().WaitFor("streaming ", 10s, events);
  const size_t before_stop = engine->window().EventCount();
  engine->Stop();
  engine->window().WaitFor("ended ", 10s, before_stop);
  engine.reset();
  *log = recorder.Lines();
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

// The program's resident size after its first share and after ten.
bool MeasureShareMemory(const testsupport::NetnsPair& pair, MapWatcher& watcher,
                        ReceiverProcess& receiver, const fs::path& folders) {
  constexpr int kCycles = 10;
  FreshFolders fresh(folders);
  std::string error;
  watcher.Drain();
  const size_t log_start = receiver.ReadLog().size();
  std::unique_ptr<testsupport::ChildProcess> program = pair.Spawn(Side::kA, {PROGRAM_PATH}, &error);
  if (!program) return false;
  Window main = 0;
  Clock::time_point at;
  if (!watcher.WaitForMap(kMainWidth, kMainHeight, 30s, &main, &at)) return false;
  if (!receiver.WaitForRecord("out", "ReportDevice", 10s, log_start)) return false;
  std::this_thread::sleep_for(300ms);
  int x = 0, y = 0;
  watcher.Origin(main, &x, &y);
  long first = 0, last = 0;
  std::printf("(4) memory over %d share start/stop cycles\n", kCycles);
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    if (!ShareOnceByClicks(watcher, receiver, x, y)) return false;
    last = ResidentKb(program->pid());
    if (cycle == 1) first = last;
    std::printf("  after cycle %2d: %ld kB\n", cycle, last);
  }
  watcher.AskToClose(main);
  program->Wait(30000);
  const double growth = first > 0 ? 100.0 * static_cast<double>(last - first) / first : 0;
  std::printf("  after %d cycles against after the first: %+.1f%%  (goal < 5%%: %s)\n", kCycles,
              growth, growth < 5.0 ? "met" : "NOT met");
  return true;
}

// (1) and (2): start-up against the minimal GTK window, then the idle program. 0 when measured.
int MeasureStartupAndIdle(const testsupport::NetnsPair& pair, MapWatcher& watcher,
                          const FrameBuffer& frame_buffer, const fs::path& folders) {
  // (1) Start-up, the two programs alternately.
  StartupSample warm;
  double warm_reference = 0;
  if (!TimeProgramStart(pair, frame_buffer, folders, &warm) ||
      !TimeReferenceStart(pair, frame_buffer, folders, &warm_reference))
    return Fail("a program drew no window");
  bench::Series splash, main_after, reference, splash_ratio;
  for (int round = 0; round < kStartupRounds; ++round) {
    StartupSample ours;
    double theirs = 0;
    bool ok = true;
    bench::InRoundOrder(
        round, [&] { ok = ok && TimeProgramStart(pair, frame_buffer, folders, &ours); },
        [&] { ok = ok && TimeReferenceStart(pair, frame_buffer, folders, &theirs); });
    if (!ok) return Fail("a program drew no window");
    splash.values.push_back(ours.splash);
    main_after.values.push_back(ours.main_after);
    reference.values.push_back(theirs);
    splash_ratio.values.push_back(ours.splash / theirs);
  }
  std::printf("(1) start-up to drawn pixels, %d rounds each, interleaved\n", kStartupRounds);
  PrintMs("program, exec to splash drawn", splash);
  PrintMs("minimal GTK 3 window, exec to drawn", reference);
  std::printf("  splash:");
  bench::PrintRatio(splash_ratio, 1.3);
  PrintMs("splash's end to main window drawn", main_after);
  std::printf("  main window within 50 ms of the splash's end (median): %s\n",
              main_after.Median() <= 0.050 ? "met" : "NOT met");

  // (2) Idle.
  if (!MeasureIdle(pair, watcher, folders)) return Fail("the idle program showed no window");
  return 0;
}

enum class Parts { kAll, kStartupOnly, kShareOnly };

// busy_loops: processes spinning through the share start's rounds, a load alike for both sides.
int Run(Parts parts, int busy_loops) {
  const bool startup_only = parts == Parts::kStartupOnly;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string pattern = (fs::temp_directory_path() / "shell-bench-XXXXXX").string();
  const fs::path folders = mkdtemp(pattern.data());
  const fs::path screen_folder = folders / "screen";
  fs::create_directories(screen_folder);
  bench::ShareStage stage;
  if (int status =
          bench::SetUpShareStage("shell_bench", &stage, {"-fbdir", screen_folder.string()})) {
    std::error_code ignored;
    fs::remove_all(folders, ignored);
    return status;
  }
  const auto& pair = stage.pair;
  auto& screen = stage.screen;
  std::string error;
  auto watching = std::make_unique<MapWatcher>(screen->display());
  MapWatcher& watcher = *watching;
  if (!watcher.ok() || !test_input::Available()) return Fail("no display with XTest");
  const FrameBuffer frame_buffer(screen_folder / "Xvfb_screen0");
  if (!frame_buffer.ok()) return Fail("the server's frame buffer cannot be read");

  if (parts != Parts::kShareOnly) {
    if (int status = MeasureStartupAndIdle(*pair, watcher, frame_buffer, folders)) return status;
  }
  if (startup_only) {
    watching.reset();
    screen.reset();
    std::error_code ignored;
    fs::remove_all(folders, ignored);
    return 0;
  }

  // (3) Share start, the program and the engine alternately, on a machine loaded alike for both.
  auto receiver = ReceiverProcess::Start(
      *pair, Side::kB, pair->link(0).address_b,
      {"--width", "1920", "--height", "1080", "--status-interval-ms", "5"}, &error);
  if (!receiver) return Fail(error.c_str());
  std::unique_ptr<bench::BusyLoad> load;
  if (busy_loops > 0) load = std::make_unique<bench::BusyLoad>(busy_loops);
  const std::string load_before = bench::LoadAverage();
  ShareMoments warm_share;
  std::vector<bench::SenderLogLine> warm_log;
  if (!TimeEngineShare(*pair, *receiver, &warm_share, &warm_log))
    return Fail("the engine did not share");
  bench::Series program_share, program_first_share, engine_share, share_ratio, first_share_ratio;
  bench::StageTable first_stages, second_stages, engine_stages;
  for (int round = 0; round < kShareRounds; ++round) {
    ShareMoments first, second, engine;
    std::vector<bench::SenderLogLine> program_log, engine_log;
    bool ok = true;
    bench::InRoundOrder(
        round,
        [&] {
          ok = ok &&
               TimeProgramShare(*pair, watcher, *receiver, folders, &first, &second, &program_log);
        },
        [&] { ok = ok && TimeEngineShare(*pair, *receiver, &engine, &engine_log); });
    if (!ok) return Fail("a share did not reach the receiver");
    const std::vector<ReceiverProcess::Record> records = receiver->ReadLog();
    first_stages.Add(bench::ShareTimeline(first.start, first.shown, records, program_log));
    second_stages.Add(bench::ShareTimeline(second.start, second.shown, records, program_log));
    engine_stages.Add(bench::ShareTimeline(engine.start, engine.shown, records, engine_log));
    program_first_share.values.push_back(first.seconds());
    program_share.values.push_back(second.seconds());
    engine_share.values.push_back(engine.seconds());
    share_ratio.values.push_back(second.seconds() / engine.seconds());
    first_share_ratio.values.push_back(first.seconds() / engine.seconds());
    std::printf(
        "  share round %d: program %.0f ms (its first share %.0f ms), engine %.0f ms  load %s\n",
        round + 1, second.seconds() * 1e3, first.seconds() * 1e3, engine.seconds() * 1e3,
        bench::LoadAverage().c_str());
  }
  std::printf(
      "(3) start to the first decoded frame, %d rounds each, interleaved; %d busy loops, "
      "load %s before, %s after\n",
      kShareRounds, busy_loops, load_before.c_str(), bench::LoadAverage().c_str());
  load.reset();
  PrintMs("program, click on start", program_share);
  PrintMs("engine driven directly", engine_share);
  PrintMs("program, first share of a process", program_first_share);
  const double first_share_ms = program_first_share.Median() * 1e3;
  std::printf(
      "  first share of a process, click to first frame: median %.0f ms  goal < 500 ms at idle  "
      "%s\n",
      first_share_ms, first_share_ms < 500 ? "met" : "MISSED");
  std::printf("  first share of a process against the engine:");
  bench::PrintRatio(first_share_ratio, 1.3);
  std::printf("  a later share against the engine:");
  bench::PrintRatio(share_ratio, 1.10);
  first_stages.Print("program, first share of a process");
  second_stages.Print("program, a later share");
  engine_stages.Print("engine driven directly");

  // (4) Memory over share cycles.
  if (!MeasureShareMemory(*pair, watcher, *receiver, folders))
    return Fail("a share cycle did not complete");

  watching.reset();
  screen.reset();
  std::error_code ignored;
  fs::remove_all(folders, ignored);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --startup-only: (1) and (2), which need no receiver; --share-only: (3) and (4). --busy N:
  // N busy loops run through (3), so that its figures are taken under a known load.
  Parts parts = Parts::kAll;
  int busy_loops = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--startup-only") {
      parts = Parts::kStartupOnly;
    } else if (option == "--share-only") {
      parts = Parts::kShareOnly;
    } else if (option == "--busy" && i + 1 < argc) {
      busy_loops = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: shell_bench [--startup-only | --share-only] [--busy N]\n");
      return 2;
    }
  }
  return Run(parts, busy_loops);
}
