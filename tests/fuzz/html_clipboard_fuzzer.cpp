// libFuzzer target over everything pasted or dropped "HTML Format" text passes through: the
// header's offsets, libxml2's parse into records, the image-source scan and the source's
// decoding into a local path; then the writer, whose header must read back to its fragment and
// whose picture paths must read back whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uilib/base/text_convert.h"
#include "uilib/richedit/html_clipboard.h"
#include "uilib/richedit/html_tag_tree.h"
#include "uilib/richedit/image_source_uri.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadPasted(const std::string& bytes) {
  HtmlClipboard clipboard;
  clipboard.ReadFromClipboardBytes(bytes);
  const std::wstring fragment = clipboard.GetText();
  HtmlRecords records;
  HtmlClipboard::ParseRecords(fragment, records);
  for (const HtmlRecord& record : records) {
    Check(!record.tag.empty() && !record.value.empty());
    if (record.tag == L"IMG") LocalPathFromImageSource(record.value);
  }
  HtmlClipboard::FindImageSource(fragment.substr(0, kMaxImageTagChars));
}

// What the writer makes of the input as one run and one picture path must read back as the
// header says.
void WriteAndReadBack(const std::string& bytes) {
  const std::wstring text = Utf8ToWide(bytes);
  HtmlClipboard writer;
  writer.Append(text, HtmlClipboard::kTextRun);
  writer.Append(text, HtmlClipboard::kImagePath);
  const std::string written = writer.MakeClipboardText();
  HtmlClipboard reader;
  reader.ReadFromClipboardBytes(written);
  const std::wstring fragment = reader.GetText();
  Check(fragment.starts_with(L"<!--StartFragment -->\r\n") && fragment.ends_with(L"\r\n"));
  Check(written.ends_with("</html>") && written.size() == written.find("</html>") + 7);
  HtmlRecords records;
  HtmlClipboard::ParseRecords(fragment, records);
}

// A picture path the writer puts out must read back whole: a character of the path that can end
// the attribute or the tag for the reader loses the picture on paste.
void ImagePathReadsBack(const std::wstring& text) {
  std::wstring path = L"/";
  for (wchar_t ch : text) {
    if (ch >= 0x20 && ch != 0x7F && ch != 0xFFFD) path += ch;
  }
  HtmlClipboard writer;
  writer.AppendImage(path);
  HtmlClipboard reader;
  reader.ReadFromClipboardBytes(writer.MakeClipboardText());
  HtmlRecords records;
  HtmlClipboard::ParseRecords(reader.GetText(), records);
  Check(records.size() == 1 && records[0].tag == L"IMG" && records[0].value == L"file://" + path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadPasted(bytes);
  WriteAndReadBack(bytes);
  ImagePathReadsBack(Utf8ToWide(bytes));
  return 0;
}
