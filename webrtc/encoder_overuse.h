#pragma once

// Whether the encoder is overloaded, from the send chain's backlog drops counted once a tick
// (about a second). One late frame is jitter, not overload: the ladder steps down only when
// several frames were dropped within the last few ticks while frames were really leaving, and
// steps back up after a run of quiet ticks.

#include <deque>

namespace webrtc {

class EncoderOveruse {
 public:
  enum class Verdict { kKeep, kStepDown, kStepUp };
  // Drops within kWindowTicks ticks that make an overload.
  static constexpr int kDropsForOveruse = 5;
  static constexpr int kWindowTicks = 3;
  // Quiet ticks in a row before a step back up.
  static constexpr int kQuietTicksForUnderuse = 10;

  // One tick: the backlog drops since the last one, and whether any packet left the chain
  // meanwhile (drops while nothing leaves, before the connection is up or while its handshake
  // holds the stream, say nothing about the encoder).
  Verdict OnTick(int drops, bool frames_left);

 private:
  std::deque<int> drops_;  // per tick, the last kWindowTicks
  int quiet_ticks_ = 0;
};

}  // namespace webrtc
