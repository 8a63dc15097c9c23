#include "app/shell/device_item_text.h"

#include <glib.h>

#include <string_view>
#include <utility>

#include "uilib/base/text_convert.h"
#include "uilib/render/markup_tag.h"

namespace {

struct CodeRange {
  wchar_t first;
  wchar_t last;
};

// Characters that draw nothing or a blank without being spaces, beyond the classes IsInvisible
// reads: default-ignorable ones (fillers, variation selectors, reserved ignorables) and symbols
// whose glyph is empty. Any of them could hide inside a look-alike marker.
constexpr CodeRange kBlankCharacters[] = {
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian variation selectors and vowel separator
    {0x2065, 0x2065},    // reserved, ignorable
    {0x2800, 0x2800},    // braille pattern blank
    {0x3164, 0x3164},    // Hangul filler
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFF8},    // reserved, ignorable
    {0x16FE4, 0x16FE4},  // Khitan small script filler
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D159, 0x1D159},  // musical null notehead
    {0x1D173, 0x1D17A},  // musical formatting
    {0xE0000, 0xE0FFF},  // tags, variation selectors supplement, reserved ignorables
};

// Characters drawn like one of the marker's own that neither their class nor their
// compatibility form gives away: variants of its words within a stroke of them at the row's
// size, and parentheses classed the other way round.
struct LookAlike {
  wchar_t look_alike;
  wchar_t stands_for;
};
constexpr LookAlike kMarkerLookAlikes[] = {
    {L'屛', L'屏'},  // a variant of the character
    {L'杸', L'投'},  // 木 for 扌
    {L'竐', L'投'},  // 立 for 扌
    {L'役', L'投'},  // 彳 for 扌
    {0xFD3E, L'('},  // ornate left parenthesis, classed as closing
    {0xFD3F, L')'},  // ornate right parenthesis, classed as opening
};

// Characters that draw nothing or move the rest of the row: controls, line and paragraph
// separators, every format character (zero-width spaces and joiners, direction marks and
// embeddings, the byte-order mark, tag characters) and the blanks above.
bool IsInvisible(wchar_t c) {
  switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SURROGATE:
      return true;
    default:
      break;
  }
  for (const CodeRange& range : kBlankCharacters)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// The character as the marker's look-alikes are matched: a table look-alike as what it stands
// for, a fullwidth, small, circled or other compatibility form as its plain character.
wchar_t MarkerFold(wchar_t c) {
  for (const LookAlike& entry : kMarkerLookAlikes)
    if (entry.look_alike == c) return entry.stands_for;
  gunichar plain[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  const gsize length =
      g_unichar_fully_decompose(static_cast<gunichar>(c), TRUE, plain, G_N_ELEMENTS(plain));
  return length == 1 ? static_cast<wchar_t>(plain[0]) : c;
}

// Spacing, and marks drawn onto the character before them, between the marker's characters.
bool IsFiller(wchar_t c) {
  return g_unichar_isspace(static_cast<gunichar>(c)) ||
         g_unichar_type(static_cast<gunichar>(c)) == G_UNICODE_NON_SPACING_MARK;
}

bool IsOpening(wchar_t c) {
  return g_unichar_type(static_cast<gunichar>(MarkerFold(c))) == G_UNICODE_OPEN_PUNCTUATION;
}

bool IsClosing(wchar_t c) {
  return g_unichar_type(static_cast<gunichar>(MarkerFold(c))) == G_UNICODE_CLOSE_PUNCTUATION;
}

// Where the look-alike of the marker that ends the text starts, or npos: any opening bracket,
// the marker's words or their look-alikes with any spacing and marks around and between them,
// any closing bracket last.
size_t MarkerEndingAt(const std::wstring& text) {
  size_t i = text.size();
  if (i == 0 || !IsClosing(text[i - 1])) return std::wstring::npos;
  --i;
  auto skip_fillers = [&] {
    while (i > 0 && IsFiller(text[i - 1])) --i;
  };
  for (wchar_t word : std::wstring_view(L"屏投在正")) {  // the words, read backwards
    skip_fillers();
    if (i == 0 || MarkerFold(text[i - 1]) != word) return std::wstring::npos;
    --i;
  }
  skip_fillers();
  if (i == 0 || !IsOpening(text[i - 1])) return std::wstring::npos;
  return i - 1;
}

// Takes every look-alike of the marker out, in one pass: each is taken out as its closing
// bracket comes, so the halves of a nested one are joined before theirs comes.
void EraseMarkers(std::wstring& text) {
  std::wstring kept;
  kept.reserve(text.size());
  for (wchar_t c : text) {
    kept += c;
    const size_t start = MarkerEndingAt(kept);
    if (start != std::wstring::npos) kept.resize(start);
  }
  text = std::move(kept);
}

}  // namespace

std::wstring ShortenItemText(const std::wstring& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit) + L"...";
}

std::wstring PlainDeviceText(const std::string& utf8) {
  std::wstring text;
  for (wchar_t c : Utf8ToWide(utf8))
    if (!IsInvisible(c)) text += c;
  EraseMarkers(text);
  return text;
}

std::string DeviceLabel(const STRU_Peer& device) { return device.manual ? device.ip : device.name; }

std::wstring DeviceItemText(const std::string& label, bool shorten, bool sharing) {
  std::wstring plain = PlainDeviceText(label);
  // A sharing row is cut shorter: its marker must fit beside the widest name.
  if (shorten || sharing)
    plain = ShortenItemText(plain, sharing ? kSharingItemTextLimit : kItemTextLimit);
  std::wstring text = EscapeMarkupText(plain);
  if (sharing) text += kSharingMarker;
  return text;
}
