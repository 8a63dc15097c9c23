#include "webrtc/nack_entry_budget.h"

#include <cstring>

namespace webrtc {
namespace {

constexpr uint8_t kTransportFeedback = 205;  // RTPFB
constexpr uint8_t kGenericNack = 1;          // its format
// The header's word, then the sender's and the media source's SSRC words.
constexpr size_t kNackHeaderWords = 3;

// Cuts the NACKs of a compound packet in place; returns its new size (0: nothing is left).
// A packet that does not parse ends the walk: the session refuses the compound itself.
size_t Trim(uint8_t* data, size_t size, WindowRateLimit& budget,
            WindowRateLimit::Clock::time_point now) {
  size_t offset = 0;
  while (offset + 4 <= size) {
    uint8_t* header = data + offset;
    const size_t words = (size_t{header[2]} << 8 | header[3]) + 1;
    if (offset + 4 * words > size) break;
    const bool nack = header[1] == kTransportFeedback && (header[0] & 0x1f) == kGenericNack;
    if (!nack || words < kNackHeaderWords) {
      offset += 4 * words;
      continue;
    }
    const int entries = static_cast<int>(words - kNackHeaderWords);
    const int granted = budget.TakeUpTo(now, entries);
    // Without entries the packet goes; with fewer its tail goes, padding with it.
    const size_t kept_words = granted == 0 ? 0 : kNackHeaderWords + granted;
    if (kept_words == words) {
      offset += 4 * words;
      continue;
    }
    if (kept_words > 0) {
      header[0] &= ~0x20;
      header[2] = static_cast<uint8_t>((kept_words - 1) >> 8);
      header[3] = static_cast<uint8_t>(kept_words - 1);
    }
    const size_t end = offset + 4 * words;
    const size_t kept_end = offset + 4 * kept_words;
    std::memmove(data + kept_end, data + end, size - end);
    size -= end - kept_end;
    offset = kept_end;
  }
  return size;
}

}  // namespace

bool TrimNackEntries(GstBuffer** buffer, WindowRateLimit& budget,
                     WindowRateLimit::Clock::time_point now) {
  *buffer = gst_buffer_make_writable(*buffer);
  GstMapInfo map;
  // What does not map is the session's to refuse.
  if (!gst_buffer_map(*buffer, &map, GST_MAP_READWRITE)) return true;
  const size_t size = Trim(map.data, map.size, budget, now);
  const size_t old_size = map.size;
  gst_buffer_unmap(*buffer, &map);
  if (size != old_size) gst_buffer_set_size(*buffer, static_cast<gssize>(size));
  return size > 0;
}

}  // namespace webrtc
