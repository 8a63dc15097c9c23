#pragma once

// The capture request the session controller hands to the capturer factory.

namespace cricket {

struct DesktopParameters {
  static constexpr int kCaptureTypeScreen = 1;

  DesktopParameters(int capture_type, int capture_mode)
      : capture_type(capture_type), capture_mode(capture_mode) {}

  // Frames per second; the screen capture paces itself by it (30, or 15 for slow devices).
  int frame_rate = 30;
  // 1 = the screen, anything else = a window.
  int capture_type;
  // Picks the desktop-capture options: 1, 2 and 8 without changed-region detection.
  int capture_mode;
  // The output size in pixels (0 by 0: 1920 by 1080); screen capture only.
  int width = 0;
  int height = 0;
};

}  // namespace cricket
