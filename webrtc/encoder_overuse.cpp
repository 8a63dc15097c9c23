/*
 * Turns per-tick drop counts into verdicts from two separate memories: a sliding window of recent
 * ticks for steps down, a run of quiet ticks for steps up.
 */
#include "webrtc/encoder_overuse.h"

#include <cstddef>
#include <numeric>

namespace webrtc {

EncoderOveruse::Verdict EncoderOveruse::OnTick(int drops, bool frames_left, bool key_frame_out) {
  if (!judging_) {
    judging_ = key_frame_out;
    return Verdict::kKeep;
  }
  // A tick in which nothing left thus counts as quiet.
  if (!frames_left) drops = 0;
  drops_.push_back(drops > 0 ? drops : 0);
  if (drops_.size() > static_cast<size_t>(kWindowTicks)) drops_.pop_front();
  // Ticks of 2, 0 and 3 drops reach 5.
  if (std::accumulate(drops_.begin(), drops_.end(), 0) >= kDropsForOveruse) {
    // The next step down needs overload seen at the new step.
    drops_.clear();
    quiet_ticks_ = 0;
    return Verdict::kStepDown;
  }
  if (drops > 0) {
    quiet_ticks_ = 0;
    return Verdict::kKeep;
  }
  if (++quiet_ticks_ >= kQuietTicksForUnderuse) {
    quiet_ticks_ = 0;
    return Verdict::kStepUp;
  }
  return Verdict::kKeep;
}

}  // namespace webrtc
