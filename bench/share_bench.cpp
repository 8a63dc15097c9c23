// Share benchmark, one run at 1920x1080 and 30 fps on an Xvfb of its own, the engine and the
// simulated receiver in two network namespaces:
//  1. sender CPU per second of sharing against a plain ximagesrc ! videoconvert ! openh264enc
//     pipeline over the same screen, rate and changes (goal: ratio at most 1.0);
//  2. time from the share request to the first decoded frame (goal: under 1 s);
//  3. glass-to-glass latency, a screen change until the receiver decodes it (goal: median
//     under 100 ms);
//  4. resident memory after 10 start/stop cycles against after the first (goal: under 5%).

#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "app/base/language_table.h"
#include "tests/app/engine/share/share_harness.h"
#include "tests/support/netns.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using sharetest::Clock;
using sharetest::EngineHost;
using sharetest::ReceiverProcess;
using sharetest::XvfbScreen;
using Side = testsupport::NetnsPair::Side;

constexpr char kGuid[] = "receiver-sim-0001";
constexpr auto kMeasure = 20s;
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

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Toggles the probe square every half second for the duration; the moments of each change.
std::vector<Clock::time_point> ChangeScreen(XvfbScreen& screen, Clock::duration duration,
                                            int* colour) {
  std::vector<Clock::time_point> changes;
  auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    *colour ^= 1;
    const int* c = kColours[*colour];
    screen.Fill(kProbeX, kProbeY, kProbeSize, kProbeSize, c[0], c[1], c[2]);
    changes.push_back(Clock::now());
    std::this_thread::sleep_for(kChangeEvery);
  }
  return changes;
}

bool ProbeShows(const ReceiverProcess::Status& status, int colour) {
  if (status.samples.empty() || status.samples[0].size() != 3) return false;
  int r, g, b;
  sharetest::YuvToRgb(status.samples[0][0], status.samples[0][1], status.samples[0][2], &r, &g, &b);
  const int* c = kColours[colour];
  return sharetest::Near(r, g, b, c[0], c[1], c[2], 60);
}

void Report(const char* what, double value, const char* unit, const char* goal, bool met) {
  std::printf("%-44s %10.3f %-4s goal %-14s %s\n", what, value, unit, goal, met ? "met" : "MISSED");
}

int Run() {
  std::string error;
  std::string reason = sharetest::ShareUnavailableReason();
  if (!reason.empty()) {
    std::fprintf(stderr, "share_bench: %s\n", reason.c_str());
    return 2;
  }
  g_LanguageTable.Load("#532", "assistant");
  auto pair = testsupport::NetnsPair::Create(&error);
  if (!pair) return std::fprintf(stderr, "share_bench: %s\n", error.c_str()), 1;
  auto screen = XvfbScreen::Start(*pair, Side::kA, &error);
  if (!screen) return std::fprintf(stderr, "share_bench: %s\n", error.c_str()), 1;
  setenv("DISPLAY", screen->display().c_str(), 1);
  std::string probe =
      std::to_string(kProbeX + kProbeSize / 2) + "," + std::to_string(kProbeY + kProbeSize / 2);
  auto receiver = ReceiverProcess::Start(
      *pair, Side::kB, pair->link(0).address_b,
      {"--width", "1920", "--height", "1080", "--sample", probe, "--status-interval-ms", "5"},
      &error);
  if (!receiver) return std::fprintf(stderr, "share_bench: %s\n", error.c_str()), 1;
  auto engine = EngineHost::Start(*pair, Side::kA, &error);
  if (!engine) return std::fprintf(stderr, "share_bench: %s\n", error.c_str()), 1;
  engine->RunOnUi([](Conductor& conductor) { conductor.StartSearch(); });
  if (!engine->window().WaitFor(std::string("found ") + kGuid, 15s))
    return std::fprintf(stderr, "share_bench: the receiver was not found\n"), 1;

  // (2) and (4), first cycle: request to first decoded frame.
  std::vector<double> first_frame;
  long rss_first = 0, rss_last = 0;
  double sender_cpu = 0;
  int colour = 0;
  for (int cycle = 0; cycle < 10; ++cycle) {
    int sessions_before = receiver->ReadStatus().sessions;
    size_t events = engine->window().EventCount();
    auto asked = Clock::now();
    engine->RunOnUi([](Conductor& conductor) { conductor.ConnectToPeer(kGuid, false); });
    auto status = receiver->WaitForStatus(
        [&](const ReceiverProcess::Status& s) { return s.sessions > sessions_before; }, 30s, 5ms);
    if (status.sessions <= sessions_before)
      return std::fprintf(stderr, "share_bench: no frame decoded in cycle %d\n", cycle), 1;
    auto first = Clock::time_point(std::chrono::milliseconds(status.first_frame_ms));
    first_frame.push_back(Seconds(first - asked));
    if (!engine->window().WaitFor("streaming ", 10s, events))
      return std::fprintf(stderr, "share_bench: the share did not connect\n"), 1;

    if (cycle == 0) {
      // (1) and (3): 20 s of sharing with the probe changing twice a second.
      std::this_thread::sleep_for(2s);
      std::vector<double> latencies;
      double cpu_start = SenderCpuSeconds();
      auto started = Clock::now();
      auto end = started + kMeasure;
      while (Clock::now() < end) {
        colour ^= 1;
        const int* c = kColours[colour];
        screen->Fill(kProbeX, kProbeY, kProbeSize, kProbeSize, c[0], c[1], c[2]);
        auto changed = Clock::now();
        auto seen = receiver->WaitForStatus(
            [&](const ReceiverProcess::Status& s) { return ProbeShows(s, colour); }, 2s, 2ms);
        if (ProbeShows(seen, colour)) latencies.push_back(Seconds(Clock::now() - changed));
        std::this_thread::sleep_until(changed + kChangeEvery);
      }
      sender_cpu = (SenderCpuSeconds() - cpu_start) / Seconds(Clock::now() - started);

      std::sort(latencies.begin(), latencies.end());
      double median = latencies.empty() ? 0 : latencies[latencies.size() / 2] * 1000;
      std::printf("glass-to-glass: %zu changes seen of %d\n", latencies.size(),
                  static_cast<int>(kMeasure / kChangeEvery));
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
  // The reference pipeline over the same screen, rate and changes.
  std::vector<std::string> argv = {"/usr/bin/gst-launch-1.0",
                                   "-q",
                                   "ximagesrc",
                                   "use-damage=true",
                                   "!",
                                   "video/x-raw,framerate=30/1",
                                   "!",
                                   "videoconvert",
                                   "!",
                                   "openh264enc",
                                   "!",
                                   "fakesink"};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    return std::fprintf(stderr, "share_bench: cannot start gst-launch-1.0\n"), 1;
  std::this_thread::sleep_for(2s);
  double reference_start = CpuSeconds(pid);
  auto reference_started = Clock::now();
  ChangeScreen(*screen, kMeasure, &colour);
  double reference_cpu =
      (CpuSeconds(pid) - reference_start) / Seconds(Clock::now() - reference_started);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  double ratio = reference_cpu > 0 ? sender_cpu / reference_cpu : 0;
  std::printf("sender CPU %.1f%% of a core, reference pipeline %.1f%%\n", sender_cpu * 100,
              reference_cpu * 100);
  Report("(1) sender CPU / reference pipeline CPU", ratio, "x", "<= 1.0", ratio <= 1.0);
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

int main() { return Run(); }
