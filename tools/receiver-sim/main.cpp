#include <csignal>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/receiver-sim/receiver_sim.h"
#include "tools/receiver-sim/sim_options.h"
#include "tools/receiver-sim/webrtcbin_answerer.h"

namespace {

ReceiverSim* g_sim = nullptr;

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
  answerer->SetStorm(options.pli_storm, options.nack_storm);
  ReceiverSim sim(options, std::move(answerer));
  if (!sim.Open(&error)) {
    fprintf(stderr, "receiver-sim: %s\n", error.c_str());
    return 1;
  }
  g_sim = &sim;
  struct sigaction action {};
  action.sa_handler = HandleStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  int code = sim.Run();
  g_sim = nullptr;
  return code;
}
