#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

// Dotted text of an IPv4 address given in network byte order.
std::string Ipv4ToText(uint32_t address_net);

// Parses a strict dotted IPv4 text ("a.b.c.d", each 0-255); nullopt for anything else.
// The result is in network byte order.
std::optional<uint32_t> TextToIpv4(const std::string& text);

// An AF_INET socket address for a network-order address and a host-order port.
sockaddr_in MakeSocketAddress(uint32_t address_net, uint16_t port);
