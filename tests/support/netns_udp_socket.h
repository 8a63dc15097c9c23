#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/support/netns.h"

namespace testsupport {

// An IPv4 socket address from dotted text and a port.
sockaddr_in Ipv4Address(const std::string& dotted, uint16_t port);

// A plain UDP socket made inside one namespace of a pair, standing in for a peer of the code
// under test. Closed on destruction.
class NetnsUdpSocket {
 public:
  // Test thread. Binds to bind_ip:port (address reuse on) inside the namespace; see bound().
  NetnsUdpSocket(const NetnsPair& pair, NetnsPair::Side side, const std::string& bind_ip,
                 uint16_t port);
  NetnsUdpSocket(const NetnsUdpSocket&) = delete;
  NetnsUdpSocket& operator=(const NetnsUdpSocket&) = delete;
  ~NetnsUdpSocket();

  bool bound() const { return bound_; }
  // Joins the group on the interface with that address; a fatal test failure when refused.
  void JoinGroupOn(const std::string& group, const std::string& interface_ip);
  // Sends multicast out of the interface with that address; a fatal test failure when refused.
  void SetMulticastInterface(const std::string& interface_ip);
  void SendTo(const std::string& data, const std::string& ip, uint16_t port);
  // Next datagram within the timeout, with its sender when from is given; false when none came.
  bool Receive(std::string* data, sockaddr_in* from = nullptr,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace testsupport
