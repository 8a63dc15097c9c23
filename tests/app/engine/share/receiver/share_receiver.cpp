// The simulated receiver for the share tests: receiver-sim's protocol and media halves, plus a
// status file the test polls (frames decoded, their size, colour samples) and the last frame
// saved as PNG on SIGUSR1.
//
// share-receiver --status FILE --frame-png FILE [--sample X,Y]... [--status-interval-ms N]
//                [--storm-paused] [receiver-sim options]
// SIGUSR2 pauses or resumes a --pli-storm or --nack-storm.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/receiver-sim/receiver_sim.h"
#include "tools/receiver-sim/sim_options.h"
#include "tools/receiver-sim/webrtcbin_answerer.h"

namespace {

// A signal handler takes no context argument, so the simulator is reached through this pointer. It
// is set only after Open has succeeded and cleared once Run has returned.
ReceiverSim* g_sim = nullptr;
// The handlers only raise these flags, and the reporter thread does the work and lowers them. Two
// signals within one status interval therefore count as one.
std::atomic<bool> g_save_frame{false};
std::atomic<bool> g_toggle_storm{false};

void OnStop(int) {
  if (g_sim) g_sim->Stop();
}

void OnSaveFrame(int) { g_save_frame = true; }

void OnToggleStorm(int) { g_toggle_storm = true; }

struct StatusOptions {
  std::string status_path;
  std::string frame_png;
  std::vector<std::pair<int, int>> samples;
  int interval_ms = 100;
  bool storm_paused = false;
};

// Takes this helper's own options out of args; false on a malformed one.
bool TakeStatusOptions(std::vector<std::string>* args, StatusOptions* options) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args->size(); ++i) {
    const std::string& arg = (*args)[i];
    // An option given last, without its value, matches none of the branches that need one and is
    // passed on to the simulator's parser with the rest.
    bool has_value = i + 1 < args->size();
    if (arg == "--status" && has_value) {
      options->status_path = (*args)[++i];
    } else if (arg == "--frame-png" && has_value) {
      options->frame_png = (*args)[++i];
    } else if (arg == "--status-interval-ms" && has_value) {
      options->interval_ms = std::atoi((*args)[++i].c_str());
      // atoi returns 0 for text that is not a number, so such a value is refused here too.
      if (options->interval_ms < 1 || options->interval_ms > 10000) return false;
    } else if (arg == "--storm-paused") {
      options->storm_paused = true;
    } else if (arg == "--sample" && has_value) {
      int x = 0, y = 0;
      // Both numbers are needed: "40,30" converts two and is taken, while "40" converts one and is
      // refused.
      if (std::sscanf((*args)[++i].c_str(), "%d,%d", &x, &y) != 2) return false;
      options->samples.emplace_back(x, y);
    } else {
      rest.push_back(arg);
    }
  }
  *args = std::move(rest);
  // A missing --status also returns false; it is the only one of these options that must be given.
  return !options->status_path.empty();
}

// When each session's video began: the answerer counts frames per session, so a count that
// leaves zero, or falls, starts a new one.
struct SessionClock {
  int last_frames = 0;
  int sessions = 0;
  int64_t first_frame_ms = 0;  // CLOCK_MONOTONIC, comparable with the test's steady clock

  void Observe(int frames) {
    // With counts 0, 5, 9, 3, 7 a session starts at 5 (up from zero) and another at 3 (fewer than
    // 9). With 9, 0, 4 the second one starts at 4, because the zero is remembered.
    if (frames > 0 && (last_frames == 0 || frames < last_frames)) {
      ++sessions;
      // This is the time of the poll that noticed the frames, so it can lag the first frame by
      // about one status interval.
      first_frame_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    }
    last_frames = frames;
  }
};

// Replaces the status file whole, so a reader never sees half a line.
void WriteStatus(const StatusOptions& options, WebrtcbinAnswerer& answerer, SessionClock& clock) {
  // Read once, so that the count in the file and the session worked out from it agree.
  int frames = answerer.frames_decoded();
  clock.Observe(frames);
  std::string line =
      "{\"frames\":" + std::to_string(frames) + ",\"sessions\":" + std::to_string(clock.sessions) +
      ",\"first_frame_ms\":" + std::to_string(clock.first_frame_ms) +
      ",\"width\":" + std::to_string(answerer.last_width()) +
      ",\"height\":" + std::to_string(answerer.last_height()) +
      ",\"key_frame_requests\":" + std::to_string(answerer.key_frame_requests()) +
      ",\"packets_lost\":" + std::to_string(answerer.packets_lost()) +
      ",\"packets_recovered\":" + std::to_string(answerer.packets_recovered()) +
      ",\"pictures_changed\":" + std::to_string(answerer.pictures_changed()) +
      ",\"key_frames\":" + std::to_string(answerer.key_frames()) +
      ",\"packets_resent\":" + std::to_string(answerer.packets_resent()) + ",\"samples\":[";
  for (size_t i = 0; i < options.samples.size(); ++i) {
    // Set to zero first, so a sample that fills nothing in is reported as 0,0,0.
    int y = 0, u = 0, v = 0;
    answerer.SampleLastFrame(options.samples[i].first, options.samples[i].second, &y, &u, &v);
    line += (i ? ",[" : "[") + std::to_string(y) + "," + std::to_string(u) + "," +
            std::to_string(v) + "]";
  }
  line += "]}\n";
  // The temporary file is in the same directory, hence on the same file system, where rename swaps
  // it in as one step.
  std::string temporary = options.status_path + ".tmp";
  if (FILE* file = std::fopen(temporary.c_str(), "w")) {
    std::fputs(line.c_str(), file);
    std::fclose(file);
    std::rename(temporary.c_str(), options.status_path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  StatusOptions status;
  if (!TakeStatusOptions(&args, &status)) {
    std::fputs("share-receiver: --status FILE is required\n", stderr);
    // A bad command line exits with 2, and a simulator that cannot open exits with 1.
    return 2;
  }
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(args, &options, &error)) {
    std::fprintf(stderr, "share-receiver: %s\n", error.c_str());
    return 2;
  }
  std::vector<std::string> media_addresses;
  if (!options.bind_ip.empty()) media_addresses.push_back(options.bind_ip);
  auto answerer = std::make_unique<WebrtcbinAnswerer>(media_addresses);
  // Ownership moves into sim below, but the reporter still needs the answerer. The plain pointer
  // stays valid because the reporter is joined before sim is destroyed.
  WebrtcbinAnswerer* media = answerer.get();
  media->SetStorm(options.pli_storm, options.nack_storm, options.nack_entries);
  // A plain bool is enough: once the reporter has started, no other thread touches it.
  bool storm_running = !status.storm_paused;
  media->SetStormRunning(storm_running);
  ReceiverSim sim(options, std::move(answerer));
  if (!sim.Open(&error)) {
    std::fprintf(stderr, "share-receiver: %s\n", error.c_str());
    return 1;
  }
  // Set before the handlers are installed, so a stop signal that reaches OnStop finds the
  // simulator.
  g_sim = &sim;
  std::signal(SIGTERM, OnStop);
  std::signal(SIGINT, OnStop);
  std::signal(SIGUSR1, OnSaveFrame);
  std::signal(SIGUSR2, OnToggleStorm);
  // Writing to a connection the other end has closed then fails with an error instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);

  std::atomic<bool> done{false};
  std::thread reporter([&] {
    SessionClock clock;
    while (!done) {
      if (g_toggle_storm.exchange(false)) {
        storm_running = !storm_running;
        media->SetStormRunning(storm_running);
      }
      // The exchange comes first in the condition, so the request is cleared even when no
      // --frame-png was given.
      if (g_save_frame.exchange(false) && !status.frame_png.empty())
        media->SaveLastFramePng(status.frame_png);
      WriteStatus(status, *media, clock);
      std::this_thread::sleep_for(std::chrono::milliseconds(status.interval_ms));
    }
  });
  int code = sim.Run();
  done = true;
  // The thread must be joined before it goes out of scope, or the program would terminate. The
  // wait can last one status interval, as the reporter may be asleep.
  reporter.join();
  g_sim = nullptr;
  return code;
}
