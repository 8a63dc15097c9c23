#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "multicast/scoped_fd.h"

// Receives what one interface socket hears. Not owned by the socket and deleted by nobody through
// this interface.
class CGroupTalkObserver {
 public:
  // Receive thread, once per datagram in arrival order. local is the socket's bound address
  // (the interface address, port 30001); data (0 to 8192 bytes) is valid for the call only.
  // Must return quickly: the next datagram is read after it returns.
  virtual void OnReceive(const sockaddr_in* local, sockaddr_in from, const std::string* data) = 0;
  // Receive thread, when the socket gives up: code -1, text "bind failed! \n" or
  // "PostRecv failed! \n".
  virtual void OnError(int code, const std::string& text) = 0;

 protected:
  ~CGroupTalkObserver() = default;
};

// One queued unicast datagram, owned by the pending queue until sent or cleared.
struct SendRecord {
  std::string data;
  int length = 0;
  sockaddr_in destination{};
};

// The signalling socket of one local IPv4 interface: bound to the interface address on port
// 30001 and joined there to the group. Linux does not deliver group datagrams to a socket bound
// to a unicast address, so a second socket bound to the group address and port, joined on the
// same interface only, receives them; both feed one receive thread. Unicast sends go through a
// queue that a sender thread empties in order.
class CGroupTalk {
 public:
  static constexpr uint16_t kPort = 30001;
  static constexpr size_t kReceiveBufferSize = 8192;
  static constexpr int kSocketBufferSize = 32768;
  // Records a held sender may have waiting; a peer that floods us with messages to answer must
  // not grow the queue without end.
  static constexpr size_t kMaxQueuedRecords = 1024;

  // Any thread. Addresses in network byte order. Starts the receive thread, which sets the socket
  // up, and returns without waiting for it. observer may be null.
  CGroupTalk(CGroupTalkObserver* observer, in_addr_t group, in_addr_t local, int ttl);
  CGroupTalk(const CGroupTalk&) = delete;
  CGroupTalk& operator=(const CGroupTalk&) = delete;
  // Stops the threads if the owner has not (never from the socket's own threads).
  ~CGroupTalk();

  // Any thread. Sends at once to address:30001 (network byte order); returns the bytes sent, or
  // -1 (SOCKET_ERROR) when the socket is not set up, has failed, or sendto fails.
  int Send(const char* data, int length, in_addr_t address);
  // Any thread. Send to the group address.
  int SendToGroup(const char* data, int length);
  // Any thread. Copies the bytes and the destination into the pending queue and wakes the
  // sender; returns 0 and never waits for the network. With kMaxQueuedRecords waiting the
  // record is dropped with a log line and -1 returned.
  int SendTo(const char* data, int length, const sockaddr_in& destination);
  // Any thread. Frees every queued record; one the sender has already taken is still sent.
  void ClearQueue();
  // Owner's thread, never a socket thread. Sends what is already queued, then ends and joins
  // both threads. A second call does nothing.
  void Stop();

  // The owner's bookkeeping of address scans; the socket never reads it. Owner's thread only.
  int scan_number() const { return scan_number_; }
  void set_scan_number(int number) { scan_number_ = number; }

  in_addr_t local_address() const { return local_; }

 private:
  // Receive thread body: set-up, then the receive loop.
  void _GroupTalkEntry();
  // Creates both sockets and starts the sender; false after reporting a failure.
  bool SetUp(ScopedFd& bound, ScopedFd& group_fd);
  bool JoinGroup(int fd);
  void LeaveGroup(int fd);
  // Reads one datagram from fd; false when the read failed in a way that ends the socket.
  bool ReceiveOne(int fd, char* buffer);
  void ReportError(const char* text);
  // Closes what the receive thread owns; Send sees an invalid socket from then on.
  void CloseSockets(ScopedFd& bound, ScopedFd& group_fd);
  void SenderLoop();
  bool IsStopping();

  CGroupTalkObserver* observer_;
  in_addr_t group_;
  in_addr_t local_;
  int ttl_;
  std::thread receive_thread_;
  ScopedFd receive_event_;
  // The bound socket while it is usable, -1 otherwise; guarded so that no send reaches a
  // descriptor number that has been closed and reused.
  std::mutex socket_mutex_;
  int socket_ = -1;
  std::atomic<int> stop_{0};
  int scan_number_ = 0;
  std::deque<std::unique_ptr<SendRecord>> pending_queue_;
  std::mutex queue_mutex_;
  std::condition_variable_any send_condition_;
  std::thread sender_thread_;
  bool stopped_ = false;
};
