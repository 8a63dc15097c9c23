#include "app/engine/local_address_source.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "multicast/scoped_fd.h"

namespace {

// Without notices the watch falls back to looking this often.
constexpr int kFallbackPollMs = 100;

struct IfaddrsDeleter {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// A netlink socket that hears of IPv4 addresses and links (up, down) coming and going.
ScopedFd OpenChangeNotices() {
  ScopedFd fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
  if (!fd.valid()) return fd;
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) fd.reset();
  return fd;
}

class InterfaceAddressSource final : public LocalAddressSource {
 public:
  InterfaceAddressSource() : interrupt_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  std::optional<std::vector<uint32_t>> Scan() override {
    // Subscribed before the first read, so no change between the two goes unheard.
    if (!subscribed_) {
      notices_ = OpenChangeNotices();
      subscribed_ = true;
    }
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) return std::nullopt;
    std::unique_ptr<ifaddrs, IfaddrsDeleter> list(raw);
    std::vector<uint32_t> addresses;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
      if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
      if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
      uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
      if (address == htonl(INADDR_LOOPBACK) || address == htonl(INADDR_ANY)) continue;
      if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
        addresses.push_back(address);
    }
    return addresses;
  }

  bool WaitForChange() override {
    // Without either descriptor the wait falls back to a timeout, so Interrupt is still seen.
    const bool notified = notices_.valid() && interrupt_.valid();
    pollfd fds[2] = {{interrupt_.get(), POLLIN, 0}, {notices_.get(), POLLIN, 0}};
    for (;;) {
      if (interrupted_) return false;
      const int ready = poll(fds, notified ? 2 : 1, notified ? -1 : kFallbackPollMs);
      if (ready < 0 && errno == EINTR) continue;
      if (interrupted_ || fds[0].revents != 0) return false;
      if (ready <= 0) return true;
      DrainNotices();
      return true;
    }
  }

  void Interrupt() override {
    interrupted_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(interrupt_.get(), &one, sizeof(one));
  }

 private:
  // One rescan answers a whole burst of notices; an overrun (ENOBUFS) says that some were lost,
  // which the rescan covers as well.
  void DrainNotices() {
    char buffer[8192];
    for (;;) {
      const ssize_t got = recv(notices_.get(), buffer, sizeof(buffer), 0);
      if (got > 0 || (got < 0 && (errno == ENOBUFS || errno == EINTR))) continue;
      return;
    }
  }

  std::atomic<bool> interrupted_{false};
  ScopedFd interrupt_;
  ScopedFd notices_;
  bool subscribed_ = false;  // network-watch thread only
};

}  // namespace

std::unique_ptr<LocalAddressSource> MakeInterfaceAddressSource() {
  return std::make_unique<InterfaceAddressSource>();
}
