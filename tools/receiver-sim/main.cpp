/*
 * Parses the command line, joins a media answerer to the simulator and runs its loop on the main
 * thread until SIGTERM or SIGINT asks it to stop. With the status option a second thread reads
 * atomic and answerer counters once a second and reports on standard error. The exit code is 2 for
 * bad options, 1 when opening fails, 0 after help, and otherwise what Run returns.
 */
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/receiver-sim/receiver_sim.h"
#include "tools/receiver-sim/sim_options.h"
#include "tools/receiver-sim/webrtcbin_answerer.h"

namespace {

// A signal handler gets no context argument, so it reaches the simulator through this pointer,
// which is null before Open succeeds and after Run returns.
ReceiverSim* g_sim = nullptr;

std::string CodecName(const std::string& encoding) {
  return encoding == "H264" ? "H.264" : encoding;
}

// Once a second, what a person trying the sender wants to know: is video arriving, how big,
// how fast, and when a share has ended. Ends when stop is set.
void PrintStatus(const ReceiverSim& sim, const WebrtcbinAnswerer& answerer,
                 const std::atomic<bool>& stop) {
  int last_frames = 0;
  int last_ended = sim.shares_ended();
  while (!stop) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int ended = sim.shares_ended();
    const int frames = answerer.frames_decoded();
    // Going from 240 to 264 frames gives 24; a counter that restarted and now stands at 10 gives
    // 10 instead of a negative rate.
    const int fps = frames >= last_frames ? frames - last_frames : frames;  // a new session
    last_frames = frames;
    if (ended != last_ended) {
      last_ended = ended;
      fprintf(stderr, "the share ended\n");
    } else if (!sim.sharing() || frames == 0) {
      fprintf(stderr, "waiting for a share\n");
    } else {
      fprintf(stderr, "decoding %d×%d %s, %d fps\n", answerer.last_width(), answerer.last_height(),
              CodecName(answerer.codec()).c_str(), fps);
    }
  }
}

void HandleStopSignal(int) {
  if (g_sim) g_sim->Stop();
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    fprintf(stderr, "receiver-sim: %s\n%s", error.c_str(), SimUsage().c_str());
    return 2;
  }
  if (options.help) {
    fputs(SimUsage().c_str(), stdout);
    return 0;
  }
  std::vector<std::string> media_addresses;
  if (!options.bind_ip.empty()) media_addresses.push_back(options.bind_ip);
  auto answerer = std::make_unique<WebrtcbinAnswerer>(media_addresses);
  answerer->SetStorm(options.pli_storm, options.nack_storm, options.nack_entries);
  // Taken before the move: ownership passes to sim, but the object stays at the same address, so
  // the status thread can keep reading it.
  const WebrtcbinAnswerer& media = *answerer;
  ReceiverSim sim(options, std::move(answerer));
  if (!sim.Open(&error)) {
    fprintf(stderr, "receiver-sim: %s\n", error.c_str());
    return 1;
  }
  // Set before the handlers are installed, so that the first signal already finds the simulator.
  g_sim = &sim;
  struct sigaction action {};
  action.sa_handler = HandleStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  std::atomic<bool> stop_status{false};
  std::thread status;
  if (options.status) {
    status = std::thread(PrintStatus, std::cref(sim), std::cref(media), std::cref(stop_status));
  }
  int code = sim.Run();
  // The thread holds references to locals of main, so it must be joined before they go away. It
  // may finish its one-second sleep first, which delays the exit by about that long.
  stop_status = true;
  if (status.joinable()) status.join();
  g_sim = nullptr;
  return code;
}
