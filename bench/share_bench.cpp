// Share benchmark at 1920x1080 and 30 fps on an Xvfb of its own, the engine and the simulated
// receiver in two network namespaces:
//  1. CPU per delivered frame and delivered frames per second on three screens (still, a small
//     change, full-screen smooth motion), the sender's share against the floor on this machine:
//     a plain loop that reads the whole screen with XShmGetImage, draws the mouse cursor in (the
//     screen a user sees has one, and XShmGetImage leaves it out), converts it with libyuv and
//     encodes it with openh264 at the sender's settings, pausing 33 ms after each conversion as
//     the sender's capture does. The X server's CPU counts on both sides; the two are
//     interleaved and repeated, each running alone (the share is stopped while the floor runs).
//     Every window is printed with the machine's load, and every median with its spread and the
//     per-round ratios, so that a loaded run can be told from a real change.
//     Goals: per delivered frame at most 1.15x the floor on the small change and the motion; on a
//     still screen the sender, X server included, at most 1% of a core on an idle machine and
//     2% under load;
//  2. time from the share request to the first decoded frame (goal: under 1 s);
//  3. glass-to-glass latency, a screen change until the receiver decodes it (goal: median
//     under 100 ms);
//  4. resident memory after 10 start/stop cycles against after the first (goal: under 5%).
//
// share_bench --floor SECONDS XSERVER_PID runs the floor alone on $DISPLAY (the benchmark starts
// it so): after a second of warm-up it prints "CPU-seconds X-server-CPU-seconds frames" for a
// window of SECONDS.

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <libyuv/convert.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/conductor.h"
#include "bench/interleave.h"
#include "bench/share_stage.h"
#include "rtcscreencapture/include/xcb_pending_reply.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xfixes.h>
#undef Status

extern char** environ;

namespace {

using namespace std::chrono_literals;
using bench::Seconds;
using sharetest::Clock;
using sharetest::EngineHost;
using sharetest::kReceiverGuid;
using sharetest::ReceiverProcess;
using Side = testsupport::NetnsPair::Side;

constexpr auto kMeasure = 20s;
// One measuring window of one side, and how often each side is measured per screen.
constexpr auto kWindow = 6s;
constexpr int kRepeats = 7;
constexpr auto kStep = 33ms;  // the screens change at the capture rate at most
// The floor's encoder: the sender's encoder settings once connected.
constexpr char kFloorPipeline[] =
    "appsrc name=source is-live=true format=time "
    "caps=video/x-raw,format=I420,width=1920,height=1080,framerate=0/1 ! "
    "openh264enc name=enc usage-type=screen complexity=low rate-control=bitrate "
    "bitrate=4194304 enable-frame-skip=true gop-size=300 ! fakesink sync=false";
// On a still screen, at idle and under load: a machine counts as idle below this load a core.
constexpr double kStillGoalPercent = 1.0;
constexpr double kStillGoalUnderLoadPercent = 2.0;
constexpr double kIdleLoadPerCore = 0.25;
constexpr double kPerFrameGoal = 1.15;
constexpr auto kChangeEvery = 500ms;
// The probe square inside the first quadrant and its two colours.
constexpr int kProbeX = 360, kProbeY = 150, kProbeSize = 240;
constexpr int kColours[2][3] = {{250, 250, 20}, {20, 220, 250}};

// CPU seconds of a process, or of one of its threads (/proc/PID/task/TID/stat).
double CpuSecondsOf(const std::string& stat_path) {
  std::ifstream in(stat_path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

double CpuSeconds(pid_t pid) { return CpuSecondsOf("/proc/" + std::to_string(pid) + "/stat"); }

// The engine's CPU: the whole process but this main thread, which only changes the screen and
// polls the receiver.
double SenderCpuSeconds() {
  std::string self = std::to_string(getpid());
  return CpuSeconds(getpid()) - CpuSecondsOf("/proc/" + self + "/task/" + self + "/stat");
}

// A "VmRSS:"-style field of /proc/self/status, in kB.
long StatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return 0;
}

long ResidentKb() { return StatusKb("VmRSS:"); }

int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

bool ProbeShows(const ReceiverProcess::Status& status, int colour) {
  if (status.samples.empty() || status.samples[0].size() != 3) return false;
  int r, g, b;
  sharetest::YuvToRgb(status.samples[0][0], status.samples[0][1], status.samples[0][2], &r, &g, &b);
  const int* c = kColours[colour];
  return sharetest::Near(r, g, b, c[0], c[1], c[2], 60);
}

enum class ScreenKind { kStill, kSmallChange, kMotion };
constexpr const char* kScreenNames[] = {"still", "small change", "full-screen motion"};

// Draws the benchmark's screens over one connection of its own (from the main thread, whose
// CPU the sender's figures leave out).
class Painter {
 public:
  explicit Painter(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) return;
    const Window root = DefaultRootWindow(display_);
    gc_ = XCreateGC(display_, root, 0, nullptr);
    const int screen = DefaultScreen(display_);
    width_ = DisplayWidth(display_, screen);
    height_ = DisplayHeight(display_, screen);
    scratch_ = XCreatePixmap(display_, root, width_, height_, DefaultDepth(display_, screen));
  }
  ~Painter() {
    if (!display_) return;
    XFreePixmap(display_, scratch_);
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  // Step n of a screen: nothing; a 240x40 line of "typing" ten times a second; or vertical
  // stripes over the whole screen moving 8 pixels a step. A step reaches the screen in one
  // request, so that no side ever reads a half-drawn step. A step that draws nothing asks the
  // server nothing either: the X server's CPU is counted to the side measured.
  void Step(ScreenKind kind, int n) {
    if (kind == ScreenKind::kSmallChange && n % 3 == 0) {
      Fill(scratch_, 200, 600, 240, 40, (n / 3) % 2 ? 0x202020 : 0xe0e0e0);
      Show(200, 600, 240, 40);
    } else if (kind == ScreenKind::kMotion) {
      Fill(scratch_, 0, 0, width_, height_, 0x103050);
      for (int x = -64 + (n * 8) % 64; x < width_; x += 64) {
        Fill(scratch_, x, 0, 32, height_, 0x80a0c0 + ((x / 64) & 7) * 0x080808);
      }
      Show(0, 0, width_, height_);
    } else {
      return;
    }
    XSync(display_, False);
  }

 private:
  void Fill(Drawable target, int x, int y, int width, int height, unsigned long rgb) {
    XSetForeground(display_, gc_, rgb);
    XFillRectangle(display_, target, gc_, x, y, width, height);
  }
  void Show(int x, int y, int width, int height) {
    XCopyArea(display_, scratch_, DefaultRootWindow(display_), gc_, x, y, width, height, x, y);
  }

  Display* display_;
  GC gc_{};
  Pixmap scratch_{};
  int width_ = 0, height_ = 0;
};

// Runs the screen for the duration at the capture rate.
void RunScreen(Painter& painter, ScreenKind kind, Clock::duration duration, int* step) {
  const auto start = Clock::now();
  for (int n = 0; Clock::now() - start < duration; ++n) {
    painter.Step(kind, (*step)++);
    std::this_thread::sleep_until(start + n * kStep + kStep);
  }
}

struct Sample {
  double cpu_per_second = 0;   // the side's own process
  double xcpu_per_second = 0;  // the X server meanwhile
  double frames_per_second = 0;
  double load = 0;  // the machine's at the window's end
  double total_per_second() const { return cpu_per_second + xcpu_per_second; }
  double ms_per_frame() const {
    return frames_per_second > 0 ? total_per_second() * 1000 / frames_per_second : 0;
  }
};

// The floor in a process of its own while the screen runs: its CPU, the X server's and its
// encoded frames over one window after a second of warm-up.
bool MeasureFloor(Painter& painter, ScreenKind kind, int* step, pid_t xserver, Sample* sample) {
  std::string window = std::to_string(std::chrono::duration<double>(kWindow).count());
  std::vector<std::string> argv = {"/proc/self/exe", "--floor", window, std::to_string(xserver)};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  RunScreen(painter, kind, kWindow + 3s, step);
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof(buffer))) > 0) text.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double cpu = 0, xcpu = 0;
  long frames = 0;
  if (std::sscanf(text.c_str(), "%lf %lf %ld", &cpu, &xcpu, &frames) != 3) return false;
  double seconds = std::chrono::duration<double>(kWindow).count();
  *sample = {cpu / seconds, xcpu / seconds, frames / seconds, bench::MachineLoad()};
  return true;
}

// The sender over one window: the engine's CPU, the X server's and the frames the receiver
// decoded.
Sample MeasureSender(Painter& painter, ScreenKind kind, int* step, pid_t xserver,
                     ReceiverProcess& receiver) {
  RunScreen(painter, kind, 1s, step);
  int frames = receiver.ReadStatus().frames;
  double cpu = SenderCpuSeconds();
  double xcpu = CpuSeconds(xserver);
  auto started = Clock::now();
  RunScreen(painter, kind, kWindow, step);
  double seconds = Seconds(Clock::now() - started);
  return {(SenderCpuSeconds() - cpu) / seconds, (CpuSeconds(xserver) - xcpu) / seconds,
          (receiver.ReadStatus().frames - frames) / seconds, bench::MachineLoad()};
}

// Median and range of a value over the samples.
template <class F>
bench::Range RangeOf(const std::vector<Sample>& samples, F value) {
  std::vector<double> values;
  for (const Sample& sample : samples) values.push_back(value(sample));
  return bench::RangeOf(std::move(values));
}

double MsPerFrame(const Sample& s) { return s.ms_per_frame(); }
double CpuPercent(const Sample& s) { return s.total_per_second() * 100; }
double Load(const Sample& s) { return s.load; }

// One window as it was measured.
void PrintWindow(const char* screen, const char* side, int round, const Sample& s) {
  std::printf(
      "%-19s %-7s round %d: %7.2f ms/frame  %5.1f fps  %5.2f%% CPU (X server %4.2f%%)  load "
      "%5.1f\n",
      screen, side, round + 1, s.ms_per_frame(), s.frames_per_second, CpuPercent(s),
      s.xcpu_per_second * 100, s.load);
  std::fflush(stdout);
}

void PrintSide(const char* screen, const char* side, const std::vector<Sample>& samples) {
  bench::Range ms = RangeOf(samples, MsPerFrame);
  bench::Range fps = RangeOf(samples, [](const Sample& s) { return s.frames_per_second; });
  bench::Range cpu = RangeOf(samples, CpuPercent);
  bench::Range x = RangeOf(samples, [](const Sample& s) { return s.xcpu_per_second * 100; });
  bench::Range load = RangeOf(samples, Load);
  std::printf(
      "%-19s %-7s %7.2f ms/frame [%6.2f-%6.2f]  %5.1f fps [%4.1f-%4.1f]  %5.2f%% CPU "
      "[%5.2f-%5.2f], X server %4.2f%%  load [%.1f-%.1f]\n",
      screen, side, ms.median, ms.low, ms.high, fps.median, fps.low, fps.high, cpu.median, cpu.low,
      cpu.high, x.median, load.low, load.high);
}

// The sender over the floor round by round: each round's two windows ran one after the other.
bench::Range PerRoundRatios(const std::vector<Sample>& sender, const std::vector<Sample>& floor) {
  std::vector<double> ratios;
  for (size_t i = 0; i < sender.size() && i < floor.size(); ++i) {
    if (floor[i].ms_per_frame() > 0)
      ratios.push_back(sender[i].ms_per_frame() / floor[i].ms_per_frame());
  }
  return bench::RangeOf(std::move(ratios));
}

// The X image of the whole screen in shared memory, as the sender's capturer keeps it.
class ShmScreen {
 public:
  explicit ShmScreen(Display* display) : display_(display) {
    const int screen = DefaultScreen(display);
    width_ = DisplayWidth(display, screen);
    height_ = DisplayHeight(display, screen);
    image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                             ZPixmap, nullptr, &info_, width_, height_);
    if (!image_) return;
    info_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * height_, IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
    info_.readOnly = False;
    attached_ = info_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &info_);
    XSync(display, False);
    shmctl(info_.shmid, IPC_RMID, nullptr);
  }
  ~ShmScreen() {
    if (attached_) XShmDetach(display_, &info_);
    if (info_.shmaddr && info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
    if (image_) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
  }
  bool ok() const { return attached_; }
  bool Read() {
    return XShmGetImage(display_, DefaultRootWindow(display_), image_, 0, 0, AllPlanes);
  }
  uint8_t* data() const { return reinterpret_cast<uint8_t*>(image_->data); }
  int stride() const { return image_->bytes_per_line; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  Display* display_;
  XShmSegmentInfo info_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
  int width_ = 0, height_ = 0;
};

// The mouse cursor drawn into the floor's screen image as the sender draws it, asked before
// the screen and read after it, so both come in one round trip.
class FloorCursor {
 public:
  explicit FloorCursor(Display* display) : connection_(XGetXCBConnection(display)) {
    int event_base = 0, error_base = 0, major = 2, minor = 0;
    ok_ = XFixesQueryExtension(display, &event_base, &error_base) &&
          XFixesQueryVersion(display, &major, &minor);
  }
  bool ok() const { return ok_; }
  void Ask() {
    asked_ =
        webrtc::XcbPendingReply(connection_, xcb_xfixes_get_cursor_image(connection_).sequence);
  }
  // Premultiplied source over the 32-bit screen image.
  void DrawInto(uint8_t* pixels, int stride, int width, int height) {
    webrtc::XcbReply<xcb_xfixes_get_cursor_image_reply_t> image =
        asked_.Take(&xcb_xfixes_get_cursor_image_reply);
    if (!image) return;
    const uint32_t* cursor = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    const int left = image->x - image->xhot, top = image->y - image->yhot;
    for (int y = std::max(0, top); y < std::min(height, top + image->height); ++y) {
      for (int x = std::max(0, left); x < std::min(width, left + image->width); ++x) {
        const uint32_t source = cursor[(y - top) * image->width + (x - left)];
        const int keep = 255 - static_cast<int>(source >> 24);
        uint8_t* target = pixels + y * stride + x * 4;
        for (int c = 0; c < 3; ++c) {
          const int from = (source >> (8 * c)) & 0xff;
          target[c] = static_cast<uint8_t>(from + (target[c] * keep + 127) / 255);
        }
      }
    }
  }

 private:
  xcb_connection_t* connection_;
  webrtc::XcbPendingReply asked_;
  bool ok_ = false;
};

// The floor: read, draw the cursor in, convert, encode, pause 33 ms, for a second of warm-up
// and a window; prints "CPU-seconds X-server-CPU-seconds frames" for the window.
int RunFloor(double seconds, pid_t xserver) {
  gst_init(nullptr, nullptr);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::fprintf(stderr, "share_bench: the floor has no display\n"), 1;
  int status = 1;
  {
    ShmScreen screen(display);
    FloorCursor cursor(display);
    GstElement* pipeline = gst_parse_launch(kFloorPipeline, nullptr);
    if (pipeline) gst_object_ref_sink(pipeline);
    if (screen.ok() && cursor.ok() && pipeline) status = 0;
    if (status == 0) {
      static std::atomic<long> frames{0};
      GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "enc");
      GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
      GstPad* encoded = gst_element_get_static_pad(encoder, "src");
      gst_pad_add_probe(
          encoded, GST_PAD_PROBE_TYPE_BUFFER,
          [](GstPad*, GstPadProbeInfo*, gpointer) {
            ++frames;
            return GST_PAD_PROBE_OK;
          },
          nullptr, nullptr);
      gst_object_unref(encoded);
      gst_element_set_state(pipeline, GST_STATE_PLAYING);
      const int width = screen.width(), height = screen.height();
      const gsize bytes = static_cast<gsize>(width) * height * 3 / 2;
      auto cpu_seconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      };
      const auto start = Clock::now();
      const auto window_start = start + 1s;
      const auto end = window_start + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
      double cpu = 0, xcpu = 0;
      long start_frames = 0;
      bool measuring = false;
      while (Clock::now() < end) {
        if (!measuring && Clock::now() >= window_start) {
          measuring = true;
          cpu = cpu_seconds();
          xcpu = CpuSeconds(xserver);
          start_frames = frames;
        }
        cursor.Ask();
        const bool read = screen.Read();
        cursor.DrawInto(screen.data(), screen.stride(), screen.width(), screen.height());
        if (read) {
          GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
          GstMapInfo map;
          gst_buffer_map(buffer, &map, GST_MAP_WRITE);
          uint8_t* y = map.data;
          uint8_t* u = y + width * height;
          uint8_t* v = u + (width / 2) * (height / 2);
          libyuv::ARGBToI420(screen.data(), screen.stride(), y, width, u, width / 2, v, width / 2,
                             width, height);
          gst_buffer_unmap(buffer, &map);
          GST_BUFFER_PTS(buffer) =
              std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
          gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
        }
        // As the sender's capture thread: the pause runs from the end of a grab and its
        // conversion, so both sides see the same pictures (the same steps skipped).
        std::this_thread::sleep_for(kStep);
      }
      std::printf("%f %f %ld\n", cpu_seconds() - cpu, CpuSeconds(xserver) - xcpu,
                  frames - start_frames);
      std::fflush(stdout);
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(source);
      gst_object_unref(encoder);
    }
    if (pipeline) gst_object_unref(pipeline);
  }
  XCloseDisplay(display);
  if (status != 0) std::fprintf(stderr, "share_bench: the floor could not start\n");
  return status;
}

void Report(const char* what, double value, const char* unit, const char* goal, bool met) {
  std::printf("%-44s %10.3f %-4s goal %-14s %s\n", what, value, unit, goal, met ? "met" : "MISSED");
}

int Run() {
  bench::ShareStage stage;
  if (int status = bench::SetUpShareStage("share_bench", &stage)) return status;
  const auto& pair = stage.pair;
  const auto& screen = stage.screen;
  std::string error;
  std::string probe =
      std::to_string(kProbeX + kProbeSize / 2) + "," + std::to_string(kProbeY + kProbeSize / 2);
  auto receiver = ReceiverProcess::Start(
      *pair, Side::kB, pair->link(0).address_b,
      {"--width", "1920", "--height", "1080", "--sample", probe, "--status-interval-ms", "5"},
      &error);
  if (!receiver) return std::fprintf(stderr, "share_bench: %s\n", error.c_str()), 1;
  auto engine = EngineHost::Start(*pair, Side::kA, &error);
  if (!engine) return std::fprintf(stderr, "share_bench: %s\n", error.c_str()), 1;
  if (!engine->FindReceiver())
    return std::fprintf(stderr, "share_bench: the receiver was not found\n"), 1;

  // (2) and (4), first cycle: request to first decoded frame.
  std::vector<double> first_frame;
  long rss_first = 0, rss_last = 0;
  std::vector<Sample> sender[3], floor[3];
  const pid_t xserver = screen->server_pid();
  int colour = 0;
  for (int cycle = 0; cycle < 10; ++cycle) {
    int sessions_before = receiver->ReadStatus().sessions;
    size_t events = engine->window().EventCount();
    auto asked = Clock::now();
    engine->RunOnUi([](Conductor& conductor) { conductor.ConnectToPeer(kReceiverGuid, false); });
    auto status = receiver->WaitForStatus(
        [&](const ReceiverProcess::Status& s) { return s.sessions > sessions_before; }, 30s, 5ms);
    if (status.sessions <= sessions_before)
      return std::fprintf(stderr, "share_bench: no frame decoded in cycle %d\n", cycle), 1;
    auto first = Clock::time_point(std::chrono::milliseconds(status.first_frame_ms));
    first_frame.push_back(Seconds(first - asked));
    if (!engine->window().WaitFor("streaming ", 10s, events))
      return std::fprintf(stderr, "share_bench: the share did not connect\n"), 1;

    if (cycle == 0) {
      auto stop_share = [&] {
        size_t before = engine->window().EventCount();
        engine->Stop();
        return engine->window().WaitFor("ended ", 10s, before);
      };
      auto start_share = [&] {
        int sessions = receiver->ReadStatus().sessions;
        size_t before = engine->window().EventCount();
        engine->RunOnUi(
            [](Conductor& conductor) { conductor.ConnectToPeer(kReceiverGuid, false); });
        auto started = receiver->WaitForStatus(
            [&](const ReceiverProcess::Status& s) { return s.sessions > sessions; }, 30s, 5ms);
        return started.sessions > sessions && engine->window().WaitFor("streaming ", 10s, before);
      };
      // (1): each screen, the two sides interleaved, the order swapped every round.
      Painter painter(screen->display());
      if (!painter.ok()) return std::fprintf(stderr, "share_bench: no display\n"), 1;
      int step = 0;
      for (int kind = 0; kind < 3; ++kind) {
        for (int round = 0; round < kRepeats; ++round) {
          for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
              sender[kind].push_back(
                  MeasureSender(painter, ScreenKind(kind), &step, xserver, *receiver));
              PrintWindow(kScreenNames[kind], "sender", round, sender[kind].back());
            } else {
              // The floor runs alone: a share left running would read the screen too and add
              // its X server work to the floor's.
              if (!stop_share()) return std::fprintf(stderr, "share_bench: no stop\n"), 1;
              Sample sample;
              if (!MeasureFloor(painter, ScreenKind(kind), &step, xserver, &sample))
                return std::fprintf(stderr, "share_bench: the floor failed\n"), 1;
              floor[kind].push_back(sample);
              PrintWindow(kScreenNames[kind], "floor", round, sample);
              if (!start_share()) return std::fprintf(stderr, "share_bench: no restart\n"), 1;
            }
          }
        }
      }
      // (3): 20 s of sharing with the probe changing twice a second.
      // After the motion of (1), the receiver settles on a still screen first.
      std::this_thread::sleep_for(3s);
      std::vector<double> latencies;
      int changes = 0;
      auto end = Clock::now() + kMeasure;
      while (Clock::now() < end) {
        colour ^= 1;
        const int* c = kColours[colour];
        screen->Fill(kProbeX, kProbeY, kProbeSize, kProbeSize, c[0], c[1], c[2]);
        auto changed = Clock::now();
        auto seen = receiver->WaitForStatus(
            [&](const ReceiverProcess::Status& s) { return ProbeShows(s, colour); }, 2s, 2ms);
        ++changes;
        if (ProbeShows(seen, colour)) latencies.push_back(Seconds(Clock::now() - changed));
        std::this_thread::sleep_until(changed + kChangeEvery);
      }
      std::sort(latencies.begin(), latencies.end());
      double median = latencies.empty() ? 0 : latencies[latencies.size() / 2] * 1000;
      ReceiverProcess::Status media = receiver->ReadStatus();
      std::printf(
          "glass-to-glass: %zu changes seen of %d; receiver: %d key-frame requests, %d "
          "packets lost, %d resent\n",
          latencies.size(), changes, media.key_frame_requests, media.packets_lost,
          media.packets_recovered);
      Report("(3) glass-to-glass latency, median", median, "ms", "< 100 ms",
             !latencies.empty() && median < 100);
    }

    events = engine->window().EventCount();
    engine->Stop();
    engine->window().WaitFor("ended ", 10s, events);
    // Let the receiver see the end and the media stack finish its teardown.
    std::this_thread::sleep_for(3s);
    malloc_trim(0);
    if (cycle == 0) rss_first = ResidentKb();
    rss_last = ResidentKb();
    std::printf(
        "share %d: first frame %.0f ms, resident %ld kB (anonymous %ld, shared %ld), %d "
        "threads\n",
        cycle + 1, first_frame.back() * 1000, rss_last, StatusKb("RssAnon:"), StatusKb("RssShmem:"),
        ThreadCount());
  }
  std::printf("\n(1) %d rounds of %.0f s per side and screen; median [lowest-highest]\n", kRepeats,
              std::chrono::duration<double>(kWindow).count());
  for (int kind = 0; kind < 3; ++kind) {
    PrintSide(kScreenNames[kind], "sender", sender[kind]);
    PrintSide(kScreenNames[kind], "floor", floor[kind]);
  }
  for (int kind : {1, 2}) {
    bench::Range ours = RangeOf(sender[kind], MsPerFrame);
    bench::Range theirs = RangeOf(floor[kind], MsPerFrame);
    bench::Range rounds = PerRoundRatios(sender[kind], floor[kind]);
    bench::Range load = RangeOf(floor[kind], Load);
    double ratio = theirs.median > 0 ? ours.median / theirs.median : 0;
    std::string what = std::string("(1) CPU per delivered frame / floor, ") + kScreenNames[kind];
    std::printf(
        "%-48s %8.3f x    goal <= %-11.2f %s   (per-round ratios %.2f [%.2f-%.2f], load "
        "%.1f-%.1f)\n",
        what.c_str(), ratio, kPerFrameGoal, ratio <= kPerFrameGoal ? "met" : "MISSED",
        rounds.median, rounds.low, rounds.high, load.low, load.high);
  }
  bench::Range still = RangeOf(sender[0], CpuPercent);
  bench::Range still_load = RangeOf(sender[0], Load);
  const double load_per_core = still_load.median / std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  const bool idle = load_per_core < kIdleLoadPerCore;
  const double still_goal = idle ? kStillGoalPercent : kStillGoalUnderLoadPercent;
  std::printf(
      "%-48s %8.2f %%    goal <= %.1f (%s) %s   (spread %.2f-%.2f, X server included, load "
      "%.1f-%.1f)\n",
      "(1) still screen, sender CPU of a core", still.median, still_goal,
      idle ? "idle" : "under load", still.median <= still_goal ? "met" : "MISSED", still.low,
      still.high, still_load.low, still_load.high);
  Report("(2) share request to first decoded frame", first_frame.front() * 1000, "ms", "< 1000 ms",
         first_frame.front() < 1.0);
  std::sort(first_frame.begin(), first_frame.end());
  std::printf("first frame over %zu shares: median %.0f ms, worst %.0f ms\n", first_frame.size(),
              first_frame[first_frame.size() / 2] * 1000, first_frame.back() * 1000);
  double growth = rss_first > 0 ? 100.0 * (rss_last - rss_first) / rss_first : 0;
  std::printf("resident memory after the first share %ld kB, after the tenth %ld kB\n", rss_first,
              rss_last);
  Report("(4) resident memory growth over 10 shares", growth, "%", "< 5%", growth < 5.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--floor")
    return RunFloor(std::atof(argv[2]), static_cast<pid_t>(std::atol(argv[3])));
  return Run();
}
