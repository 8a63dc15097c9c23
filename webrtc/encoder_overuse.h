#pragma once

// Whether the encoder is overloaded, from the send chain's backlog drops counted once a tick
// (about a second). One late frame is jitter, not overload: the ladder steps down only when
// several frames were dropped within the last few ticks while frames were really leaving, and
// steps back up after a run of quiet ticks. Nothing is judged before the stream's first key
// frame has gone out: its encode is the longest of a share (longer still on a loaded machine)
// and frames back up behind it without the encoder being behind.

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

  // One tick: the backlog drops since the last one, whether any packet left the chain
  // meanwhile (drops while nothing leaves, before the connection is up or while its handshake
  // holds the stream, say nothing about the encoder), and whether the first key frame has gone
  // out by now. The tick in which it went out is not judged either: its drops may have come
  // before it.
  Verdict OnTick(int drops, bool frames_left, bool key_frame_out);

 private:
  std::deque<int> drops_;  // per tick, the last kWindowTicks
  int quiet_ticks_ = 0;
  bool judging_ = false;  // a tick has passed since the first key frame went out
};

}  // namespace webrtc
