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
// The smallest SRTCP packet: an RTCP header, the index and the 80-bit tag.
constexpr uint32_t kSmallestSrtcp = sizeof(udphdr) + 8 + 4 + 10;

// Indexes of the two returns, which the jumps below count towards.
constexpr uint8_t kAccept = 11;
constexpr uint8_t kDrop = 12;
// A jump's offset from instruction `from` to instruction `to`.
constexpr uint8_t Jump(uint8_t from, uint8_t to) { return static_cast<uint8_t>(to - from - 1); }

const sock_filter kProgram[] = {
    /* 0 */ BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kFirst),
    /* 1 */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 192, Jump(1, kDrop), 0),
    /* 2 */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 128, Jump(2, 6), 0),
    /* 3 */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 64, Jump(3, kDrop), 0),
    /* 4: DTLS */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 20, Jump(4, kAccept), 0),
    /* 5: STUN */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 4, Jump(5, kDrop), Jump(5, kAccept)),
    // RTP or RTCP: the packet type of RTCP, long enough for SRTCP.
    /* 6 */ BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kFirst + 1),
    /* 7 */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 224, Jump(7, kDrop), 0),
    /* 8 */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 192, 0, Jump(8, kDrop)),
    /* 9 */ BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),
    /* 10 */
    BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kSmallestSrtcp, Jump(10, kAccept), Jump(10, kDrop)),
    /* 11: kAccept */ BPF_STMT(BPF_RET | BPF_K, 0xffffffffu),
    /* 12: kDrop */ BPF_STMT(BPF_RET | BPF_K, 0),
};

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
