/*
 * Keeps the time of the latest proof and a small table of SSRCs with their highest SRTCP index,
 * all under one mutex. Handshakes and authenticated RTCP write this state; readers get copies, so
 * nothing they hold points into the table.
 */
#include "webrtc/authenticated_remote.h"

namespace webrtc {
namespace {

// The source of ssrc in sources, or null; const or not as sources is.
template <class Sources>
auto* FindSource(Sources& sources, uint32_t ssrc) {
  // decltype does not evaluate front(), so an empty vector is fine here.
  decltype(&sources.front()) found = nullptr;
  for (auto& source : sources) {
    if (source.ssrc == ssrc) found = &source;
  }
  return found;
}

}  // namespace

void AuthenticatedRemote::OnHandshakeDone(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Prove(now);
}

void AuthenticatedRemote::OnAuthenticatedRtcp(uint32_t ssrc, std::optional<uint32_t> index,
                                              Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Prove(now);
  Source* source = FindSource(sources_, ssrc);
  if (!source) {
    // Entries stay in order of first arrival, so the one dropped is the SSRC learnt first, even if
    // it was heard from recently.
    if (sources_.size() == kMaxSources) sources_.erase(sources_.begin());
    sources_.push_back({ssrc, std::nullopt});
    source = &sources_.back();
  }
  if (!index) return;
  // Reordered packets may authenticate after a later one: the highest only moves forward.
  if (!source->highest_index || SrtcpIndexAhead(*source->highest_index, *index) <
                                    SrtcpIndexAhead(*index, *source->highest_index)) {
    // Stored 5 and new 7: 2 ahead against 0x7ffffffe the other way, so 7 is kept. A wrap from
    // 0x7fffffff to 0 counts as 1 ahead.
    source->highest_index = index;
  }
}

std::optional<AuthenticatedRemote::Source> AuthenticatedRemote::Lookup(uint32_t ssrc) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Source* source = FindSource(sources_, ssrc);
  if (!source) return std::nullopt;
  return *source;
}

std::optional<AuthenticatedRemote::Clock::time_point> AuthenticatedRemote::last_proof() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_proof_;
}

void AuthenticatedRemote::Prove(Clock::time_point now) {
  // Callers on several threads may deliver their times out of order; an earlier one must not move
  // the proof back.
  if (!last_proof_ || now > *last_proof_) last_proof_ = now;
}

}  // namespace webrtc
