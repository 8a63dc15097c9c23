/*
 * Turns .ini text into a list of classified lines, answers lookups from it and edits it in place.
 * Parse and Set both build lines through Classify, so a line's flags and names agree with its
 * text. A lookup finds the first matching header and walks on to the next one; Serialize writes
 * the stored text alone, so untouched lines keep their spacing.
 */
#include "platform/shell/ini_document.h"

namespace {

constexpr std::wstring_view kBlanks = L" \t\r\v\f";

std::wstring_view Trim(std::wstring_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

IniDocument::Line IniDocument::Classify(std::wstring text) {
  Line line;
  const std::wstring_view trimmed = Trim(text);
  if (!trimmed.empty() && trimmed.front() == L'[') {
    line.is_header = true;
    std::wstring_view name = trimmed.substr(1);
    // A header without a closing bracket still opens a section, named by the rest of the line.
    if (const size_t close = name.find(L']'); close != std::wstring_view::npos) {
      name = name.substr(0, close);
    }
    line.section = Trim(name);
  } else if (!trimmed.empty() && trimmed.front() != L';') {
    if (const size_t equals = trimmed.find(L'='); equals != std::wstring_view::npos) {
      line.is_key = true;
      line.key = Trim(trimmed.substr(0, equals));
    }
  }
  // Moved last: trimmed and name are views into text, so section and key must be copied out first.
  line.text = std::move(text);
  return line;
}

IniDocument IniDocument::Parse(std::wstring_view text) {
  IniDocument document;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    document.lines_.push_back(Classify(std::wstring(line)));
    // A final line feed adds no empty line, so parsing Serialize's output gives the same number of
    // lines.
    start = end + 1;
  }
  return document;
}

size_t IniDocument::FindSection(std::wstring_view section) const {
  const std::wstring_view wanted = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].is_header && SameName(lines_[i].section, wanted)) return i;
  }
  return lines_.size();
}

std::optional<std::wstring> IniDocument::Get(std::wstring_view section,
                                             std::wstring_view key) const {
  const std::wstring_view wanted = Trim(key);
  // For a missing section this starts at lines_.size() + 1, so the loop ends at once.
  for (size_t i = FindSection(section) + 1; i < lines_.size() && !lines_[i].is_header; ++i) {
    if (!lines_[i].is_key || !SameName(lines_[i].key, wanted)) continue;
    const std::wstring_view text = lines_[i].text;
    // The first equals sign splits the line, as in Classify, so a=b=c yields b=c; is_key
    // guarantees there is one.
    std::wstring_view value = Trim(text.substr(text.find(L'=') + 1));
    // The size check keeps a lone quote character from counting as both ends.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == L'"' || value.front() == L'\'')) {
      value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value);
  }
  return std::nullopt;
}

void IniDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  const std::wstring_view wanted = Trim(key);
  const size_t header = FindSection(section);
  if (header == lines_.size()) {
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Classify(L""));
    lines_.push_back(Classify(L"[" + std::wstring(Trim(section)) + L"]"));
    lines_.push_back(Classify(std::wstring(wanted) + L"=" + std::wstring(value)));
    return;
  }
  size_t insert_at = header + 1;
  for (size_t i = header + 1; i < lines_.size() && !lines_[i].is_header; ++i) {
    if (lines_[i].is_key && SameName(lines_[i].key, wanted)) {
      // Keep the stored spelling of the name; only the value changes.
      lines_[i] = Classify(lines_[i].key + L"=" + std::wstring(value));
      return;
    }
    // Trailing blank lines do not move the insert point: with the header at 0, a key at 1, a blank
    // at 2 and the next header at 3, the new key goes in at 2.
    if (!Trim(lines_[i].text).empty()) insert_at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                Classify(std::wstring(wanted) + L"=" + std::wstring(value)));
}

std::wstring IniDocument::Serialize() const {
  std::wstring out;
  for (const Line& line : lines_) {
    out += line.text;
    out += L"\r\n";
  }
  return out;
}
