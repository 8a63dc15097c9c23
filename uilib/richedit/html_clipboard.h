#pragma once

#include "platform/gfx/global_memory.h"
#include "uilib/richedit/html_records.h"

#include <cstddef>
#include <optional>
#include <string>

// The "HTML Format" clipboard text of the rich text control: the writer turns text runs and
// pictures into a fragment wrapped in the format's header of byte offsets; the reader takes the
// fragment back out and parses it into records. One object serves one copy or one paste. UI
// thread.
//
// Layout (UTF-8): "Version:0.9", "StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:"
// lines (numbers of exactly 8 digits), "<html><body>", "<!--StartFragment -->", the fragment,
// CR LF, "<!--EndFragment-->", "</body>", "</html>"; every line ends in CR LF except the last.
class HtmlClipboard {
 public:
  // What a copy may run to: the offsets have 8 digits.
  static constexpr size_t kMaxTextBytes = 99'999'999;
  static constexpr size_t kHeaderBytes = 134;
  static constexpr size_t kTrailerBytes = 38;

  enum Kind { kTextRun = 0, kImagePath = 1 };

  HtmlClipboard();

  // The length of the clipboard text around a fragment of that many bytes; none when it would
  // exceed kMaxTextBytes.
  static std::optional<size_t> ClipboardTextLength(size_t fragment_bytes);

  // The text as wide characters (invalid UTF-8 becomes U+FFFD).
  std::wstring GetText() const;

  // Writer. kTextRun appends an encoded run as an "A" element, kImagePath a picture as an
  // "IMG" element; empty text and other kinds append nothing.
  void Append(const std::wstring& text, int kind);
  void AppendText(const std::wstring& text);
  void AppendImage(const std::wstring& path);

  // The whole clipboard text around the fragment appended so far; empty when it would exceed
  // kMaxTextBytes.
  std::string MakeClipboardText() const;
  // The clipboard text and a NUL in a movable, shareable block the caller owns; null when the
  // text is empty or too large, or memory runs out.
  HGLOBAL MakeClipboardData() const;

  // Reader. Takes the clipboard's "HTML Format" bytes (up to the first NUL; larger than
  // kMaxPastedHtmlBytes counts as none), answers them whole as wide text, then cuts the text
  // down to its fragment.
  std::wstring ReadFromClipboardBytes(const std::string& bytes);
  // The same without the whole text: a paste parses the fragment only, and a wide copy of a
  // large offer would cost four times its size.
  void TakeClipboardBytes(std::string bytes);
  // The text as it is kept (UTF-8).
  const std::string& GetUtf8Text() const { return text_; }
  // Cuts the text to the bytes from StartFragment to EndFragment (fewer when it ends first).
  // The text stays whole when keep_whole is set, or a number is missing, not a decimal, too
  // large, or the two are out of order or past the text's end.
  void ExtractFragment(bool keep_whole);

  // See html_records.h.
  static void ParseRecords(const std::wstring& html, HtmlRecords& records);
  // The first non-empty "src" in one element's outer HTML (see html_tag_tree.h).
  static std::wstring FindImageSource(const std::wstring& outer_html);
  // The character reference table (see html_entities.h).
  static std::wstring ConvertEntities(const std::wstring& text, bool encode);
  static std::wstring ReplaceAll(const std::wstring& source, const std::wstring& what,
                                 const std::wstring& with);

 private:
  long long FragmentOffset(const std::string& key) const;

  std::string text_;
  const std::string start_key_;
  const std::string end_key_;
};

// The file the system's URL cache holds for an address. There is no such cache here, so a
// picture that is not a local file is never fetched: always empty.
std::wstring CachedFileForUrl(const std::wstring& address);
