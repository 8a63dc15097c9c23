#pragma once

#include <filesystem>

namespace artwork {

// Spinner geometry, shared with the tests through the written file: 12 dots on a ring, the
// bright head one dot further clockwise in each frame, starting at the top.
inline constexpr int kSpinnerSide = 40;
inline constexpr int kSpinnerDots = 12;
inline constexpr int kSpinnerDelayCentiseconds = 8;

// GIF 132, the searching spinner. False on a write error.
bool WriteSpinner(const std::filesystem::path& file);
// Icon group 108, the program's and the tray's icon, at 16, 24, 32, 48 and 256 pixels.
bool WriteProgramIcon(const std::filesystem::path& file);

}  // namespace artwork
