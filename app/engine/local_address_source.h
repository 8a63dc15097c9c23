#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Where the network watch learns the host's IPv4 addresses. Injected so tests can make addresses
// appear and vanish.
class LocalAddressSource {
 public:
  virtual ~LocalAddressSource() = default;
  // Network-watch thread. The host's IPv4 addresses in network byte order, in the system's order,
  // loopback excluded; nullopt when the lookup itself failed (the caller then keeps what it has).
  virtual std::optional<std::vector<uint32_t>> Scan() = 0;
};

// getifaddrs: every IPv4 address of an interface that is up and not loopback.
std::unique_ptr<LocalAddressSource> MakeInterfaceAddressSource();
