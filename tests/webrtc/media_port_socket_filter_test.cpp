// The kernel's filter on the ICE sockets: what a real loopback socket still receives with it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "webrtc/media_port_socket_filter.h"

namespace webrtc {
namespace {

// A UDP socket on loopback that owns its descriptor. The port is left at 0, so the kernel picks a
// free one and parallel runs can't collide; address holds what it picked.
struct Socket {
  Socket() : fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    socklen_t size = sizeof(address);
    // Has to follow bind: only then is there a port to read back, and the test sends to this
    // address.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  }
  ~Socket() { close(fd); }
  const int fd;
  sockaddr_in address{};
};

// The head, padded with 0x33 to size, with the last byte overwritten by tag. The tag is how the
// test recognises a datagram on arrival, so size must leave room for it beyond the bytes that
// matter.
std::vector<uint8_t> Datagram(std::initializer_list<uint8_t> head, size_t size, uint8_t tag) {
  std::vector<uint8_t> out(head);
  out.resize(size, 0x33);
  out.back() = tag;
  return out;
}

// A DTLS record (content type, version's minor byte, body length in its header), 60 bytes long.
std::vector<uint8_t> DtlsRecord(uint8_t type, uint8_t minor, uint16_t length, uint8_t tag) {
  // The 11 head bytes stop just before the length field, which fills bytes 11 and 12, high byte
  // first. The header is thus 13 bytes, and a length of 47 ends exactly at byte 60, while 200 runs
  // past it.
  std::vector<uint8_t> out = Datagram({type, 0xfe, minor, 0, 1, 0, 0, 0, 0, 0, 9}, 60, tag);
  out[11] = static_cast<uint8_t>(length >> 8);
  out[12] = static_cast<uint8_t>(length);
  return out;
}

TEST(MediaPortSocketFilterTest, DeliversOnlyWhatCanBeStunDtlsOrSrtcp) {
  struct Case {
    std::string name;
    std::vector<uint8_t> datagram;
    bool delivered;
  };
  // Each tag is unique and none is 0, which marks the end. The 22 and 21 byte cases sit on either
  // side of the smallest SRTCP: 8 bytes of header, 4 of index, 10 of tag.
  const Case cases[] = {
      {"STUN", Datagram({0x00, 0x01}, 28, 1), true},
      {"below DTLS", Datagram({19}, 60, 2), false},
      {"DTLS 1.2 handshake", DtlsRecord(22, 0xfd, 47, 3), true},
      {"DTLS 1.0 alert", DtlsRecord(21, 0xff, 2, 4), true},
      {"DTLS record longer than the datagram", DtlsRecord(22, 0xfd, 200, 14), false},
      {"DTLS of another version", DtlsRecord(23, 0xfc, 47, 15), false},
      {"DTLS application data (no data channel)", DtlsRecord(23, 0xfd, 47, 16), false},
      {"DTLS change of cipher spec", DtlsRecord(20, 0xfd, 1, 18), true},
      {"DTLS range end", Datagram({63, 0xfe, 0xfd}, 60, 17), false},
      {"TURN channel", Datagram({0x40, 0x00}, 60, 5), false},
      {"RTP", Datagram({0x80, 96}, 200, 6), false},
      {"RTP, marker set", Datagram({0x80, 0x80 | 96}, 200, 7), false},
      {"SRTCP", Datagram({0x81, 201}, 22, 8), true},
      {"SRTCP, last packet type", Datagram({0x80, 223}, 60, 9), true},
      {"RTCP too short for SRTCP", Datagram({0x81, 201}, 21, 10), false},
      {"RTP with a payload type above RTCP's", Datagram({0x80, 224}, 60, 11), false},
      {"above RTP", Datagram({0xc0, 201}, 60, 12), false},
      {"random", Datagram({0xf3, 0x17}, 500, 13), false},
  };
  Socket receiver, sender;
  // Attached before anything is sent, as a socket filter judges datagrams on arrival and not those
  // already queued.
  ASSERT_TRUE(AttachMediaPortFilter(receiver.fd));
  for (const Case& c : cases) {
    sendto(sender.fd, c.datagram.data(), c.datagram.size(), 0,
           reinterpret_cast<const sockaddr*>(&receiver.address), sizeof(receiver.address));
  }
  // Loopback keeps the order: once the last STUN-shaped one is in, everything delivered is.
  const std::vector<uint8_t> end = Datagram({0x01, 0x01}, 28, 0);
  sendto(sender.fd, end.data(), end.size(), 0, reinterpret_cast<const sockaddr*>(&receiver.address),
         sizeof(receiver.address));
  std::set<uint8_t> delivered;
  for (;;) {
    pollfd ready{receiver.fd, POLLIN, 0};
    // A filter that dropped the end marker as well would fail here after 5 s instead of blocking
    // recv forever.
    ASSERT_EQ(poll(&ready, 1, 5000), 1) << "the end marker never came";
    uint8_t buffer[2048];
    ssize_t size = recv(receiver.fd, buffer, sizeof(buffer), 0);
    ASSERT_GT(size, 0);
    if (buffer[size - 1] == 0) break;
    delivered.insert(buffer[size - 1]);
  }
  for (const Case& c : cases) {
    // Checks both directions: a wanted datagram that was dropped fails, and so does an unwanted
    // one that got through.
    EXPECT_EQ(delivered.count(c.datagram.back()) == 1, c.delivered) << c.name;
  }
}

}  // namespace
}  // namespace webrtc
