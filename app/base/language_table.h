#pragma once

#include <cstddef>
#include <istream>
#include <map>
#include <string>

// The process-wide table of user-facing texts by key ("ZAL_TXT_START" -> "开始投屏"), read from
// one section of the program's "LANGS" resource or of a text file. Texts:
// "[section]" headers, "key = text" lines split at the last '=', '#' comment lines.
// Loading runs on the UI thread at start-up; once loaded, GetText may be called from any thread.
class LanguageTable {
 public:
  // name and section are UTF-8 (the host's narrow code page); see LoadW.
  bool Load(const std::string& name, const std::string& section);

  // Reads the section's pairs. A name of exactly four characters starting with '#' ("#532") is
  // the program's own "LANGS" resource of that number; any other name is a file path. False when
  // nothing could be read or the section holds no valid pair; the table then stays as it was.
  bool LoadW(const std::wstring& name, const std::wstring& section);

  // Parses UTF-16LE text held in memory (size in bytes; an odd last byte is ignored; the text
  // ends at a zero code unit). False for no data, and as LoadW.
  bool LoadBuffer(const void* data, size_t size);

  // Parses a file of code page 936 text. False when the file cannot be read, is not a regular
  // file (a link, FIFO or device is not opened for good), is over 4 MiB, and as LoadW.
  bool LoadFile(const std::wstring& path);

  // The parser, over the section remembered by the last LoadW. Reading stops at the end of the
  // text, at a line longer than 1023 characters or at the first header after the section.
  bool ParseLines(std::wistream& stream);

  // The key's text, or an empty text when the table is empty or the key is missing. The
  // reference stays valid until the table is next loaded.
  const std::wstring& GetText(const std::wstring& key) const;

 private:
  std::map<std::wstring, std::wstring> entries_;
  std::wstring section_;
};

// The one table of the program: built empty before main runs, loaded by start-up.
extern LanguageTable g_LanguageTable;
