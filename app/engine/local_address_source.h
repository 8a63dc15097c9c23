#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Where the network watch learns the host's IPv4 addresses and when to look again. Injected so
// tests can make addresses appear and vanish.
class LocalAddressSource {
 public:
  virtual ~LocalAddressSource() = default;
  // Network-watch thread. The host's IPv4 addresses in network byte order, in the system's order,
  // loopback excluded; nullopt when the lookup itself failed (the caller then keeps what it has).
  virtual std::optional<std::vector<uint32_t>> Scan() = 0;
  // Network-watch thread. Blocks until the addresses may have changed since the last Scan (true)
  // or until Interrupt (false, at once from then on).
  virtual bool WaitForChange() = 0;
  // Any thread: ends the running WaitForChange and every later one.
  virtual void Interrupt() = 0;
};

// getifaddrs: every IPv4 address of an interface that is up and not loopback. Changes are learnt
// from the kernel's address and link notices (netlink), subscribed to by the first Scan in the
// calling thread's network namespace; where that is refused, every 100 ms counts as a change.
std::unique_ptr<LocalAddressSource> MakeInterfaceAddressSource();
