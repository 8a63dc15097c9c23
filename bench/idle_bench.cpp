// Idle benchmark on an Xvfb of its own, the program in a network namespace of its own (needs
// root): the real program with its main window shown and nothing happening (no receiver on the
// network), against a minimal GTK 3 program showing one window. Wake-ups are counted from the
// kernel's per-thread voluntary context switches (/proc/PID/task/TID/status): each is one time a
// thread went to sleep and so, one wake-up later, cost a wake. The two programs are measured
// alternately, each in several windows; medians and spreads are printed beside the goal: the
// program wakes at most 5 times a second more than the GTK window, besides the once-a-second work
// the program is meant to do while idle (the discovery query every second after a network change,
// and the worker's one-second wait).

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/interleave.h"
#include "tests/support/netns.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Side = testsupport::NetnsPair::Side;
namespace fs = std::filesystem;

constexpr char kXvfb[] = "/usr/bin/Xvfb";
constexpr int kMainWidth = 298, kMainHeight = 423;
constexpr auto kSettle = 8s;  // the splash, the first search and its end have passed
constexpr auto kWindow = 10s;
constexpr int kRounds = 3;
// Wake-ups a second that the program's idle duties cost by design: the search task on the UI
// thread (every second after a network change) and the worker's one-second wait.
constexpr double kOwnOnceASecond = 2;
constexpr double kGoalBeyond = 5;

// One thread's counters.
struct ThreadCounts {
  std::string name;
  long wakes = 0;
  double cpu_seconds = 0;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every thread of the process by id.
std::map<std::string, ThreadCounts> ReadThreads(pid_t pid) {
  std::map<std::string, ThreadCounts> threads;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    ThreadCounts counts;
    counts.name = ReadFile(entry.path() / "comm");
    if (!counts.name.empty() && counts.name.back() == '\n') counts.name.pop_back();
    std::string status = ReadFile(entry.path() / "status");
    const std::string key = "voluntary_ctxt_switches:";
    size_t at = status.find("\n" + key);
    if (at != std::string::npos) counts.wakes = std::atol(status.c_str() + at + key.size() + 1);
    std::string stat = ReadFile(entry.path() / "stat");
    size_t close = stat.rfind(')');
    if (close != std::string::npos) {
      std::vector<std::string> fields;
      size_t start = close + 2;
      while (start < stat.size()) {
        size_t end = stat.find(' ', start);
        if (end == std::string::npos) end = stat.size();
        fields.push_back(stat.substr(start, end - start));
        start = end + 1;
      }
      // utime and stime are fields 14 and 15; the list starts at field 3.
      if (fields.size() > 12)
        counts.cpu_seconds =
            static_cast<double>(std::atol(fields[11].c_str()) + std::atol(fields[12].c_str())) /
            static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    threads[entry.path().filename().string()] = counts;
  }
  return threads;
}

struct Sample {
  double wakes_per_second = 0;
  double cpu_percent = 0;
  std::map<std::string, double> wakes_by_name;  // per second, by thread label
};

// Counts over one window; a thread that appears meanwhile counts from zero.
Sample Measure(pid_t pid) {
  auto before = ReadThreads(pid);
  const auto started = Clock::now();
  std::this_thread::sleep_for(kWindow);
  auto after = ReadThreads(pid);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  Sample sample;
  // Threads share names; they are told apart by their order of making (tids grow).
  std::map<long, std::string> labels;
  std::map<std::string, int> seen;
  for (const auto& [tid, counts] : after) labels[std::atol(tid.c_str())] = counts.name;
  for (auto& [tid, label] : labels) label += " #" + std::to_string(++seen[label]);
  for (const auto& [tid, counts] : after) {
    auto old = before.find(tid);
    const long wakes = counts.wakes - (old != before.end() ? old->second.wakes : 0);
    const double cpu = counts.cpu_seconds - (old != before.end() ? old->second.cpu_seconds : 0);
    sample.wakes_per_second += static_cast<double>(wakes) / seconds;
    sample.cpu_percent += cpu * 100 / seconds;
    sample.wakes_by_name[labels[std::atol(tid.c_str())]] += static_cast<double>(wakes) / seconds;
  }
  return sample;
}

// Waits for a top-level window of the given size to be mapped on the display.
bool WaitForMap(Display* display, int width, int height, Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || event.xmap.override_redirect) continue;
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
          attributes.width == width && attributes.height == height)
        return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Starts a program in the namespace with fresh runtime and data folders, waits for its main
// window and for it to settle, measures it once and ends it.
bool MeasureProgram(const testsupport::NetnsPair& pair, Display* display, const fs::path& root,
                    const std::string& path, Sample* sample) {
  static int count = 0;
  const fs::path runtime = root / ("run-" + std::to_string(++count));
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  std::string error;
  std::unique_ptr<testsupport::ChildProcess> program = pair.Spawn(Side::kA, {path}, &error);
  if (!program) return std::fprintf(stderr, "idle_bench: %s\n", error.c_str()), false;
  const bool shown = WaitForMap(display, kMainWidth, kMainHeight, 30s);
  if (shown) {
    std::this_thread::sleep_for(kSettle);
    *sample = Measure(program->pid());
  }
  program->Terminate();
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
  if (!shown) std::fprintf(stderr, "idle_bench: %s showed no main window\n", path.c_str());
  return shown;
}

void Print(const char* name, const std::vector<Sample>& samples) {
  bench::Series wakes, cpu;
  for (const Sample& s : samples) {
    wakes.values.push_back(s.wakes_per_second);
    cpu.values.push_back(s.cpu_percent);
  }
  std::printf("  %-26s %7.1f wake-ups/s [%.1f-%.1f]  %5.2f%% CPU [%.2f-%.2f]\n", name,
              wakes.Median(), wakes.Low(), wakes.High(), cpu.Median(), cpu.Low(), cpu.High());
}

void PrintThreads(const std::vector<Sample>& samples) {
  std::map<std::string, std::vector<double>> by_name;
  for (const Sample& s : samples)
    for (const auto& [name, rate] : s.wakes_by_name) by_name[name].push_back(rate);
  for (auto& [name, rates] : by_name) {
    std::sort(rates.begin(), rates.end());
    if (rates.size() == samples.size() && rates[rates.size() / 2] < 0.05) continue;
    std::printf("      %-22s %6.1f wake-ups/s\n", name.c_str(), rates[rates.size() / 2]);
  }
}

int Run() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string error;
  std::string reason = testsupport::NetnsUnavailableReason();
  if (!reason.empty()) return std::fprintf(stderr, "idle_bench: %s\n", reason.c_str()), 2;
  auto pair = testsupport::NetnsPair::Create(&error);
  if (!pair) return std::fprintf(stderr, "idle_bench: %s\n", error.c_str()), 1;

  // An Xvfb of its own, on the first display number that is free.
  std::unique_ptr<testsupport::ChildProcess> server;
  Display* display = nullptr;
  std::string name;
  for (int n = 181; n < 400 && display == nullptr; ++n) {
    if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
    name = ":" + std::to_string(n);
    server = pair->Spawn(
        Side::kA, {kXvfb, name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
        &error);
    if (!server) return std::fprintf(stderr, "idle_bench: %s\n", error.c_str()), 1;
    for (int attempt = 0; attempt < 100 && display == nullptr; ++attempt) {
      if (server->Wait(0)) break;
      display = XOpenDisplay(name.c_str());
      if (display == nullptr) std::this_thread::sleep_for(100ms);
    }
  }
  if (display == nullptr) return std::fprintf(stderr, "idle_bench: no Xvfb\n"), 1;
  XSetErrorHandler(IgnoreXErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  setenv("DISPLAY", name.c_str(), 1);
  std::string pattern = (fs::temp_directory_path() / "idle-bench-XXXXXX").string();
  const fs::path root = mkdtemp(pattern.data());

  std::vector<Sample> program, reference;
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      Sample sample;
      const bool ours = (round + turn) % 2 == 0;
      if (!MeasureProgram(*pair, display, root, ours ? PROGRAM_PATH : REFERENCE_WINDOW_PATH,
                          &sample))
        return 1;
      (ours ? program : reference).push_back(sample);
    }
  }
  XCloseDisplay(display);
  std::error_code ignored;
  fs::remove_all(root, ignored);

  std::printf("idle, main window shown, %d windows of %.0f s each; median [lowest-highest]\n",
              kRounds, std::chrono::duration<double>(kWindow).count());
  Print("program", program);
  PrintThreads(program);
  Print("minimal GTK 3 window", reference);
  PrintThreads(reference);
  bench::Series excess;
  for (size_t i = 0; i < program.size() && i < reference.size(); ++i)
    excess.values.push_back(program[i].wakes_per_second - reference[i].wakes_per_second -
                            kOwnOnceASecond);
  const double median = excess.Median();
  std::printf(
      "wake-ups/s beyond the GTK window and the program's %.0f once-a-second duties: %.1f "
      "[%.1f-%.1f]  goal <= %.0f  %s\n",
      kOwnOnceASecond, median, excess.Low(), excess.High(), kGoalBeyond,
      median <= kGoalBeyond ? "met" : "MISSED");
  return 0;
}

}  // namespace

int main() { return Run(); }
