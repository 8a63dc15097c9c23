/*
 * Finds tags in a markup string without acting on them, and prepares plain strings so that no tag
 * is found in them. The reader gives back positions, not copies, so a result fits only the text it
 * was read from. The escaping relies on the reader's rule that a letter or a slash must follow the
 * opener at once.
 */
#include "uilib/render/markup_tag.h"

namespace {

bool IsLower(wchar_t c) { return c >= L'a' && c <= L'z'; }
bool IsOpener(wchar_t c) { return c == L'<' || c == L'{'; }
// Zero-width and unbreakable: splits a tag or break sequence without showing anything.
constexpr wchar_t kWordJoiner = L'\u2060';
// Shows an ampersand without being the markup's prefix character, whatever the caller's flags.
constexpr wchar_t kFullwidthAmpersand = L'\uFF06';

}  // namespace

StMarkupTag ReadMarkupTag(const std::wstring& text, size_t pos) {
  StMarkupTag tag;
  const size_t n = text.size();
  if (pos + 1 >= n || !IsOpener(text[pos])) return tag;
  const wchar_t second = text[pos + 1];
  if (IsLower(second)) {
    if (pos + 2 >= n) return tag;
    const wchar_t third = text[pos + 2];
    if (third != L' ' && third != L'>' && third != L'}') return tag;
    tag.kind = StMarkupTag::kOpen;
    tag.letter = second;
    // For "{f 12}" read at 0, argStart is 3, argEnd 5 and end 6; "{b}" gives argStart equal to
    // argEnd, meaning no arguments.
    tag.argStart = pos + 2 + (third == L' ' ? 1 : 0);
  } else if (second == L'/' && pos + 2 < n && IsLower(text[pos + 2])) {
    tag.kind = StMarkupTag::kClose;
    tag.letter = text[pos + 2];
    tag.argStart = pos + 3;
  } else {
    return tag;
  }
  const size_t close = text.find_first_of(L">}", pos + 2);
  if (close == std::wstring::npos) {
    // `end` is still 0 here, so a caller cannot continue from it.
    tag.kind = StMarkupTag::kUnterminated;
    return tag;
  }
  if (tag.argStart > close) tag.argStart = close;
  tag.argEnd = close;
  tag.end = close + 1;
  return tag;
}

std::wstring EscapeMarkupText(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'&') {
      out += kFullwidthAmpersand;
      continue;
    }
    out += c;
    // "<b>" becomes "<", joiner, "b>": the reader then meets the joiner in second place and
    // returns kNone.
    if (IsOpener(c) || c == L'\\') out += kWordJoiner;
  }
  return out;
}
