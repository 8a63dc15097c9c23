#pragma once

// Pictures and data for the rich edit's copy, paste and drop tests: real pictures, data
// objects and PNG files.

#include <glib/gstdio.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "platform/com/html_clipboard.h"
#include "platform/gfx/image_codec.h"
#include "tests/uilib/richedit/rich_edit_fixture.h"
#include "uilib/activex/active_control_interfaces.h"
#include "uilib/richedit/rich_image_object.h"

namespace cliptest {

// A w x h opaque picture of one colour, as PNG.
inline std::vector<uint8_t> PngBytes(int w, int h, uint32_t argb) {
  gfx::ImagePixels pixels;
  pixels.Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.Row(y)[x] = argb;
  return gfx::EncodeImage(pixels, gfx::ImageFormat::kPng, 100).value_or(std::vector<uint8_t>());
}

// A PNG whose header claims `claimedHeight` rows while its data holds the `rows` of a
// width x rows picture: the decoder sees the whole size first and finds the data cut short.
inline std::vector<uint8_t> CutShortPng(int width, int rows, uint32_t claimedHeight) {
  std::vector<uint8_t> png = PngBytes(width, rows, 0xFF808080u);
  // The IHDR chunk: length at 8, type at 12, height at 20, CRC over type and data at 29.
  if (png.size() < 33) return png;
  for (int i = 0; i < 4; ++i) png[20 + i] = static_cast<uint8_t>(claimedHeight >> (24 - 8 * i));
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t at = 12; at < 29; ++at) {
    crc ^= png[at];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

struct PictureSpec {
  std::wstring tag;
  std::wstring alt;
  std::vector<uint8_t> png;
};

// Inserts a picture at the selection through the control's own insertion, then gives it its
// alternative text; false when any step fails.
inline bool InsertPicture(CxRichEdit& edit, const PictureSpec& spec) {
  LONG at = 0;
  LONG end = 0;
  edit.GetSel(&at, &end);
  if (!edit.InsertImageData(spec.png.data(), spec.png.size(), spec.tag, false, 0, L""))
    return false;
  rtx::IRichEditOle* ole = edit.GetRichEditOle();
  if (ole == nullptr) return false;
  rtx::REOBJECT object;
  object.cp = at;
  bool done = false;
  if (ole->GetObject(rtx::REO_IOB_USE_CP, &object, rtx::REO_GETOBJ_POLEOBJ) == S_OK &&
      object.poleobj != nullptr) {
    if (IActiveControl* control = CxRichImageObject::QueryControl(object.poleobj)) {
      BSTR alt = SysAllocString(spec.alt.c_str());
      done = control->SetCopyText(alt) == S_OK;
      SysFreeString(alt);
      control->Release();
    }
    object.poleobj->Release();
  }
  ole->Release();
  return done;
}

inline std::vector<uint8_t> WideBlock(const std::wstring& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
  return bytes;
}

inline std::wstring WideFromBlock(const std::vector<uint8_t>& bytes) {
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

inline std::vector<uint8_t> HtmlBlock(const std::string& html) {
  std::vector<uint8_t> bytes = ClipboardFormatFromHtml(html);
  bytes.push_back(0);
  return bytes;
}

// A data object holding these formats; one reference for the caller.
inline IDataObject* MakeData(FormatBytes formats) {
  IDataObject* data = nullptr;
  CreateDataSnapshot(std::move(formats), &data);
  return data;
}

inline std::optional<std::vector<uint8_t>> Read(IDataObject* data, CLIPFORMAT format) {
  FORMATETC etc{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data == nullptr || data->GetData(&etc, &medium) != S_OK) return std::nullopt;
  auto bytes = BytesFromGlobal(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return bytes;
}

// The text without the embedded objects' characters, and how many there are.
inline std::wstring TextOnly(const std::wstring& text) {
  std::wstring out;
  for (wchar_t ch : text)
    if (ch != L'\uFFFC') out += ch;
  return out;
}

// A private folder for files the tests offer; removed with its files.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/rich-clip-XXXXXX";
    path_ = g_mkdtemp(pattern);
  }
  ~TempFolder() {
    for (const auto& file : files_) g_remove(file.c_str());
    g_rmdir(path_.c_str());
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    files_.push_back(file);
    return file;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

}  // namespace cliptest
