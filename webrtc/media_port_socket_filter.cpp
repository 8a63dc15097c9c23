#include "webrtc/media_port_socket_filter.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <linux/filter.h>
#include <netinet/udp.h>
#include <sys/socket.h>

#include <iterator>

namespace webrtc {
namespace {

// The filter sees the UDP header first: the datagram's own bytes start after it.
constexpr uint32_t kFirst = sizeof(udphdr);
// A DTLS record's header: type, version, epoch, sequence number, then its length.
constexpr uint32_t kDtlsHeader = 13;
constexpr uint32_t kDtlsLengthAt = kFirst + 11;
// The smallest SRTCP packet: an RTCP header, the index and the 80-bit tag.
constexpr uint32_t kSmallestSrtcp = kFirst + 8 + 4 + 10;

// The program's instructions in order, named so that the jumps can name where they go.
enum Step : uint8_t {
  kLoadFirstByte,
  kAboveRtp,
  kRtpRange,
  kAboveDtls,
  kDtlsRange,
  kStunRange,
  // DTLS: a record of the handshake (content types 20-22: no data channel is ever set up, so no
  // application data comes), version 1.0 or 1.2, that fits in the datagram.
  kDtlsType,
  kLoadDtlsMajor,
  kDtlsMajor,
  kLoadDtlsMinor,
  kDtls12,
  kDtls10,
  kLoadSize,
  kSizeToX,
  kLoadDtlsLength,
  kDtlsEnd,
  kDtlsFits,
  // RTP or RTCP: an RTCP packet type, long enough for SRTCP.
  kLoadPacketType,
  kAboveRtcp,
  kRtcpRange,
  kLoadSrtcpSize,
  kSrtcpSize,
  kAccept,
  kDrop,
};

// A jump's offset from one step to another.
constexpr uint8_t To(Step from, Step to) { return static_cast<uint8_t>(to - from - 1); }

constexpr sock_filter Load(uint16_t size, uint32_t at) {
  return BPF_STMT(BPF_LD | size | BPF_ABS, at);
}
// Goes to yes when the accumulator is at least value, else to no.
constexpr sock_filter AtLeast(Step at, uint32_t value, Step yes, Step no) {
  return BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, value, To(at, yes), To(at, no));
}
constexpr sock_filter Equals(Step at, uint32_t value, Step yes, Step no) {
  return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, To(at, yes), To(at, no));
}

const sock_filter kProgram[] = {
    Load(BPF_B, kFirst),
    AtLeast(kAboveRtp, 192, kDrop, kRtpRange),
    AtLeast(kRtpRange, 128, kLoadPacketType, kAboveDtls),
    AtLeast(kAboveDtls, 64, kDrop, kDtlsRange),
    AtLeast(kDtlsRange, 20, kDtlsType, kStunRange),
    // STUN is libnice's: it answers what authenticates and drops the rest.
    AtLeast(kStunRange, 4, kDrop, kAccept),
    AtLeast(kDtlsType, 23, kDrop, kLoadDtlsMajor),
    Load(BPF_B, kFirst + 1),
    Equals(kDtlsMajor, 0xfe, kLoadDtlsMinor, kDrop),
    Load(BPF_B, kFirst + 2),
    Equals(kDtls12, 0xfd, kLoadSize, kDtls10),
    Equals(kDtls10, 0xff, kLoadSize, kDrop),
    BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),
    BPF_STMT(BPF_MISC | BPF_TAX, 0),
    Load(BPF_H, kDtlsLengthAt),
    BPF_STMT(BPF_ALU | BPF_ADD | BPF_K, kFirst + kDtlsHeader),
    BPF_JUMP(BPF_JMP | BPF_JGT | BPF_X, 0, To(kDtlsFits, kDrop), To(kDtlsFits, kAccept)),
    Load(BPF_B, kFirst + 1),
    AtLeast(kAboveRtcp, 224, kDrop, kRtcpRange),
    AtLeast(kRtcpRange, 192, kLoadSrtcpSize, kDrop),
    BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),
    AtLeast(kSrtcpSize, kSmallestSrtcp, kAccept, kDrop),
    BPF_STMT(BPF_RET | BPF_K, 0xffffffffu),
    BPF_STMT(BPF_RET | BPF_K, 0),
};
static_assert(std::size(kProgram) == kDrop + 1, "every step has its instruction");

using GetSockets = GPtrArray* (*)(gpointer agent, guint stream_id, guint component_id);

// The call in the copy of libnice that the ICE element has loaded (the program does not link
// libnice itself).
GetSockets LoadedGetSockets() {
  void* library = dlopen("libnice.so.10", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto call = reinterpret_cast<GetSockets>(dlsym(library, "nice_agent_get_sockets"));
  // The ICE element keeps the library loaded; this look-up only drops its own count.
  dlclose(library);
  return call;
}

}  // namespace

bool AttachMediaPortFilter(int fd) {
  sock_fprog program{static_cast<unsigned short>(std::size(kProgram)),
                     const_cast<sock_filter*>(kProgram)};
  return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof(program)) == 0;
}

int FilterIceSockets(GstElement* nicesrc) {
  const GetSockets get_sockets = LoadedGetSockets();
  if (!get_sockets) return 0;
  GObject* agent = nullptr;
  guint stream = 0;
  guint component = 0;
  g_object_get(nicesrc, "agent", &agent, "stream", &stream, "component", &component, nullptr);
  if (!agent) return 0;
  int filtered = 0;
  if (GPtrArray* sockets = get_sockets(agent, stream, component)) {
    for (guint i = 0; i < sockets->len; ++i) {
      auto* socket = G_SOCKET(g_ptr_array_index(sockets, i));
      if (g_socket_get_protocol(socket) == G_SOCKET_PROTOCOL_UDP &&
          AttachMediaPortFilter(g_socket_get_fd(socket)))
        ++filtered;
    }
    g_ptr_array_unref(sockets);
  }
  g_object_unref(agent);
  return filtered;
}

}  // namespace webrtc
