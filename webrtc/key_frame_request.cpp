/*
 * Grants a pending request to an outgoing frame, unless the last grant is too recent.
 */
#include "webrtc/key_frame_request.h"

namespace webrtc {

bool KeyFrameRequest::TakeForFrame(Clock::time_point now) {
  if (!pending_.load()) return false;
  // After a grant at 0 ms, a request at 200 waits for a frame at 500 or later.
  if (last_honoured_ && now - *last_honoured_ < kMinInterval && now >= *last_honoured_) {
    return false;
  }
  pending_.store(false);
  last_honoured_ = now;
  return true;
}

}  // namespace webrtc
