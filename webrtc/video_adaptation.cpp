/*
 * Tracks load adaptation as two positions, one in a list of frame rates and one in a table of
 * scales. Overuse moves a position down and underuse moves it back, with the preference choosing
 * which; callers then read the resulting rate and scale.
 */
#include "webrtc/video_adaptation.h"

#include <algorithm>

namespace webrtc {

VideoAdaptation::VideoAdaptation(int max_framerate) {
  framerates_.push_back(std::max(max_framerate, 1));
  // A source rate of 15 gives 15, 10, 5, 3, 2; a rate of 0 is raised to 1 and leaves no lower
  // step.
  for (int rate : {20, 15, 10, 5, 3, 2}) {
    if (rate < framerates_.front()) framerates_.push_back(rate);
  }
}

void VideoAdaptation::SetPreference(DegradationPreference preference) {
  // Setting the same preference again keeps the steps already taken.
  if (preference == preference_) return;
  preference_ = preference;
  framerate_steps_ = 0;
  resolution_steps_ = 0;
  balanced_framerate_next_ = true;
}

int VideoAdaptation::framerate() const { return framerates_[framerate_steps_]; }

bool VideoAdaptation::StepFramerate(int delta) {
  int next = framerate_steps_ + delta;
  if (next < 0 || next >= static_cast<int>(framerates_.size())) return false;
  framerate_steps_ = next;
  return true;
}

bool VideoAdaptation::StepResolution(int delta) {
  int next = resolution_steps_ + delta;
  if (next < 0 || next > kMaxResolutionSteps) return false;
  resolution_steps_ = next;
  return true;
}

bool VideoAdaptation::OnOveruse() {
  switch (preference_) {
    case DegradationPreference::DISABLED:
      return false;
    case DegradationPreference::MAINTAIN_RESOLUTION:
      return StepFramerate(1);
    case DegradationPreference::MAINTAIN_FRAMERATE:
      return StepResolution(1);
    case DegradationPreference::BALANCED: {
      // From 30 fps: 20 fps, then scale 3/4, then 15 fps. If one side is exhausted the other steps
      // instead, and the turn still flips.
      bool done = balanced_framerate_next_ ? StepFramerate(1) || StepResolution(1)
                                           : StepResolution(1) || StepFramerate(1);
      balanced_framerate_next_ = !balanced_framerate_next_;
      return done;
    }
  }
  return false;
}

bool VideoAdaptation::OnUnderuse() {
  switch (preference_) {
    case DegradationPreference::DISABLED:
      return false;
    case DegradationPreference::MAINTAIN_RESOLUTION:
      return StepFramerate(-1);
    case DegradationPreference::MAINTAIN_FRAMERATE:
      return StepResolution(-1);
    case DegradationPreference::BALANCED:
      // Resolution comes back first: it is the larger loss on screen content.
      return StepResolution(-1) || StepFramerate(-1);
  }
  return false;
}

}  // namespace webrtc
