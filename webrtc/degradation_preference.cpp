/*
 * Settles the preference by early returns, the first match winning, so the trial value matters
 * only for BALANCED with overuse detection on.
 */
#include "webrtc/degradation_preference.h"

namespace webrtc {

DegradationPreference GetDegradationPreference(DegradationPreference from_parameters,
                                               bool cpu_overuse_detection,
                                               std::string_view balanced_trial_value) {
  if (from_parameters != DegradationPreference::BALANCED) return from_parameters;
  if (!cpu_overuse_detection) return DegradationPreference::DISABLED;
  // A case-sensitive prefix test: "Enabled-1" passes, "enabled" does not.
  if (balanced_trial_value.starts_with("Enabled")) return DegradationPreference::BALANCED;
  return DegradationPreference::MAINTAIN_FRAMERATE;
}

}  // namespace webrtc
