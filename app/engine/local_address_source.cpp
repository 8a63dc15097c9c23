#include "app/engine/local_address_source.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace {

struct IfaddrsDeleter {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

class InterfaceAddressSource final : public LocalAddressSource {
 public:
  std::optional<std::vector<uint32_t>> Scan() override {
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
};

}  // namespace

std::unique_ptr<LocalAddressSource> MakeInterfaceAddressSource() {
  return std::make_unique<InterfaceAddressSource>();
}
