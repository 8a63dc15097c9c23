/*
 * Lets a later start of a program signal the first one over a UNIX stream socket. SendActivation
 * checks who owns the socket file before connecting, and the listener checks the user of each
 * connection it accepts. Wait polls the socket together with an eventfd, so a connection, a Wake
 * from another thread or the timeout can end it.
 */
#include "platform/shell/activation_socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // The terminating zero must fit as well, so a path as long as sun_path is refused, not cut: with
  // the 108 bytes of Linux, 107 is the longest.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool FromThisUser(int connection) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == geteuid();
}

// Only a socket of this user is the first instance's: connecting to another user's would tell
// that user our pid and make this start end for nothing.
bool IsOurSocket(const std::string& path) {
  struct stat info {};
  // lstat looks at the name itself, so a symbolic link to a socket is refused.
  return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

bool SendActivation(const std::string& path) {
  sockaddr_un address{};
  if (!MakeAddress(path, address) || !IsOurSocket(path)) return false;
  shell::ScopedFd connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (connection.get() < 0) return false;
  return connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
         0;
}

ActivationListener::ActivationListener(const std::string& path)
    : path_(path),
      socket_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  sockaddr_un address{};
  bool ok = socket_.get() >= 0 && MakeAddress(path, address);
  if (ok) {
    // bind fails when the name exists, even if nobody listens there, so a leftover file has to go
    // first.
    unlink(path.c_str());
    ok = bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
         chmod(path.c_str(), 0600) == 0 && listen(socket_.get(), 8) == 0;
  }
  if (!ok) {
    // Closing the socket makes every later Wait answer kFailed, and the empty path keeps the
    // destructor from unlinking anything.
    socket_.Close();
    path_.clear();
  }
}

ActivationListener::~ActivationListener() {
  if (!path_.empty()) unlink(path_.c_str());
}

bool ActivationListener::AcceptPending() {
  bool activated = false;
  while (true) {
    shell::ScopedFd connection(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    // The listening socket is non-blocking, so accept4 fails once the queue is empty. That, or
    // another accept error, ends the loop.
    if (connection.get() < 0) return activated;
    if (FromThisUser(connection.get())) activated = true;
  }
}

ActivationListener::WaitResult ActivationListener::Wait(int timeoutMs) {
  if (!IsOpen()) return WaitResult::kFailed;
  pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  // A signal ends the wait early and counts as a timeout, so kTimedOut does not prove that
  // timeoutMs has passed.
  if (ready < 0) return errno == EINTR ? WaitResult::kTimedOut : WaitResult::kFailed;
  // The wake-up is checked first: when both are ready, the connection stays queued for the next
  // Wait.
  if (fds[1].revents & POLLIN) {
    uint64_t count = 0;
    // One read resets the eventfd counter to zero and the next fails without blocking, so several
    // Wake calls before it give one kWoken.
    while (read(wake_.get(), &count, sizeof(count)) > 0) {
    }
    return WaitResult::kWoken;
  }
  if ((fds[0].revents & POLLIN) && AcceptPending()) return WaitResult::kActivated;
  if (fds[0].revents & (POLLERR | POLLNVAL)) return WaitResult::kFailed;
  return WaitResult::kTimedOut;
}

void ActivationListener::Wake() {
  const uint64_t one = 1;
  if (wake_.get() >= 0) (void)!write(wake_.get(), &one, sizeof(one));
}
