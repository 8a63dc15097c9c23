#pragma once

#include "app/engine/share_capture.h"

// The share capture over the last screen capturer the engine opened (see last_capturer.h).
class LastCapturerControl : public ShareCapture {
 public:
  bool IsCapturing() override;
  void StopCapturing(std::chrono::milliseconds bound) override;
};
