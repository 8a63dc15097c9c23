#include "tests/support/netns_udp_socket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

sockaddr_in Ipv4Address(const std::string& dotted, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = inet_addr(dotted.c_str());
  return address;
}

NetnsUdpSocket::NetnsUdpSocket(const NetnsPair& pair, NetnsPair::Side side,
                               const std::string& bind_ip, uint16_t port) {
  pair.RunIn(side, [&] {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in local = Ipv4Address(bind_ip, port);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
  });
}

NetnsUdpSocket::~NetnsUdpSocket() {
  if (fd_ >= 0) close(fd_);
}

void NetnsUdpSocket::JoinGroupOn(const std::string& group, const std::string& interface_ip) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = inet_addr(group.c_str());
  request.imr_interface.s_addr = inet_addr(interface_ip.c_str());
  ASSERT_EQ(0, setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)));
}

void NetnsUdpSocket::SetMulticastInterface(const std::string& interface_ip) {
  in_addr address{inet_addr(interface_ip.c_str())};
  ASSERT_EQ(0, setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof(address)));
}

void NetnsUdpSocket::SendTo(const std::string& data, const std::string& ip, uint16_t port) {
  sockaddr_in to = Ipv4Address(ip, port);
  sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}

bool NetnsUdpSocket::Receive(std::string* data, sockaddr_in* from,
                             std::chrono::milliseconds timeout) {
  pollfd pfd{fd_, POLLIN, 0};
  if (poll(&pfd, 1, static_cast<int>(timeout.count())) != 1) return false;
  std::vector<char> buffer(70000);
  sockaddr_in sender{};
  socklen_t length = sizeof(sender);
  ssize_t n =
      recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
  if (n < 0) return false;
  data->assign(buffer.data(), static_cast<size_t>(n));
  if (from) *from = sender;
  return true;
}

}  // namespace testsupport
