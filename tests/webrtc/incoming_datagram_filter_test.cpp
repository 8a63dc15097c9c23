// What may reach webrtcbin from the media port: datagrams of every first-byte class, SRTCP from
// known and new sources, and what the remote side's authenticated packets teach the filter.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webrtc/authenticated_remote.h"
#include "webrtc/incoming_datagram_filter.h"

namespace webrtc {
namespace {

using namespace std::chrono_literals;
using Clock = IncomingDatagramFilter::Clock;
using Bytes = std::vector<uint8_t>;

void PutU32(Bytes* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// A receiver report of ssrc as SRTCP: header, 24 bytes of (encrypted) report, E flag and index,
// 80-bit tag. length_words overrides the header's length field.
Bytes Srtcp(uint32_t ssrc, uint32_t index, int length_words = 7) {
  Bytes out = {0x81, 201, 0, static_cast<uint8_t>(length_words)};
  PutU32(&out, ssrc);
  out.insert(out.end(), 24, 0x5a);
  PutU32(&out, 0x80000000u | index);
  out.insert(out.end(), 10, 0xa5);
  return out;
}

Bytes Starting(std::initializer_list<uint8_t> head, size_t size = 100) {
  Bytes out(head);
  out.resize(size, 0x33);
  return out;
}

Bytes Truncated(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// A DTLS record of the given content type and version (minor byte) with a body of body bytes,
// in a datagram of size bytes (the record alone when 0).
Bytes DtlsRecord(uint8_t type, uint8_t minor, size_t body, size_t size = 0) {
  Bytes out = {type, 0xfe, minor, 0, 1, 0, 0, 0, 0, 0, 7};
  out.push_back(static_cast<uint8_t>(body >> 8));
  out.push_back(static_cast<uint8_t>(body));
  out.resize(size ? size : out.size() + body, 0x44);
  return out;
}

constexpr uint32_t kKnown = 0x11223344;
constexpr uint32_t kKnownHighest = 1000;
constexpr uint32_t kLearning = 0x55667788;  // authenticated before its index was learnt

TEST(IncomingDatagramFilterTest, AdmitsOnlyWhatCanBeTheReceiversDtlsOrSrtcp) {
  auto remote = std::make_shared<AuthenticatedRemote>();
  const Clock::time_point now{};
  remote->OnAuthenticatedRtcp(kKnown, kKnownHighest, now);
  remote->OnAuthenticatedRtcp(kLearning, std::nullopt, now);
  struct Case {
    std::string name;
    Bytes datagram;
    bool admitted;
  };
  const Case cases[] = {
      {"empty", {}, false},
      {"STUN binding request", Starting({0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xa4, 0x42}), false},
      {"DTLS 1.2 handshake", DtlsRecord(22, 0xfd, 100), true},
      {"DTLS 1.0 handshake", DtlsRecord(22, 0xff, 100), true},
      {"DTLS change of cipher spec", DtlsRecord(20, 0xfd, 1), true},
      {"DTLS application data (no data channel)", DtlsRecord(23, 0xfd, 100), false},
      {"DTLS alert, two records", DtlsRecord(21, 0xfd, 2, 2 * (13 + 2)), true},
      {"DTLS record longer than the datagram", DtlsRecord(22, 0xfd, 88, 100), false},
      {"DTLS of another version", DtlsRecord(22, 0xfc, 100), false},
      {"DTLS content type 24", DtlsRecord(24, 0xfd, 100), false},
      {"DTLS range end", Starting({63, 0xfe, 0xfd}), false},
      {"below DTLS", Starting({19}), false},
      {"TURN channel", Starting({0x40, 0x00}), false},
      {"above RTP", Starting({0xc0, 201}), false},
      {"RTP", Starting({0x80, 96}), false},
      {"RTP with marker", Starting({0x80, 0x80 | 96}), false},
      {"SRTCP too short for its trailer", Truncated(Srtcp(kKnown, 1001), 21), false},
      {"SRTCP whose first packet overruns it", Srtcp(kKnown, 1001, 10), false},
      {"known source, next index", Srtcp(kKnown, kKnownHighest + 1), true},
      {"known source, farthest index ahead",
       Srtcp(kKnown, kKnownHighest + IncomingDatagramFilter::kIndexAheadLimit), true},
      {"known source, beyond the farthest",
       Srtcp(kKnown, kKnownHighest + IncomingDatagramFilter::kIndexAheadLimit + 1), false},
      {"known source, its highest again (a replay)", Srtcp(kKnown, kKnownHighest), false},
      {"known source, late within the replay window", Srtcp(kKnown, kKnownHighest - 127), true},
      {"known source, older than the replay window", Srtcp(kKnown, kKnownHighest - 128), false},
      {"known source, random index", Srtcp(kKnown, 0x5a5a5a5a), false},
      {"source whose index is not learnt yet", Srtcp(kLearning, 0x5a5a5a5a), true},
      {"new source, first index", Srtcp(0xabcdef01, 0), true},
      {"new source, an index it cannot have yet",
       Srtcp(0xabcdef02, IncomingDatagramFilter::kNewSourceIndexLimit), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IncomingDatagramFilter filter(remote);
    EXPECT_EQ(filter.Admit(c.datagram.data(), c.datagram.size(), now), c.admitted);
  }
}

TEST(IncomingDatagramFilterTest, KnownSourceIndexesCountModuloTheirThirtyOneBits) {
  auto remote = std::make_shared<AuthenticatedRemote>();
  const Clock::time_point now{};
  remote->OnAuthenticatedRtcp(kKnown, 0x7ffffffe, now);
  IncomingDatagramFilter filter(remote);
  for (uint32_t index : {0x7fffffffu, 0u, 5u}) {
    Bytes packet = Srtcp(kKnown, index);
    EXPECT_TRUE(filter.Admit(packet.data(), packet.size(), now)) << index;
  }
  // A reordered packet does not take the highest back.
  remote->OnAuthenticatedRtcp(kKnown, 3, now);
  remote->OnAuthenticatedRtcp(kKnown, 0x7fffffff, now);
  EXPECT_EQ(remote->Lookup(kKnown)->highest_index, 3u);
}

TEST(IncomingDatagramFilterTest, NewSourcesAreFewASecondAndBoundedInAll) {
  auto remote = std::make_shared<AuthenticatedRemote>();
  IncomingDatagramFilter filter(remote);
  Clock::time_point now{};
  auto admit = [&](uint32_t ssrc) {
    Bytes packet = Srtcp(ssrc, 1);
    return filter.Admit(packet.data(), packet.size(), now);
  };
  uint32_t next = 1;
  int admitted = 0;
  for (int second = 0; second < 10; ++second, now += 1s) {
    for (int i = 0; i < 100; ++i) admitted += admit(next++);
  }
  // Each new source costs the SRTP decoder a key of its own: a few a second, and never more
  // than the bound, however long the junk goes on.
  EXPECT_EQ(admitted, static_cast<int>(IncomingDatagramFilter::kMaxNewSources));
  now += 1s;
  EXPECT_TRUE(admit(1)) << "a source tried before may try again";
  EXPECT_FALSE(admit(next++));
  // One that authenticates is known from then on, the bound notwithstanding.
  remote->OnAuthenticatedRtcp(next, 0, now);
  EXPECT_TRUE(admit(next));
}

TEST(AuthenticatedRemoteTest, RemembersTheLatestSourcesAndTheLastProof) {
  AuthenticatedRemote remote;
  EXPECT_FALSE(remote.last_proof());
  const Clock::time_point start{};
  remote.OnHandshakeDone(start + 1s);
  EXPECT_EQ(remote.last_proof(), start + 1s);
  for (uint32_t ssrc = 1; ssrc <= AuthenticatedRemote::kMaxSources + 1; ++ssrc)
    remote.OnAuthenticatedRtcp(ssrc, ssrc, start + 2s);
  EXPECT_FALSE(remote.Lookup(1)) << "the oldest source makes room";
  EXPECT_EQ(remote.Lookup(2)->highest_index, 2u);
  EXPECT_TRUE(remote.Lookup(AuthenticatedRemote::kMaxSources + 1));
  remote.OnHandshakeDone(start);
  EXPECT_EQ(remote.last_proof(), start + 2s) << "a proof never moves back";
}

}  // namespace
}  // namespace webrtc
