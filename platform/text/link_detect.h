#pragma once

// Automatic link detection: ranges of http://, https://, www. and mailto: text in a paragraph.
// Only these prefixes count, so no other scheme is ever offered as a link.

#include <string_view>
#include <vector>

namespace rtx {

struct LinkSpan {
  int start = 0;
  int length = 0;
};

std::vector<LinkSpan> FindLinks(std::wstring_view paragraph);

}  // namespace rtx
