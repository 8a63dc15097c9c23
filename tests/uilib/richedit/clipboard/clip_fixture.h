#pragma once

// Pictures and data for the rich edit's copy, paste and drop tests: real image controls
// embedded through the engine's own OLE interface (as the picture insertion does), real data
// objects and real PNG files.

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
#include "uilib/activex/active_control_server.h"

namespace cliptest {

inline rtx::IID EngineIid(const IID& iid) {
  rtx::IID out;
  out.Data1 = iid.Data1;
  out.Data2 = iid.Data2;
  out.Data3 = iid.Data3;
  std::memcpy(out.Data4, iid.Data4, 8);
  return out;
}

// A w x h opaque picture of one colour, as PNG.
inline std::vector<uint8_t> PngBytes(int w, int h, uint32_t argb) {
  gfx::ImagePixels pixels;
  pixels.Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.Row(y)[x] = argb;
  return gfx::EncodeImage(pixels, gfx::ImageFormat::kPng, 100).value_or(std::vector<uint8_t>());
}

// The engine's object for one image control: hands out the control's IActiveControl.
class EmbeddedPicture final : public rtx::IOleObject {
 public:
  explicit EmbeddedPicture(IActiveControl* control) : control_(control) {}
  HRESULT QueryInterface(rtx::REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == EngineIid(IID_IActiveControl)) {
      control_->AddRef();
      *out = control_;
      return S_OK;
    }
    if (!(iid == rtx::IID_IUnknown)) return rtx::E_NOINTERFACE;
    AddRef();
    *out = this;
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetClientSite(rtx::IOleClientSite*) override { return S_OK; }
  HRESULT GetExtent(DWORD, rtx::SIZEL* size) override {
    *size = rtx::SIZEL{265, 265};
    return S_OK;
  }
  HRESULT GetUserClassID(rtx::CLSID* clsid) override {
    *clsid = rtx::CLSID{};
    return S_OK;
  }
  HRESULT Close(DWORD) override { return S_OK; }

 private:
  ~EmbeddedPicture() { control_->Release(); }
  IActiveControl* control_;
  std::uint32_t refs_ = 1;
};

struct PictureSpec {
  std::wstring tag;
  std::wstring alt;
  std::wstring file;  // loaded from this file when set, else from `png`
  std::vector<uint8_t> png;
};

// Inserts an image control at the selection; false when any step fails.
inline bool InsertPicture(CxRichEdit& edit, const PictureSpec& spec) {
  IClassFactory* factory = nullptr;
  if (DllGetClassObject(CLSID_CxActiveControl, IID_IClassFactory,
                        reinterpret_cast<void**>(&factory)) != S_OK)
    return false;
  IActiveControl* control = nullptr;
  const HRESULT made =
      factory->CreateInstance(nullptr, IID_IActiveControl, reinterpret_cast<void**>(&control));
  factory->Release();
  if (made != S_OK) return false;
  BSTR tag = SysAllocString(spec.tag.c_str());
  BSTR alt = SysAllocString(spec.alt.c_str());
  BSTR file = SysAllocString(spec.file.c_str());
  BSTR key = SysAllocString(L"test");
  bool loaded =
      spec.file.empty()
          ? control->LoadMemory(spec.png.data(), static_cast<int>(spec.png.size()), key) == S_OK
          : control->LoadFile(file) == S_OK;
  loaded = loaded && control->SetTag(tag) == S_OK && control->SetCopyText(alt) == S_OK;
  for (BSTR text : {tag, alt, file, key}) SysFreeString(text);
  auto* object = new EmbeddedPicture(control);
  rtx::IRichEditOle* ole = edit.GetRichEditOle();
  bool inserted = false;
  if (loaded && ole != nullptr) {
    rtx::REOBJECT reobject;
    reobject.cp = rtx::REO_CP_SELECTION;
    reobject.poleobj = object;
    inserted = ole->InsertObject(&reobject) == S_OK;
  }
  if (ole != nullptr) ole->Release();
  object->Release();
  return inserted;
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
