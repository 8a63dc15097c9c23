#pragma once

// What the sender gives up under load, by the degradation preference: frame rate
// (MAINTAIN_RESOLUTION), resolution (MAINTAIN_FRAMERATE), each in turn (BALANCED) or nothing
// (DISABLED). webrtcbin adapts nothing itself, so the video source applies these limits.

#include <vector>

#include "webrtc/rtp_parameters.h"

namespace webrtc {

class VideoAdaptation {
 public:
  // The frame rate the source delivers without adaptation.
  explicit VideoAdaptation(int max_framerate);

  // A new preference starts again from no adaptation.
  void SetPreference(DegradationPreference preference);
  // The encoder fell behind: one step down. False when nothing is left to give up.
  bool OnOveruse();
  // The encoder keeps up with room to spare: one step back up. False when already at full.
  bool OnUnderuse();

  int framerate() const;
  // The frame size as a fraction of the source's size in each dimension, num/den.
  int scale_numerator() const { return kScaleSteps[resolution_steps_][0]; }
  int scale_denominator() const { return kScaleSteps[resolution_steps_][1]; }

 private:
  static constexpr int kScaleSteps[4][2] = {{1, 1}, {3, 4}, {1, 2}, {3, 8}};
  static constexpr int kMaxResolutionSteps = 3;

  bool StepFramerate(int delta);
  bool StepResolution(int delta);

  // The source's rate, then each lower rate of 20, 15, 10, 5, 3, 2.
  std::vector<int> framerates_;
  DegradationPreference preference_ = DegradationPreference::BALANCED;
  int framerate_steps_ = 0;
  int resolution_steps_ = 0;
  // BALANCED alternates; this says which one goes next.
  bool balanced_framerate_next_ = true;
};

}  // namespace webrtc
