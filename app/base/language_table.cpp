/*
 * Fills a key-to-text map from one section of a text and looks texts up in it. LoadW remembers the
 * section and picks the source, a resource or a file; LoadBuffer and LoadFile decode the bytes to
 * wide text and hand it to ParseLines, which builds the new map. Called directly, those two use
 * the section that an earlier LoadW left.
 */
#include "app/base/language_table.h"
#include "platform/shell/file_bytes.h"
#include "platform/shell/resources.h"
#include "platform/shell/shell_text.h"
#include "uilib/base/text_convert.h"

#include <sstream>
#include <string_view>

LanguageTable g_LanguageTable;

namespace {

// Far above the program's own table; a larger file is not a language file.
constexpr size_t kMaxLanguageFileBytes = 4 << 20;

constexpr std::wstring_view kBlanks = L" \t\n\r\v";
constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr size_t kLineBuffer = 1024;  // 1023 characters and the terminator

std::wstring_view Trim(std::wstring_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

const std::wstring& EmptyText() {
  static const std::wstring empty;
  return empty;
}

}  // namespace

bool LanguageTable::Load(const std::string& name, const std::string& section) {
  return LoadW(Utf8ToWide(name), Utf8ToWide(section));
}

bool LanguageTable::LoadW(const std::wstring& name, const std::wstring& section) {
  // Set before either loader runs, because ParseLines reads it; it stays changed when the load
  // then fails, though the entries do not.
  section_ = section;
  if (name.size() == 4 && name.front() == L'#') {
    const ResourceBytes bytes = FindResourceData(L"LANGS", ResourceIdFromName(name));
    if (bytes.empty()) return false;
    return LoadBuffer(bytes.data(), bytes.size());
  }
  return LoadFile(name);
}

bool LanguageTable::LoadBuffer(const void* data, size_t size) {
  if (!data || size == 0) return false;
  std::wstring text =
      shell_text::FromUtf16Le(std::string_view(static_cast<const char*>(data), size));
  if (const size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  std::wistringstream stream(text);
  return ParseLines(stream);
}

bool LanguageTable::LoadFile(const std::wstring& path) {
  if (path.empty()) return false;
  std::string bytes;
  if (!ReadFileBytes(path, kMaxLanguageFileBytes, bytes)) return false;
  std::wistringstream stream(shell_text::FromCodePage936(bytes));
  return ParseLines(stream);
}

bool LanguageTable::ParseLines(std::wistream& stream) {
  // An empty section name would be found in every header, so it is refused.
  if (!stream || section_.empty()) return false;
  std::map<std::wstring, std::wstring> entries;
  bool in_section = false;
  wchar_t buffer[kLineBuffer];
  for (;;) {
    // getline fails both at the end of the text and on a line that does not fit the buffer.
    stream.getline(buffer, kLineBuffer, L'\n');
    if (stream.fail()) break;
    const bool at_end = stream.eof();
    // gcount includes the newline that getline took but did not store: a=b followed by a newline
    // counts 4 for a length of 3, while as an unterminated last line it counts 3.
    const size_t length = static_cast<size_t>(stream.gcount()) - (at_end ? 0 : 1);
    const std::wstring_view raw(buffer, length);
    std::wstring_view line = Trim(raw);
    if (!line.empty() && line.front() == kByteOrderMark) line.remove_prefix(1);

    if (!line.empty() && line.front() == L'[') {
      if (in_section) break;
      in_section = line.find(section_) != std::wstring_view::npos;
    } else if (in_section && !raw.empty() && raw.front() != L'#') {
      // The last '=' splits the line, so a=b=c yields the key a=b and the text c.
      const size_t equals = line.rfind(L'=');
      if (equals != std::wstring_view::npos) {
        const std::wstring_view key = Trim(line.substr(0, equals));
        const std::wstring_view text = Trim(line.substr(equals + 1));
        // emplace keeps the first text of a repeated key.
        if (!key.empty() && !text.empty()) entries.emplace(key, text);
      }
    }
    if (at_end) break;
  }
  // The pairs were gathered in a local map, so a failed parse leaves the old table whole; the move
  // below drops the old texts and ends the references GetText gave out.
  if (entries.empty()) return false;
  entries_ = std::move(entries);
  return true;
}

const std::wstring& LanguageTable::GetText(const std::wstring& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? EmptyText() : found->second;
}
