/*
 * Converts IPv4 addresses to and from text and builds socket addresses; only the port is
 * byte-swapped, since addresses stay in network order throughout.
 */
#include "app/engine/ipv4_text.h"

#include <arpa/inet.h>

std::string Ipv4ToText(uint32_t address_net) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr address{};
  address.s_addr = address_net;
  inet_ntop(AF_INET, &address, text, sizeof(text));
  return text;
}

std::optional<uint32_t> TextToIpv4(const std::string& text) {
  in_addr address{};
  // inet_pton takes only the four-part decimal form, unlike inet_aton.
  if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &address) != 1)
    return std::nullopt;
  return address.s_addr;
}

sockaddr_in MakeSocketAddress(uint32_t address_net, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = address_net;
  return address;
}
