/*
 * Converts clipboard data between the stored bytes of numbered formats and the bytes host programs
 * exchange under target names. Going out, TargetsForFormat offers names and ExportFormatBytes
 * produces the bytes for the one chosen; coming in, FormatForTarget finds the number and
 * ImportFormatBytes checks and converts. Names registered at run time share one process-wide
 * table, which both directions consult. Stored text gains a terminating zero on import and loses
 * it on export. The last two functions move bytes into and out of global blocks.
 */
#include "platform/com/clipboard_formats.h"

#include "platform/com/file_list.h"
#include "platform/com/html_clipboard.h"
#include "platform/gfx/dib_codec.h"
#include "platform/gfx/image_codec.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <cwchar>
#include <string>

namespace {

constexpr UINT kFirstRegistered = 0xC000;
// The last number handed out is 0xC000 + 0x3FFE = 0xFFFE, which still fits in 16 bits.
constexpr size_t kMaxRegistered = 0x3FFF;
constexpr size_t kMaxNameLength = 255;
const char* const kHtmlTarget = "text/html";
const char* const kHtmlFormatName = "HTML Format";
const char* const kUriListTarget = "text/uri-list";

// A format's number is 0xC000 plus its index here, so entries may only be appended; removing or
// reordering them would change numbers already handed out. No lock guards the table.
std::vector<std::wstring>& RegisteredNames() {
  static std::vector<std::wstring> names;
  return names;
}

std::string Utf8FromWide(const std::wstring& wide) {
  // The cast relies on wchar_t being 32 bits wide, as on Linux. Text that is not valid Unicode
  // gives null, which becomes an empty string.
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(wide.c_str()),
                               static_cast<glong>(wide.size()), nullptr, nullptr, nullptr);
  std::string text = utf8 ? utf8 : "";
  g_free(utf8);
  return text;
}

std::wstring RegisteredName(CLIPFORMAT format) {
  auto& names = RegisteredNames();
  // The lower bound is tested first so that the subtraction cannot go negative.
  if (format < kFirstRegistered || format - kFirstRegistered >= names.size()) return {};
  return names[format - kFirstRegistered];
}

std::optional<std::vector<uint8_t>> Utf8Bytes(const char* text, size_t size) {
  if (!g_utf8_validate(text, static_cast<gssize>(size), nullptr)) return std::nullopt;
  return std::vector<uint8_t>(text, text + size);
}

// Stored text ends at its first zero character.
size_t TextLength(std::span<const uint8_t> stored) {
  const void* zero = std::memchr(stored.data(), 0, stored.size());
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - stored.data())
              : stored.size();
}

std::optional<std::vector<uint8_t>> WideToUtf8(std::span<const uint8_t> stored) {
  // Leftover bytes that do not fill a character are ignored: with 4-byte characters, 10 bytes give
  // 2.
  size_t count = stored.size() / sizeof(wchar_t);
  std::wstring wide(count, L'\0');
  std::memcpy(wide.data(), stored.data(), count * sizeof(wchar_t));
  // Cuts at the first zero character, dropping the terminator and whatever follows it in the
  // block.
  wide.resize(std::wcslen(wide.c_str()));
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(wide.c_str()),
                               static_cast<glong>(wide.size()), nullptr, nullptr, nullptr);
  if (!utf8) return std::nullopt;
  std::vector<uint8_t> bytes(utf8, utf8 + std::strlen(utf8));
  g_free(utf8);
  return bytes;
}

std::optional<std::vector<uint8_t>> Utf8ToWide(std::span<const uint8_t> outside) {
  const char* text = reinterpret_cast<const char*>(outside.data());
  // With an explicit size, GLib also rejects embedded zero bytes, so the caller trims at the first
  // zero beforehand.
  if (!g_utf8_validate(text, static_cast<gssize>(outside.size()), nullptr)) return std::nullopt;
  glong count = 0;
  gunichar* wide =
      g_utf8_to_ucs4(text, static_cast<glong>(outside.size()), nullptr, &count, nullptr);
  if (!wide) return std::nullopt;
  // The extra zeroed element is the terminator: two characters take (2 + 1) * 4 = 12 bytes.
  std::vector<uint8_t> bytes((static_cast<size_t>(count) + 1) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), wide, static_cast<size_t>(count) * sizeof(wchar_t));
  g_free(wide);
  return bytes;
}

std::vector<uint8_t> WithZero(std::vector<uint8_t> bytes) {
  bytes.push_back(0);
  return bytes;
}

// HTML from other programs comes as UTF-8, or as UTF-16 with a byte-order mark.
std::optional<std::string> OutsideHtml(std::span<const uint8_t> outside) {
  if (outside.size() >= 2 &&
      ((outside[0] == 0xFF && outside[1] == 0xFE) || (outside[0] == 0xFE && outside[1] == 0xFF))) {
    // Naming plain "UTF-16" lets the converter take the byte order from the mark.
    gchar* utf8 = g_convert(reinterpret_cast<const gchar*>(outside.data()),
                            static_cast<gssize>(outside.size()), "UTF-8", "UTF-16", nullptr,
                            nullptr, nullptr);
    if (!utf8) return std::nullopt;
    std::string text = utf8;
    g_free(utf8);
    // Removes a byte-order mark that survived conversion as three UTF-8 bytes, so it does not
    // become part of the markup.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
  }
  size_t size = TextLength(outside);
  if (!g_utf8_validate(reinterpret_cast<const char*>(outside.data()), static_cast<gssize>(size),
                       nullptr))
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(outside.data()), size);
}

std::optional<std::vector<uint8_t>> DibToPng(std::span<const uint8_t> stored) {
  auto pixels = gfx::DecodePackedDib(stored);
  if (!pixels) return std::nullopt;
  return gfx::EncodeImage(*pixels, gfx::ImageFormat::kPng, 100);
}

void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
  // Lowest byte first whatever the host's byte order: 40 is stored as 28 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Be32(std::span<const uint8_t> bytes, size_t at) {
  // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit in a signed
  // int.
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// The picture's size from its header, read before anything is decoded: the signature, then
// the IHDR chunk with width and height.
bool PngWithinPixelCap(std::span<const uint8_t> png) {
  static const uint8_t kHeader[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  // The fixed header takes 16 bytes, then width sits at 16 and height at 20, so 24 bytes are
  // needed.
  if (png.size() < 24 || !std::equal(std::begin(kHeader), std::end(kHeader), png.begin()))
    return false;
  const int64_t width = Be32(png, 16);
  const int64_t height = Be32(png, 20);
  // 4096 by 4096 is exactly the cap and passes; 4096 by 4097 is refused.
  return width > 0 && height > 0 && width * height <= kMaxTransferPixels;
}

std::optional<std::vector<uint8_t>> PngToDib(std::span<const uint8_t> outside) {
  // Must come before decoding, because a small compressed file can expand into a huge picture.
  if (!PngWithinPixelCap(outside)) return std::nullopt;
  auto pixels = gfx::DecodeWithPixbuf("png", outside);
  if (!pixels || pixels->empty()) return std::nullopt;
  std::vector<uint8_t> rows = gfx::EncodeDibRows(*pixels, 32);
  if (rows.empty()) return std::nullopt;
  std::vector<uint8_t> dib;
  dib.reserve(40 + rows.size());
  PutLe32(dib, 40);
  PutLe32(dib, static_cast<uint32_t>(pixels->width));
  PutLe32(dib, static_cast<uint32_t>(pixels->height));  // bottom-up rows
  // The two 16-bit fields are written as one value, giving the bytes 01 00 20 00 in hex.
  PutLe32(dib, 1 | (32u << 16));                        // planes, bits per pixel
  PutLe32(dib, gfx::kDibRgb);
  PutLe32(dib, static_cast<uint32_t>(rows.size()));
  // The six values above take 24 bytes; these four zeros complete the 40-byte header that its
  // first field declares.
  for (int i = 0; i < 4; ++i) PutLe32(dib, 0);
  dib.insert(dib.end(), rows.begin(), rows.end());
  return dib;
}

}  // namespace

UINT RegisterClipboardFormatW(const wchar_t* name) {
  if (!name || !*name || std::wcslen(name) > kMaxNameLength) return 0;
  auto& names = RegisteredNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return kFirstRegistered + static_cast<UINT>(i);
  // Tested after the search, so names already registered still resolve when the table is full.
  if (names.size() >= kMaxRegistered) return 0;
  names.emplace_back(name);
  return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

int GetClipboardFormatNameW(UINT format, wchar_t* name, int capacity) {
  std::wstring text = RegisteredName(static_cast<CLIPFORMAT>(format));
  // The range test uses the original number because the cast above may shorten it: 0x1C000 could
  // otherwise pass as 0xC000.
  if (format > 0xFFFF || text.empty() || !name || capacity <= 0) return 0;
  // Leaves room for the terminator: "HTML Format" with capacity 5 yields "HTML" and returns 4.
  size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::wmemcpy(name, text.c_str(), count);
  name[count] = 0;
  return static_cast<int>(count);
}

CLIPFORMAT HtmlClipboardFormat() {
  // Registered on first use, so the number depends on what was registered earlier and must not be
  // assumed constant.
  static const CLIPFORMAT html = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"HTML Format"));
  return html;
}

std::vector<std::string> TargetsForFormat(CLIPFORMAT format) {
  if (format == CF_UNICODETEXT) return {"UTF8_STRING", "text/plain;charset=utf-8"};
  if (format == CF_TEXT) return {"text/plain"};
  if (format == CF_DIB) return {"image/png"};
  if (format == CF_HDROP) return {kUriListTarget};
  // Must precede the name lookup, which would otherwise offer this format under its registered
  // name.
  if (format == HtmlClipboardFormat()) return {kHtmlTarget};
  std::wstring name = RegisteredName(format);
  if (name.empty()) return {};
  return {Utf8FromWide(name)};
}

CLIPFORMAT FormatForTarget(const std::string& target) {
  if (target == "UTF8_STRING" || target == "text/plain;charset=utf-8") return CF_UNICODETEXT;
  if (target == "text/plain") return CF_TEXT;
  if (target == "image/png") return CF_DIB;
  if (target == kUriListTarget) return CF_HDROP;
  // Both spellings lead to one format, but their bytes differ, so the target must also reach
  // ImportFormatBytes.
  if (target == kHtmlTarget || target == kHtmlFormatName) return HtmlClipboardFormat();
  // Only names this process registered itself: outside names never grow the table.
  auto& names = RegisteredNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (Utf8FromWide(names[i]) == target) return static_cast<CLIPFORMAT>(kFirstRegistered + i);
  return 0;
}

std::optional<std::vector<uint8_t>> ExportFormatBytes(CLIPFORMAT format, const std::string& target,
                                                      std::span<const uint8_t> stored) {
  if (format == CF_UNICODETEXT) return WideToUtf8(stored);
  if (format == CF_TEXT)
    return Utf8Bytes(reinterpret_cast<const char*>(stored.data()), TextLength(stored));
  if (format == CF_DIB) return DibToPng(stored);
  if (format == CF_HDROP) return UriListFromDropFiles(stored);
  if (format == HtmlClipboardFormat()) {
    auto html = HtmlFromClipboardFormat(stored);
    if (!html) return std::nullopt;
    // Extracts the markup and wraps it again, so the header is rebuilt rather than copied from the
    // stored bytes.
    if (target == kHtmlFormatName) return ClipboardFormatFromHtml(*html);
    return std::vector<uint8_t>(html->begin(), html->end());
  }
  // Other formats have no known layout here and pass through unchanged.
  return std::vector<uint8_t>(stored.begin(), stored.end());
}

std::optional<std::vector<uint8_t>> ImportFormatBytes(CLIPFORMAT format, const std::string& target,
                                                      std::span<const uint8_t> outside) {
  // Applied before any parsing or copying, whatever the format; exactly 32 MB is still accepted.
  if (outside.size() > kMaxTransferBytes) return std::nullopt;
  if (format == CF_UNICODETEXT) return Utf8ToWide(outside.first(TextLength(outside)));
  if (format == CF_TEXT) {
    auto text = Utf8Bytes(reinterpret_cast<const char*>(outside.data()), TextLength(outside));
    if (!text) return std::nullopt;
    return WithZero(std::move(*text));
  }
  if (format == CF_DIB) return PngToDib(outside);
  if (format == CF_HDROP) return DropFilesFromUriList(outside);
  if (format == HtmlClipboardFormat()) {
    std::optional<std::string> html =
        target == kHtmlFormatName ? HtmlFromClipboardFormat(outside) : OutsideHtml(outside);
    // HtmlFromClipboardFormat's result needs this UTF-8 check too, not just text/html input.
    if (!html || !g_utf8_validate(html->data(), static_cast<gssize>(html->size()), nullptr))
      return std::nullopt;
    return WithZero(ClipboardFormatFromHtml(*html));
  }
  // Zero is FormatForTarget's answer for an unknown target, so such data is refused instead of
  // copied raw.
  if (format == 0) return std::nullopt;
  return std::vector<uint8_t>(outside.begin(), outside.end());
}

// The caller receives the block and is responsible for it; nothing here frees it.
HGLOBAL GlobalFromBytes(std::span<const uint8_t> bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
  if (!block) return nullptr;
  if (!bytes.empty()) {
    void* to = GlobalLock(block);
    std::memcpy(to, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

std::vector<uint8_t> BytesFromGlobal(HGLOBAL block) {
  const auto* from = static_cast<const uint8_t*>(GlobalLock(block));
  // A block that cannot be locked gives the same empty result as one holding no bytes.
  if (!from) return {};
  std::vector<uint8_t> bytes(from, from + GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}
