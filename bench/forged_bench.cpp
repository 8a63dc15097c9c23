// A third host on the link forging the receiver's address and port against a share, on an Xvfb
// of its own with the engine and the simulated receiver in two network namespaces, 5% of the
// media lost on the way (so that the receiver's NACKs matter) and the screen changing all over:
// 5,000 junk datagrams a second at the engine's media port, in 30 s windows against 30 s of the
// same share without them, interleaved and repeated, of two kinds: random bytes, and every shape
// an attacker tries (random bytes; STUN, DTLS, RTP and SRTCP headers; SRTCP with the receiver's
// own SSRC; replays of the receiver's packets, captured on the link). Figures, attacked against
// quiet (goal: within 1.3x each): the frames the receiver decodes, the share of its lost packets
// that resends recover and the engine's CPU (the attacker's thread left out); and the GStreamer
// lines the junk adds to the engine's log, per 1,000 junk datagrams (goal: under one).

#include <gst/gst.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/conductor.h"
#include "bench/share_stage.h"
#include "bench/share_windows.h"
#include "tests/support/forged_udp.h"
#include "tests/support/netns_udp_socket.h"
#include "webrtc/base/logging.h"
#include "webrtc/gst_log_route.h"

namespace {

using namespace std::chrono_literals;
using bench::ProcessCpuSeconds;
using bench::RangeText;
using bench::Seconds;
using sharetest::Clock;
using sharetest::EngineHost;
using sharetest::ReceiverProcess;
using Side = testsupport::NetnsPair::Side;
constexpr auto kWindow = 30s;
constexpr auto kSettle = 3s;
constexpr int kRepeats = 3;
constexpr int kJunkPerSecond = 5000;
constexpr double kGoal = 1.3;
constexpr uint16_t kSignallingPort = 30001;

// GStreamer's lines in the engine's log, routed there as the program routes them.
class GStreamerLogLines : public rtc::LogSink {
 public:
  GStreamerLogLines() {
    RouteGStreamerLogToRtcLog();
    rtc::LogMessage::AddLogToStream(this, rtc::LS_WARNING);
  }
  ~GStreamerLogLines() override { rtc::LogMessage::RemoveLogToStream(this); }
  void OnLogMessage(const std::string& message) override {
    if (message.find("GStreamer ") != std::string::npos) ++lines_;
  }
  long lines() const { return lines_; }

 private:
  std::atomic<long> lines_{0};
};

// What a host on the receiver's side of the link learns by listening: the media flow's
// addresses and ports, and a few of the receiver's packets to replay.
struct Eavesdropped {
  sockaddr_in receiver{};
  sockaddr_in engine{};
  std::vector<std::vector<uint8_t>> packets;
};

bool Eavesdrop(const testsupport::NetnsPair& pair, Eavesdropped* out) {
  const auto& link = pair.link(0);
  std::vector<testsupport::CapturedDatagram> seen;
  pair.RunIn(Side::kB, [&] {
    seen = testsupport::CaptureUdp(testsupport::Ipv4Address(link.address_b, 0),
                                   testsupport::Ipv4Address(link.address_a, 0), 60, 6s);
  });
  for (auto& datagram : seen) {
    if (ntohs(datagram.from.sin_port) == kSignallingPort ||
        ntohs(datagram.to.sin_port) == kSignallingPort)
      continue;
    out->receiver = datagram.from;
    out->engine = datagram.to;
    out->packets.push_back(std::move(datagram.payload));
  }
  return !out->packets.empty();
}

// The sides a window can be measured on.
enum class Attack { kNone, kRandom, kEveryShape };
constexpr Attack kAttacks[] = {Attack::kNone, Attack::kRandom, Attack::kEveryShape};
const char* AttackName(Attack attack) {
  switch (attack) {
    case Attack::kNone:
      return "quiet";
    case Attack::kRandom:
      return "random junk";
    case Attack::kEveryShape:
      return "every shape";
  }
  return "";
}

std::unique_ptr<testsupport::JunkFlood> StartFlood(const testsupport::NetnsPair& pair,
                                                   const Eavesdropped& heard, Attack attack) {
  std::unique_ptr<testsupport::ForgedUdpSender> sender;
  std::string error;
  pair.RunIn(Side::kB, [&] { sender = testsupport::ForgedUdpSender::Open(&error); });
  if (!sender) return std::fprintf(stderr, "forged_bench: %s\n", error.c_str()), nullptr;
  testsupport::JunkFlood::Options options;
  options.claimed_from = heard.receiver;
  options.to = heard.engine;
  options.per_second = kJunkPerSecond;
  options.captured = heard.packets;
  // The receiver's SSRC, as its reports carry it in the clear.
  for (const auto& packet : heard.packets) {
    if (packet.size() >= 8 && (packet[0] >> 6) == 2 && packet[1] >= 200 && packet[1] <= 207) {
      options.peer_ssrc = uint32_t{packet[4]} << 24 | uint32_t{packet[5]} << 16 |
                          uint32_t{packet[6]} << 8 | packet[7];
    }
  }
  using testsupport::JunkShape;
  options.shapes = {JunkShape::kRandom};
  if (attack == Attack::kEveryShape) {
    options.shapes = {JunkShape::kRandom, JunkShape::kStun, JunkShape::kDtls,
                      JunkShape::kRtp,    JunkShape::kRtcp, JunkShape::kRtcpOfPeer,
                      JunkShape::kReplay};
  }
  return std::make_unique<testsupport::JunkFlood>(std::move(sender), options);
}

struct Window {
  double frames = 0;     // decoded by the receiver, per second
  double recovered = 0;  // of the packets the receiver missed, the share resends recovered
  double resent = 0;     // packets the receiver got on the retransmission stream, per second
  double cpu = 0;        // the engine's, in cores
  double log_lines = 0;  // GStreamer's lines in the engine's log, per second
  long junk = 0;
};

Window Measure(const testsupport::NetnsPair& pair, const Eavesdropped& heard,
               ReceiverProcess& receiver, const GStreamerLogLines& log, Attack attack) {
  std::unique_ptr<testsupport::JunkFlood> flood;
  if (attack != Attack::kNone) flood = StartFlood(pair, heard, attack);
  std::this_thread::sleep_for(kSettle);
  const auto before = receiver.ReadStatus();
  const double cpu = ProcessCpuSeconds();
  const double attacker_cpu = flood ? flood->cpu_seconds() : 0;
  const long lines = log.lines();
  const long junk = flood ? flood->sent() : 0;
  const auto start = Clock::now();
  std::this_thread::sleep_for(kWindow);
  const double seconds = Seconds(Clock::now() - start);
  const auto after = receiver.ReadStatus();
  Window window;
  window.frames = (after.frames - before.frames) / seconds;
  const int recovered = after.packets_recovered - before.packets_recovered;
  const int missed = recovered + after.packets_lost - before.packets_lost;
  window.recovered = missed > 0 ? static_cast<double>(recovered) / missed : 1;
  window.resent = (after.packets_resent - before.packets_resent) / seconds;
  window.cpu =
      (ProcessCpuSeconds() - cpu - (flood ? flood->cpu_seconds() - attacker_cpu : 0)) / seconds;
  window.log_lines = (log.lines() - lines) / seconds;
  window.junk = flood ? flood->sent() - junk : 0;
  return window;
}

// One figure, attacked against quiet: met when the attack costs at most kGoal either way the
// figure counts (higher_is_better: the attacked side keeps at least 1/kGoal of the quiet one).
bool Report(const std::string& what, const std::vector<Window>& quiet,
            const std::vector<Window>& attacked, double Window::*field, bool higher_is_better) {
  auto value = [field](const Window& w) { return w.*field; };
  const bench::Range q = bench::RangeOf(quiet, value), a = bench::RangeOf(attacked, value);
  const double worse = higher_is_better ? q.median : a.median;
  const double better = higher_is_better ? a.median : q.median;
  const double ratio = better > 0 ? worse / better : (worse > 0 ? 99 : 1);
  const bool met = ratio <= kGoal;
  std::printf("%-46s quiet %7.2f %-13s attacked %7.2f %-13s cost %5.2fx goal <= %.1fx %s\n",
              what.c_str(), q.median, RangeText(q).c_str(), a.median, RangeText(a).c_str(), ratio,
              kGoal, met ? "met" : "MISSED");
  return met;
}

// The log lines an attack adds, per 1,000 junk datagrams, over the quiet share's: met when junk
// writes no line per datagram (the library's warnings for each packet it refused).
bool ReportLogLines(const std::string& what, const std::vector<Window>& quiet,
                    const std::vector<Window>& attacked) {
  constexpr double kGoalPerThousand = 1;
  const double quiet_rate =
      bench::RangeOf(quiet, [](const Window& w) { return w.log_lines; }).median;
  const bench::Range added = bench::RangeOf(attacked, [quiet_rate](const Window& w) {
    return w.junk > 0 ? (w.log_lines * Seconds(kWindow) - quiet_rate * Seconds(kWindow)) * 1000 /
                            static_cast<double>(w.junk)
                      : 0;
  });
  const bool met = added.median < kGoalPerThousand;
  std::printf("%-46s %7.3f %-13s goal < %.0f %s\n", what.c_str(), added.median,
              RangeText(added).c_str(), kGoalPerThousand, met ? "met" : "MISSED");
  return met;
}

bool Nft(const testsupport::NetnsPair& pair, Side side, std::vector<std::string> args) {
  std::vector<std::string> argv = {"ip", "netns", "exec", pair.name(side), "nft"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  if (testsupport::RunCommand(argv, &output) == 0) return true;
  std::fprintf(stderr, "forged_bench: nft: %s\n", output.c_str());
  return false;
}

int Run() {
  bench::ShareStage stage;
  if (int status = bench::SetUpShareStage("forged_bench", &stage)) return status;
  const testsupport::NetnsPair& pair = *stage.pair;
  // The whole receiver's picture changes: a stream of packets to lose from.
  sharetest::ScreenMotion motion(stage.screen.get(), 1280, 720);
  // One in twenty media packets to the receiver is lost; signalling is left alone.
  if (!Nft(pair, Side::kB, {"add", "table", "inet", "t"}) ||
      !Nft(pair, Side::kB,
           {"add", "chain", "inet", "t", "c", "{", "type", "filter", "hook", "input", "priority",
            "0", ";", "}"}) ||
      !Nft(pair, Side::kB,
           {"add", "rule", "inet", "t", "c", "udp", "dport", "!=", "30001", "udp", "sport",
            "!=", "30001", "numgen", "random", "mod", "20", "0", "drop"}))
    return 1;

  std::string error;
  auto receiver = ReceiverProcess::Start(pair, Side::kB, pair.link(0).address_b,
                                         {"--width", "1280", "--height", "720"}, &error);
  if (!receiver) return std::fprintf(stderr, "forged_bench: %s\n", error.c_str()), 1;
  gst_init(nullptr, nullptr);
  GStreamerLogLines log;
  GST_WARNING("forged_bench: a line to count");
  if (log.lines() != 1)
    return std::fprintf(stderr, "forged_bench: GStreamer's lines do not reach the count\n"), 1;
  auto engine = EngineHost::Start(pair, Side::kA, &error);
  if (!engine) return std::fprintf(stderr, "forged_bench: %s\n", error.c_str()), 1;
  if (!engine->FindReceiver())
    return std::fprintf(stderr, "forged_bench: the receiver was not found\n"), 1;
  engine->RunOnUi(
      [](Conductor& conductor) { conductor.ConnectToPeer(sharetest::kReceiverGuid, false); });
  if (!engine->window().WaitFor("streaming ", 40s) ||
      receiver->WaitForStatus([](const auto& s) { return s.frames >= 30; }, 40s).frames < 30)
    return std::fprintf(stderr, "forged_bench: the share did not start\n"), 1;
  Eavesdropped heard;
  if (!Eavesdrop(pair, &heard))
    return std::fprintf(stderr, "forged_bench: nothing of the media flow was heard\n"), 1;

  std::printf("%d rounds of %.0f s per side, %d junk datagrams/s, 5%% of the media lost\n",
              kRepeats, Seconds(kWindow), kJunkPerSecond);
  std::vector<Window> windows[3];
  for (int round = 0; round < kRepeats; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      // Each side goes first, second and third in turn.
      const int side = (turn + round) % 3;
      Window window = Measure(pair, heard, *receiver, log, kAttacks[side]);
      std::printf(
          "%-11s %5.1f frames/s %4.0f%% recovered %5.1f resent/s %5.1f%% CPU %6.1f log lines/s "
          "(%ld junk) load %.1f\n",
          AttackName(kAttacks[side]), window.frames, window.recovered * 100, window.resent,
          window.cpu * 100, window.log_lines, window.junk, bench::MachineLoad());
      std::fflush(stdout);
      windows[side].push_back(window);
    }
  }
  const auto status = receiver->ReadStatus();
  if (engine->window().WaitFor("reconnect ", 0s))
    std::printf("the engine reported the connection lost during the run\n");
  std::printf("the receiver decoded %d frames, got %d packets resent and asked %d key frames\n",
              status.frames, status.packets_resent, status.key_frame_requests);
  bool met = true;
  for (int side = 1; side < 3; ++side) {
    const std::string name = AttackName(kAttacks[side]);
    met = Report(name + ": frames decoded /s", windows[0], windows[side], &Window::frames, true) &&
          met;
    met = Report(name + ": lost packets recovered", windows[0], windows[side], &Window::recovered,
                 true) &&
          met;
    met = Report(name + ": engine CPU (cores)", windows[0], windows[side], &Window::cpu, false) &&
          met;
    met = ReportLogLines(name + ": log lines per 1,000 junk", windows[0], windows[side]) && met;
  }
  engine.reset();
  receiver.reset();
  return met ? 0 : 3;
}

}  // namespace

int main() { return Run(); }
