/*
 * Runs the receiver on one thread: each pass of Run ticks the session, waits on the socket and an
 * eventfd, feeds in the datagrams that arrived and then handles media results. Listener callbacks
 * from other threads only queue an event under media_mutex_ and write to the eventfd, so the
 * running loop alone uses the session and the log. What the session returns goes through Send,
 * which logs session changes ahead of the datagrams. Open must succeed before Run.
 */
#include "tools/receiver-sim/receiver_sim.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kGroup[] = "239.255.0.1";
// Room for any UDP datagram, so that the log shows whatever the sender sends, oversized or not.
constexpr size_t kMaxDatagram = 65536;

// Puts the option's name in front of the system error, so that a failed Open tells which setting
// was refused.
bool SetOption(int fd, int level, int name, const void* value, socklen_t size, const char* what,
               std::string* error) {
  if (setsockopt(fd, level, name, value, size) == 0) return true;
  *error = std::string(what) + ": " + strerror(errno);
  return false;
}

}  // namespace

// The session is built from the members, not from the moved-from parameters, so options_ and
// answerer_ must stay declared before session_. The eventfd is non-blocking so that neither a wake
// nor the loop's read can hang.
ReceiverSim::ReceiverSim(SimOptions options, std::unique_ptr<MediaAnswerer> answerer)
    : options_(std::move(options)),
      answerer_(std::move(answerer)),
      session_(options_, answerer_.get()),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (answerer_) answerer_->SetListener(this);
}

// Members are destroyed in reverse order, so the mutex and eventfd used by the callbacks go before
// the answerer. The media is released here while they still exist.
ReceiverSim::~ReceiverSim() {
  if (answerer_) answerer_->OnSessionEnded();
}

bool ReceiverSim::Open(std::string* error) {
  if (!wake_.valid()) {
    *error = std::string("eventfd: ") + strerror(errno);
    return false;
  }
  if (!log_.Open(options_.log_path, error)) return false;
  socket_.reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket_.valid()) {
    *error = std::string("socket: ") + strerror(errno);
    return false;
  }
  int fd = socket_.get();
  int one = 1;
  int zero = 0;
  int ttl = 64;
  // Without bind_ip this is INADDR_ANY, which leaves the choice of the multicast interface to the
  // system.
  in_addr interface_address{};
  interface_address.s_addr =
      options_.bind_ip.empty() ? htonl(INADDR_ANY) : inet_addr(options_.bind_ip.c_str());
  ip_mreq request{};
  request.imr_multiaddr.s_addr = inet_addr(kGroup);
  request.imr_interface = interface_address;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(options_.port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // SO_REUSEADDR has to be set before bind to take effect. A TTL of 64 lets group datagrams pass
  // routers, which the default of 1 does not, and turning the loop off keeps them from being
  // delivered back on this host.
  if (!SetOption(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one), "SO_REUSEADDR", error) ||
      !SetOption(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl), "IP_MULTICAST_TTL", error) ||
      !SetOption(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &zero, sizeof(zero), "IP_MULTICAST_LOOP",
                 error)) {
    return false;
  }
  // The membership request below selects the interface for receiving only; outgoing group
  // datagrams need this separate setting.
  if (!options_.bind_ip.empty() &&
      !SetOption(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface_address, sizeof(interface_address),
                 "IP_MULTICAST_IF", error)) {
    return false;
  }
  if (!SetOption(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request), "IP_ADD_MEMBERSHIP",
                 error)) {
    return false;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
    *error = std::string("bind: ") + strerror(errno);
    return false;
  }
  // Written only after bind has succeeded, so a test that sees this line can start sending at
  // once.
  log_.RecordStart(options_.guid, options_.port);
  return true;
}

void ReceiverSim::Stop() {
  // The flag must be set before the wake, or the loop could wake, find it still false and go back
  // to waiting. An atomic store and write() are both usable in a signal handler.
  stop_requested_ = true;
  Wake();
}

// Wakes add up in the eventfd's counter. The result can be ignored because the poll timeout ends
// the wait within 50 ms anyway.
void ReceiverSim::Wake() {
  uint64_t one = 1;
  ssize_t written = write(wake_.get(), &one, sizeof(one));
  (void)written;
}

int ReceiverSim::Run() {
  pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
  while (!stop_requested_) {
    Send(session_.OnTick(std::chrono::steady_clock::now()));
    // The 50 ms limit keeps OnTick running when nothing arrives, so timed messages can be late by
    // about that much. An interrupted poll gives -1 with EINTR and skips both checks below.
    int ready = poll(fds, 2, 50);
    if (ready < 0 && errno != EINTR) return 1;
    if (ready > 0 && (fds[0].revents & POLLIN)) ReceiveDatagrams();
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      uint64_t count = 0;
      // One read resets the counter, even after three wakes; left unread, it would make each
      // following poll return immediately.
      ssize_t got = read(wake_.get(), &count, sizeof(count));
      (void)got;
    }
    // Runs after the counter is cleared: an event queued later signals the eventfd again and is
    // picked up in the next pass.
    RunMediaEvents();
  }
  return 0;
}

// Reads until nothing is waiting. The socket itself is blocking, so MSG_DONTWAIT is what makes the
// last recvfrom return instead of stalling the loop.
void ReceiverSim::ReceiveDatagrams() {
  std::vector<char> buffer(kMaxDatagram);
  while (true) {
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    ssize_t received = recvfrom(socket_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&from), &length);
    if (received < 0) return;
    std::string data(buffer.data(), static_cast<size_t>(received));
    log_.Record("in", from, data);
    Send(session_.OnDatagram(from, data, std::chrono::steady_clock::now()));
  }
}

void ReceiverSim::RunMediaEvents() {
  std::vector<MediaEvent> events;
  {
    // Swapping the queue out keeps the lock short, so media threads need not wait while datagrams
    // are logged and sent.
    std::lock_guard<std::mutex> lock(media_mutex_);
    events.swap(media_events_);
  }
  for (const auto& event : events) {
    Send(event.is_answer ? session_.OnAnswerCreated(event.sdp_or_candidate)
                         : session_.OnLocalCandidate(event.sdp_mid, event.sdp_mline_index,
                                                     event.sdp_or_candidate));
  }
}

// Compares the session's SID with the one last logged. A change from "a" straight to "b" logs "a"
// as ended, adds one to shares_ended_ and then logs "b" as accepted.
void ReceiverSim::RecordSessionChange() {
  std::string sid =
      session_.state() == ReceiverSession::State::kSharing ? session_.sid() : std::string();
  if (sid == logged_sid_) return;
  if (!logged_sid_.empty()) {
    log_.RecordSession("ended", logged_sid_);
    ++shares_ended_;
  }
  if (!sid.empty()) log_.RecordSession("accepted", sid);
  logged_sid_ = sid;
  // An atomic copy for other threads, which must not read the session itself.
  sharing_ = !sid.empty();
}

void ReceiverSim::Send(const std::vector<OutgoingDatagram>& datagrams) {
  // Done even for an empty list, because a session can end without producing a datagram.
  RecordSessionChange();
  for (const auto& datagram : datagrams) {
    if (datagram.dropped) {
      log_.Record("drop", datagram.to, datagram.text);
      continue;
    }
    sendto(socket_.get(), datagram.text.data(), datagram.text.size(), MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&datagram.to), sizeof(datagram.to));
    log_.Record("out", datagram.to, datagram.text);
  }
}

void ReceiverSim::OnAnswerCreated(const std::string& sdp) {
  {
    std::lock_guard<std::mutex> lock(media_mutex_);
    // An answer uses only the text field; the media id and line index are placeholders.
    media_events_.push_back({true, sdp, "", 0});
  }
  Wake();
}

void ReceiverSim::OnLocalCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                   const std::string& candidate) {
  {
    std::lock_guard<std::mutex> lock(media_mutex_);
    media_events_.push_back({false, candidate, sdp_mid, sdp_mline_index});
  }
  Wake();
}
