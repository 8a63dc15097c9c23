// The share under a hostile receiver, on an Xvfb of its own with the engine and the simulated
// receiver in two network namespaces, the screen changing at the capture rate:
//  1. a 30 s storm of 1,000 key-frame requests (PLI) a second, one of 1,000 NACKs a second
//     (17 packets each) and a wide one of 100 NACKs a second (250 entries of 17 packets each),
//     each against a quiet 30 s of the same share, interleaved and repeated:
//     the sender's resident memory growth over the storm (goal: under 10 MB), its CPU against
//     the quiet share (goal: under 1.5x) and the receiver's changed pictures per second against
//     the quiet share (goal: at least 0.9x);
//  2. the frame rate each step of the frame-rate ladder delivers from the screen capturer into
//     the encoder, against the step's target (goal: at least 0.9x, the capture's own rate
//     being the most a step can deliver). A step that delivers nothing measures nothing: the
//     benchmark says so and fails.
// The machine's load is printed beside every window.

#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/conductor.h"
#include "app/engine/session_media.h"
#include "bench/interleave.h"
#include "bench/share_stage.h"
#include "bench/share_windows.h"
#include "webrtc/video_formats.h"
#include "webrtc/video_send_chain.h"
#include "webrtc/video_track.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#undef Status

namespace {

using namespace std::chrono_literals;
using bench::Seconds;
using sharetest::Clock;
using sharetest::EngineHost;
using sharetest::ReceiverProcess;
using Side = testsupport::NetnsPair::Side;
constexpr auto kWindow = 30s;
constexpr auto kSettle = 2s;
constexpr int kRepeats = 2;
// Each step is measured over at least this long and at least kLadderFrames frames of its
// target, so that one frame more or less is a small part of the figure.
constexpr auto kLadderWindow = 5s;
constexpr int kLadderFrames = 40;

long ResidentKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// A 128x128 block at the top-left changing colour every 30 ms, over a connection of its own:
// every capture finds a changed screen, as on a screen with a video or a moving window.
class FastMotion {
 public:
  explicit FastMotion(const std::string& display)
      : thread_([this, display] {
          Display* x = XOpenDisplay(display.c_str());
          if (!x) return;
          Window root = DefaultRootWindow(x);
          GC gc = XCreateGC(x, root, 0, nullptr);
          for (unsigned step = 0; running_; ++step) {
            XSetForeground(x, gc, (step * 0x3f1d57u) & 0xffffff);
            XFillRectangle(x, root, gc, 0, 0, 128, 128);
            XSync(x, False);
            std::this_thread::sleep_for(30ms);
          }
          XFreeGC(x, gc);
          XCloseDisplay(x);
        }) {}
  ~FastMotion() {
    running_ = false;
    thread_.join();
  }

 private:
  std::atomic<bool> running_{true};
  std::thread thread_;
};

struct Window {
  double cpu_per_second = 0;
  double pictures_per_second = 0;
  long rss_growth_kb = 0;
};

// One window of the running share: the storm (already on or off) over kWindow.
Window Measure(ReceiverProcess& receiver) {
  std::this_thread::sleep_for(kSettle);
  auto before = receiver.ReadStatus();
  long rss = ResidentKb();
  double cpu = bench::ProcessCpuSeconds();
  auto start = Clock::now();
  std::this_thread::sleep_for(kWindow);
  double seconds = Seconds(Clock::now() - start);
  auto after = receiver.ReadStatus();
  return {(bench::ProcessCpuSeconds() - cpu) / seconds,
          (after.pictures_changed - before.pictures_changed) / seconds, ResidentKb() - rss};
}

void Report(const std::string& what, double value, const char* unit, const char* goal, bool met,
            const std::string& spread) {
  std::printf("%-52s %9.2f %-3s goal %-10s %-6s %s\n", what.c_str(), value, unit, goal,
              met ? "met" : "MISSED", spread.c_str());
}

// One storm (the receiver's storm options) against a quiet share, interleaved (quiet, storm,
// storm, quiet, ...).
bool RunStorm(const testsupport::NetnsPair& pair, std::vector<std::string> storm_options,
              const char* name) {
  std::string error;
  std::vector<std::string> options = {"--width", "1280", "--height", "720", "--storm-paused"};
  options.insert(options.end(), storm_options.begin(), storm_options.end());
  auto receiver = ReceiverProcess::Start(pair, Side::kB, pair.link(0).address_b, options, &error);
  if (!receiver) return std::fprintf(stderr, "storm_bench: %s\n", error.c_str()), false;
  auto engine = EngineHost::Start(pair, Side::kA, &error);
  if (!engine) return std::fprintf(stderr, "storm_bench: %s\n", error.c_str()), false;
  if (!engine->FindReceiver())
    return std::fprintf(stderr, "storm_bench: the receiver was not found\n"), false;
  engine->RunOnUi(
      [](Conductor& conductor) { conductor.ConnectToPeer(sharetest::kReceiverGuid, false); });
  if (!engine->window().WaitFor("streaming ", 40s) ||
      receiver->WaitForStatus([](const auto& s) { return s.frames >= 30; }, 40s).frames < 30)
    return std::fprintf(stderr, "storm_bench: the share did not start\n"), false;

  std::vector<Window> quiet, storm;
  bool storming = false;
  for (int round = 0; round < kRepeats; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool want_storm = (turn + round) % 2 == 1;
      if (want_storm != storming) {
        receiver->ToggleStorm();
        storming = want_storm;
      }
      Window window = Measure(*receiver);
      std::printf("%s %s: %.1f%% CPU, %.1f changed pictures/s, resident %+ld kB, load %.1f\n", name,
                  storming ? "storm" : "quiet", window.cpu_per_second * 100,
                  window.pictures_per_second, window.rss_growth_kb, bench::MachineLoad());
      std::fflush(stdout);
      (storming ? storm : quiet).push_back(window);
    }
  }
  if (storming) receiver->ToggleStorm();
  auto status = receiver->ReadStatus();
  std::printf("%s: the receiver got %d key frames and %d resent packets in all\n", name,
              status.key_frames, status.packets_resent);
  engine.reset();
  receiver.reset();

  auto rss = [](const Window& w) { return w.rss_growth_kb / 1024.0; };
  auto cpu = [](const Window& w) { return w.cpu_per_second; };
  auto pictures = [](const Window& w) { return w.pictures_per_second; };
  bench::Range storm_rss = bench::RangeOf(storm, rss);
  Report(std::string(name) + ": sender memory growth over 30 s", storm_rss.high, "MB", "< 10 MB",
         storm_rss.high < 10, "(worst; median " + std::to_string(storm_rss.median) + ")");
  bench::Range quiet_cpu = bench::RangeOf(quiet, cpu), storm_cpu = bench::RangeOf(storm, cpu);
  double cpu_ratio = quiet_cpu.median > 0 ? storm_cpu.median / quiet_cpu.median : 0;
  Report(
      std::string(name) + ": sender CPU / quiet share", cpu_ratio, "x", "< 1.5x", cpu_ratio < 1.5,
      "storm " + bench::RangeText(storm_cpu) + " quiet " + bench::RangeText(quiet_cpu) + " cores");
  bench::Range quiet_pictures = bench::RangeOf(quiet, pictures),
               storm_pictures = bench::RangeOf(storm, pictures);
  double picture_ratio =
      quiet_pictures.median > 0 ? storm_pictures.median / quiet_pictures.median : 0;
  Report(std::string(name) + ": changed pictures/s / quiet share", picture_ratio, "x", ">= 0.9x",
         picture_ratio >= 0.9,
         "storm " + bench::RangeText(storm_pictures) + " quiet " +
             bench::RangeText(quiet_pictures) + " /s");
  return true;
}

// A sink that only lets the chain's own pacing and encoder decide what leaves. False when the
// chain could not be set up or a step measured nothing.
bool RunLadder() {
  gst_init(nullptr, nullptr);
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(pipeline), sink);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  webrtc::SdpVideoFormat format = webrtc::SupportedH264Codecs().front();
  webrtc::NegotiatedVideoCodec codec{96, "H264", format.parameters};
  webrtc::VideoSendChain chain(codec, webrtc::CodecPreferenceCaps({format}, 96));
  GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
  bool linked = chain.Link(pipeline, sink_pad);
  gst_object_unref(sink_pad);
  if (!linked) return std::fprintf(stderr, "storm_bench: the send chain did not link\n"), false;
  chain.SetTargetBitrate(4194304);
  // As a share does once connected: the chain holds frames until it is told to send.
  chain.StartSending();
  auto source =
      webrtc::VideoTrackSource::Create(DefaultSessionMedia().open_screen_capturer(1280, 720, 30));
  source->AddOrUpdateSink(&chain, rtc::VideoSinkWants());
  std::this_thread::sleep_for(2s);

  std::printf(
      "\n(2) frame-rate ladder, %.0f s or %d frames per step, twice, from the screen capturer\n",
      Seconds(kLadderWindow), kLadderFrames);
  // The capture itself: every frame the capturer delivers, without a limit.
  auto measure = [&](int fps) {
    chain.SetFramerateLimit(fps);
    std::this_thread::sleep_for(1s);
    int frames = chain.frames_pushed();
    auto start = Clock::now();
    std::this_thread::sleep_for(
        fps > 0
            ? std::max<Clock::duration>(kLadderWindow, std::chrono::seconds(kLadderFrames) / fps)
            : kLadderWindow);
    double rate = (chain.frames_pushed() - frames) / Seconds(Clock::now() - start);
    std::printf("  %s: %.1f frames/s, load %.1f\n",
                fps > 0 ? (std::to_string(fps) + " fps step").c_str() : "no limit", rate,
                bench::MachineLoad());
    std::fflush(stdout);
    return rate;
  };
  const int steps[] = {30, 20, 15, 10, 5, 3, 2};
  std::vector<double> rates[7];
  std::vector<double> capture;
  // A run that delivered no frame into the encoder measured nothing: no figure is given then.
  bool measured = true;
  for (int round = 0; round < 2 && measured; ++round) {
    capture.push_back(measure(0));
    measured = capture.back() > 0;
    for (int i = 0; i < 7 && measured; ++i) {
      rates[i].push_back(measure(steps[i]));
      measured = rates[i].back() > 0;
    }
  }
  source->RemoveSink(&chain);
  chain.Unlink();
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  if (!measured) {
    std::fprintf(stderr,
                 "storm_bench: the ladder measured nothing: no frame reached the encoder in a "
                 "run\n");
    return false;
  }

  bench::Range captured = bench::RangeOf(capture);
  // The capture thread pauses 33 ms after each capture, so the top step cannot reach 30.
  std::printf("the capturer delivers %.1f frames/s without a limit (%.1f-%.1f)\n", captured.median,
              captured.low, captured.high);
  for (int i = 0; i < 7; ++i) {
    bench::Range rate = bench::RangeOf(rates[i]);
    double ratio = rate.low / steps[i];
    char what[64];
    std::snprintf(what, sizeof(what), "(2) %2d fps step: delivered / target (worst run)", steps[i]);
    char spread[64];
    std::snprintf(spread, sizeof(spread), "%.1f-%.1f fps", rate.low, rate.high);
    Report(what, ratio, "x", ">= 0.9x", ratio >= 0.9, spread);
    if (steps[i] > captured.low) {
      double of_capture = rate.low / captured.low;
      Report("    the same against what the capturer delivers", of_capture, "x", ">= 0.9x",
             of_capture >= 0.9, "");
    }
  }
  return true;
}

int Run() {
  bench::ShareStage stage;
  if (int status = bench::SetUpShareStage("storm_bench", &stage)) return status;
  FastMotion motion(stage.screen->display());

  // "pli", "nack", "wide-nack" or "ladder"
  const char* only = std::getenv("STORM_BENCH_ONLY");
  auto wanted = [only](const char* part) { return !only || std::string(only) == part; };
  std::printf("(1) %d rounds of %.0f s per side, storms from the receiver\n", kRepeats,
              Seconds(kWindow));
  if (wanted("pli") && !RunStorm(*stage.pair, {"--pli-storm", "1000"}, "(1) PLI storm")) return 1;
  if (wanted("nack") && !RunStorm(*stage.pair, {"--nack-storm", "1000"}, "(1) NACK storm"))
    return 1;
  if (wanted("wide-nack") &&
      !RunStorm(*stage.pair, {"--nack-storm", "100", "--nack-entries", "250"},
                "(1) wide NACK storm"))
    return 1;
  if (wanted("ladder") && !RunLadder()) return 1;
  return 0;
}

}  // namespace

int main() { return Run(); }
