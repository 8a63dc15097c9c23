/*
 * Runs one interface's UDP signalling with two threads. The receive thread sets up both sockets,
 * publishes the bound one in socket_, starts the sender, then polls for datagrams and hands each
 * accepted one to the observer. Outgoing data goes either straight through Send or into
 * pending_queue_, which SenderLoop drains; both routes use the same bound socket. queue_mutex_
 * covers the queue and the start of the sender, socket_mutex_ covers socket_, and no path holds
 * both at once. Stop ends the sender first, then the receive thread.
 */
#include "multicast/grouptalk.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "multicast/talk_log.h"

namespace {

// Reported for every set-up step whose failure is checked, including a missing event descriptor,
// socket creation and the group join, not for bind alone.
constexpr char kBindFailed[] = "bind failed! \n";
constexpr char kPostRecvFailed[] = "PostRecv failed! \n";

sockaddr_in MakeAddress(in_addr_t address, uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = address;
  return result;
}

std::string DottedAddress(in_addr_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr in{address};
  inet_ntop(AF_INET, &in, text, sizeof(text));
  return text;
}

void SetIntOption(int fd, int level, int name, int value) {
  setsockopt(fd, level, name, &value, sizeof(value));
}

}  // namespace

CGroupTalk::CGroupTalk(CGroupTalkObserver* observer, in_addr_t group, in_addr_t local, int ttl)
    : observer_(observer),
      group_(group),
      local_(local),
      ttl_(ttl),
      receive_event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Started in the body rather than the initializer list because the thread uses mutexes and flags
  // declared after receive_thread_, which must already be constructed.
  receive_thread_ = std::thread(&CGroupTalk::_GroupTalkEntry, this);
}

// Both threads must be joined before the members go, since destroying a joinable std::thread ends
// the process.
CGroupTalk::~CGroupTalk() {
  Stop();
  TalkDebugOutput("~CGroupTalk调用，被释放\n");
}

int CGroupTalk::Send(const char* data, int length, in_addr_t address) {
  // A negative length would turn into a huge size in the casts below.
  if (length < 0) return -1;
  TalkLogInfo("CGroupTalk::Send Send Message: " + MaskIcePwd(std::string_view(data, length)));
  sockaddr_in to = MakeAddress(address, kPort);
  std::lock_guard<std::mutex> lock(socket_mutex_);
  // Set-up runs on the receive thread, so a Send made right after construction can still end here.
  if (socket_ < 0) return -1;
  ssize_t sent = sendto(socket_, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  return sent < 0 ? -1 : static_cast<int>(sent);
}

int CGroupTalk::SendToGroup(const char* data, int length) { return Send(data, length, group_); }

int CGroupTalk::SendTo(const char* data, int length, const sockaddr_in& destination) {
  auto record = std::make_unique<SendRecord>();
  // Zero or negative length queues an empty datagram without reading data; the stored length comes
  // from the copy, so -5 becomes 0.
  if (length > 0) record->data.assign(data, static_cast<size_t>(length));
  record->length = static_cast<int>(record->data.size());
  record->destination = destination;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    if (pending_queue_.size() >= kMaxQueuedRecords) {
      TalkLogInfo("CGroupTalk::SendTo send queue full, message dropped");
      return -1;
    }
    pending_queue_.push_back(std::move(record));
  }
  // The sender is the only waiter, so waking one thread is enough. Success here means queued: a
  // later sendto failure is not passed back to the caller.
  send_condition_.notify_one();
  return 0;
}

void CGroupTalk::ClearQueue() {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  pending_queue_.clear();
}

void CGroupTalk::Stop() {
  if (stopped_) return;
  stopped_ = true;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    // Set under the mutex so the change cannot fall between the sender's test of the flag and its
    // wait, where the wake-up would be lost.
    stop_ = 1;
  }
  send_condition_.notify_one();
  // The receive thread starts the sender only under the queue mutex and only while the stop
  // flag is clear, so from here on the sender is either running or never will be.
  if (sender_thread_.joinable()) sender_thread_.join();
  // The receive thread polls without a timeout; making the event readable is what wakes it when no
  // datagram arrives.
  if (receive_event_.valid()) {
    uint64_t one = 1;
    ssize_t written = write(receive_event_.get(), &one, sizeof(one));
    (void)written;
  }
  if (receive_thread_.joinable()) receive_thread_.join();
  std::lock_guard<std::mutex> lock(queue_mutex_);
  // Frees records left over when set-up failed and no sender ever ran.
  pending_queue_.clear();
}

bool CGroupTalk::IsStopping() { return stop_.load() != 0; }

void CGroupTalk::ReportError(const char* text) {
  if (observer_) observer_->OnError(-1, text);
}

bool CGroupTalk::JoinGroup(int fd) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = group_;
  request.imr_interface.s_addr = local_;
  if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)) != 0) return false;
  // On Linux this option acts on the sending socket: group datagrams sent from the bound socket
  // are not looped back to listeners on this host.
  int loop = 0;
  return setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop)) == 0;
}

void CGroupTalk::LeaveGroup(int fd) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = group_;
  request.imr_interface.s_addr = local_;
  setsockopt(fd, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof(request));
}

bool CGroupTalk::SetUp(ScopedFd& bound, ScopedFd& group_fd) {
  if (!receive_event_.valid()) {
    ReportError(kBindFailed);
    return false;
  }
  bound.reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!bound.valid()) {
    ReportError(kBindFailed);
    return false;
  }
  int fd = bound.get();
  SetIntOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  SetIntOption(fd, IPPROTO_IP, IP_MULTICAST_TTL, ttl_);
  SetIntOption(fd, SOL_SOCKET, SO_RCVBUF, kSocketBufferSize);
  SetIntOption(fd, SOL_SOCKET, SO_SNDBUF, kSocketBufferSize);
  SetIntOption(fd, SOL_SOCKET, SO_SNDBUF, 0);
  in_addr interface_address{local_};
  // Sends group datagrams out through this interface instead of the one the routing table would
  // choose.
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface_address, sizeof(interface_address));
  if (!JoinGroup(fd)) {
    // Closing the descriptor also drops any membership JoinGroup gained before it failed.
    bound.reset();
    ReportError(kBindFailed);
    return false;
  }
  // An unconnected UDP socket on Linux never fails a receive over an ICMP port-unreachable, so
  // there is no connection-reset reporting to switch off.
  sockaddr_in local = MakeAddress(local_, kPort);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
    bound.reset();
    ReportError(kBindFailed);
    return false;
  }

  // The group's datagrams reach only a socket bound to the group (or any) address. Binding the
  // group address keeps unicast on the bound socket; membership on this interface alone, with
  // IP_MULTICAST_ALL off, keeps other interfaces' group traffic out.
  group_fd.reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  bool group_ok = group_fd.valid();
  if (group_ok) {
    int gfd = group_fd.get();
    // Objects for other interfaces bind this same group address and port, which Linux permits for
    // UDP only if every such socket sets SO_REUSEADDR.
    SetIntOption(gfd, SOL_SOCKET, SO_REUSEADDR, 1);
    SetIntOption(gfd, SOL_SOCKET, SO_RCVBUF, kSocketBufferSize);
    SetIntOption(gfd, IPPROTO_IP, IP_MULTICAST_ALL, 0);
    sockaddr_in group = MakeAddress(group_, kPort);
    group_ok =
        JoinGroup(gfd) && bind(gfd, reinterpret_cast<const sockaddr*>(&group), sizeof(group)) == 0;
  }
  if (!group_ok) {
    LeaveGroup(fd);
    CloseSockets(bound, group_fd);
    ReportError(kBindFailed);
    return false;
  }

  {
    // Published only once both sockets are ready; from here Send can succeed.
    std::lock_guard<std::mutex> lock(socket_mutex_);
    socket_ = fd;
  }
  std::lock_guard<std::mutex> lock(queue_mutex_);
  // Testing the flag and starting the thread under one lock means Stop either prevents the start
  // or finds a thread to join. This is the one failure that reports no error and leaves both
  // sockets open for the caller to close.
  if (stop_) return false;
  sender_thread_ = std::thread(&CGroupTalk::SenderLoop, this);
  return true;
}

void CGroupTalk::CloseSockets(ScopedFd& bound, ScopedFd& group_fd) {
  {
    std::lock_guard<std::mutex> lock(socket_mutex_);
    // Invalidate before closing: senders hold the mutex throughout sendto, so this waits for a
    // send in progress and later ones see -1.
    socket_ = -1;
  }
  bound.reset();
  group_fd.reset();
}

bool CGroupTalk::ReceiveOne(int fd, char* buffer) {
  sockaddr_in from{};
  socklen_t from_length = sizeof(from);
  // MSG_TRUNC makes recvfrom return the datagram's real length, so an oversized one is seen
  // and dropped whole instead of being handed on cut.
  ssize_t received = recvfrom(fd, buffer, kReceiveBufferSize, MSG_TRUNC | MSG_DONTWAIT,
                              reinterpret_cast<sockaddr*>(&from), &from_length);
  if (received < 0) {
    // These errors leave the socket usable. EAGAIN can follow a successful poll, for example when
    // the kernel discards a datagram with a bad checksum.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED;
  }
  // A datagram of 8192 bytes passes; one of 8193 is dropped but still counts as a successful read.
  // Without this test the string below would read past the buffer.
  if (static_cast<size_t>(received) > kReceiveBufferSize) return true;
  std::string data(buffer, static_cast<size_t>(received));
  TalkLogInfo("_GroupTalkEntry Receive Message: " + MaskIcePwd(data) +
              ",IP:" + DottedAddress(from.sin_addr.s_addr));
  if (observer_) {
    // Group datagrams also carry the interface address here, not the group address they were sent
    // to.
    sockaddr_in local = MakeAddress(local_, kPort);
    observer_->OnReceive(&local, from, &data);
  }
  return true;
}

void CGroupTalk::_GroupTalkEntry() {
  ScopedFd bound;
  ScopedFd group_fd;
  if (!SetUp(bound, group_fd)) {
    // Still valid only when a stop arrived after set-up had succeeded; the other failures have
    // already closed the socket.
    if (bound.valid()) {
      LeaveGroup(bound.get());
      LeaveGroup(group_fd.get());
    }
    CloseSockets(bound, group_fd);
    return;
  }
  std::vector<char> buffer(kReceiveBufferSize);
  pollfd fds[3] = {
      {receive_event_.get(), POLLIN, 0}, {bound.get(), POLLIN, 0}, {group_fd.get(), POLLIN, 0}};
  bool failed = false;
  while (!IsStopping()) {
    int ready = poll(fds, 3, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (IsStopping() || (fds[0].revents & POLLIN)) break;
    // Reads at most one datagram per socket in each round, so a busy socket cannot starve the
    // other.
    for (int i = 1; i < 3 && !failed; ++i) {
      if (fds[i].revents & (POLLERR | POLLNVAL))
        failed = true;
      else if ((fds[i].revents & POLLIN) && !ReceiveOne(fds[i].fd, buffer.data()))
        failed = true;
    }
    if (failed) break;
  }
  // A failure during shutdown is not reported to the observer.
  if (failed && !IsStopping()) ReportError(kPostRecvFailed);
  LeaveGroup(bound.get());
  LeaveGroup(group_fd.get());
  CloseSockets(bound, group_fd);
}

void CGroupTalk::SenderLoop() {
  while (true) {
    std::unique_ptr<SendRecord> record;
    {
      std::unique_lock<std::mutex> lock(queue_mutex_);
      // Rechecked after every wake-up because waits can end spuriously; the wait releases the
      // mutex so that SendTo can add records.
      while (pending_queue_.empty() && !stop_) {
        send_condition_.wait(lock);
        TalkDebugOutput("pending_send_message_queue is empty, need wait to send........\n");
      }
      // What was queued before the stop still goes out (a share's end request at exit).
      if (pending_queue_.empty()) return;
      record = std::move(pending_queue_.front());
      pending_queue_.pop_front();
    }
    TalkLogInfo("  Send Message: " + MaskIcePwd(record->data));
    std::lock_guard<std::mutex> lock(socket_mutex_);
    // A record taken after the socket has closed is discarded, and a failed sendto is not retried.
    if (socket_ >= 0) {
      sendto(socket_, record->data.data(), record->data.size(), MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&record->destination), sizeof(record->destination));
    }
  }
}
