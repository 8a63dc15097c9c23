#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of a private-profile (.ini) file in the Windows layout: "[section]" headers and
// "key=value" lines, names compared without regard to ASCII case, ';' lines as comments. Lines
// the format does not understand are kept as they are, so a rewrite changes only the one key.
// Not thread-safe; one owner at a time.
class IniDocument {
 public:
  // Splits the text at line feeds (a carriage return before one is dropped). Never fails: any
  // text, however damaged, is a document.
  static IniDocument Parse(std::wstring_view text);

  // The value of the key in the first section of that name, trimmed, with one pair of
  // surrounding quotes removed; nullopt when the section or the key is missing.
  std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;

  // Replaces the key's line, or adds it at the end of its section, or adds the section at the
  // end of the document. The caller makes sure no name or value holds a line break.
  void Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);

  // The document's lines, each ended by CR LF.
  std::wstring Serialize() const;

 private:
  struct Line {
    std::wstring text;
    std::wstring section;  // for a header: the name it opens
    std::wstring key;      // for a key line: its trimmed name
    bool is_header = false;
    bool is_key = false;
  };

  static Line Classify(std::wstring text);
  // Index of the first header of that name, or lines_.size().
  size_t FindSection(std::wstring_view section) const;

  std::vector<Line> lines_;
};
