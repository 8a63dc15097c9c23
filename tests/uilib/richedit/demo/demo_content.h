#pragma once

#include <string>
#include <vector>

#include "platform/text/text_records.h"

class CxRichEdit;

// Where the demo put each kind of content, as character ranges of the control's text.
struct StDemoContent {
  struct Link {
    std::wstring text;
    rtx::CHARRANGE range;
    bool expectLink = true;  // false for the scheme that must stay plain text
  };
  rtx::CHARRANGE title{};
  rtx::CHARRANGE large{};
  rtx::CHARRANGE bold{};
  rtx::CHARRANGE italic{};
  rtx::CHARRANGE red{};
  std::vector<Link> links;
  LONG png = -1;  // the pictures' characters
  LONG gif = -1;
  rtx::CHARRANGE bubble{};
  rtx::CHARRANGE selection{};  // selected when the demo is filled
};

// The demo's text colours (ARGB), none of them a colour of the pictures.
inline constexpr uint32_t kDemoTextColor = 0xFF262626;
inline constexpr uint32_t kDemoTitleColor = 0xFF1565C0;
inline constexpr uint32_t kDemoRedColor = 0xFFC62828;
inline constexpr uint32_t kDemoGreenColor = 0xFF2E7D32;
inline constexpr uint32_t kDemoBubbleColor = 0xFFE3F2FD;
inline constexpr uint32_t kDemoBubbleBorder = 0xFF90CAF9;

// The demo's pictures: a 40 x 28 green PNG and a 24 x 24 GIF cycling through red, blue and
// yellow.
std::wstring DemoPngPath();
std::wstring DemoGifPath();
inline constexpr uint32_t kDemoPngFill = 0x66BB6A;
inline constexpr uint32_t kDemoGifColors[] = {0xE53935, 0x1E88E5, 0xFDD835};

// Fills an empty control with text in several sizes, colours and styles, automatic links,
// pictures, a bubble and a selection; answers where each went.
StDemoContent FillDemoContent(CxRichEdit& edit);
