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
  rtx::CHARRANGE bubble{};
  rtx::CHARRANGE selection{};  // selected when the demo is filled
};

// The demo's text colours (ARGB).
inline constexpr uint32_t kDemoTextColor = 0xFF262626;
inline constexpr uint32_t kDemoTitleColor = 0xFF1565C0;
inline constexpr uint32_t kDemoRedColor = 0xFFE53935;
inline constexpr uint32_t kDemoGreenColor = 0xFF2E7D32;

// Fills an empty control with text in several sizes, colours and styles, automatic links, a
// bubble and a selection; answers where each went.
StDemoContent FillDemoContent(CxRichEdit& edit);
