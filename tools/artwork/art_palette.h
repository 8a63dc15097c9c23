#pragma once

#include <cstdint>

// The product's colours as the windows use them (0xRRGGBB).
namespace artwork::palette {

inline constexpr uint32_t kNavy = 0x001031;       // main window background
inline constexpr uint32_t kNavyLight = 0x0A2458;  // raised areas on the main window
inline constexpr uint32_t kLine = 0x192746;       // separators
inline constexpr uint32_t kMuted = 0x8B92A2;      // quiet marks on navy
inline constexpr uint32_t kBlue = 0x0178D7;       // buttons, links, focus
inline constexpr uint32_t kBlueHover = 0x2D8FEA;
inline constexpr uint32_t kBluePressed = 0x105FAB;
inline constexpr uint32_t kBrand = 0x1E78DC;  // the product mark
inline constexpr uint32_t kSky = 0x8FD3FF;    // highlights on navy
inline constexpr uint32_t kRed = 0xE53935;    // stopping a share
inline constexpr uint32_t kRedHover = 0xF25B57;
inline constexpr uint32_t kRedPressed = 0xC62828;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kGreyText = 0x999999;  // small marks on white dialogs
inline constexpr uint32_t kGreyBorder = 0xDCDCDC;
inline constexpr uint32_t kMenuBorder = 0xC8C8C8;
inline constexpr uint32_t kDisabled = 0x2A3856;  // disabled buttons on navy
inline constexpr uint32_t kDisabledMark = 0x6B7590;

}  // namespace artwork::palette
