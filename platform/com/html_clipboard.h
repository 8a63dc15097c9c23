#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The "HTML Format" clipboard layout: a "Version:" header of byte offsets (StartHTML, EndHTML,
// StartFragment, EndFragment) followed by the UTF-8 document.

// The document between StartHTML and EndHTML; empty when the header is missing, an offset is
// not a number, out of order or outside the bytes.
std::optional<std::string> HtmlFromClipboardFormat(std::span<const uint8_t> bytes);
// The header and the document, with the fragment marked as the whole body unless the document
// already carries fragment markers.
std::vector<uint8_t> ClipboardFormatFromHtml(const std::string& html);
