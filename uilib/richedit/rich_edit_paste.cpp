// Paste and drop of the rich edit: "HTML Format" with pictures first, then plain text, then the
// clipboard's pictures and files; drops of HTML or text at the point they land. Everything
// read here is other programs' data: it is parsed within caps and pictures come only from
// regular local files or the program's own resources.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/clipboard_formats.h"
#include "platform/com/ole_clipboard.h"
#include "platform/gfx/dib_codec.h"
#include "platform/gfx/image_codec.h"
#include "platform/text/text_services.h"
#include "uilib/base/guid.h"
#include "uilib/base/scope_trace.h"
#include "uilib/base/text_convert.h"
#include "uilib/richedit/html_clipboard.h"
#include "uilib/richedit/pasted_image.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// One reference to a data object, released at the end of the scope.
class DataRef {
 public:
  DataRef() = default;
  ~DataRef() {
    if (data_ != nullptr) data_->Release();
  }
  DataRef(const DataRef&) = delete;
  DataRef& operator=(const DataRef&) = delete;
  IDataObject** out() { return &data_; }
  IDataObject* get() const { return data_; }

 private:
  IDataObject* data_ = nullptr;
};

std::optional<std::vector<uint8_t>> ReadFormat(IDataObject* data, CLIPFORMAT format) {
  if (data == nullptr) return std::nullopt;
  FORMATETC etc{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&etc, &medium) != S_OK) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes;
  if (medium.tymed == TYMED_HGLOBAL) bytes = BytesFromGlobal(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return bytes;
}

// The text of a CF_UNICODETEXT block (up to its first zero), or else of a CF_TEXT one.
std::optional<std::wstring> ReadText(IDataObject* data) {
  if (auto wide = ReadFormat(data, CF_UNICODETEXT)) {
    std::wstring text(wide->size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), wide->data(), text.size() * sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
  }
  if (auto narrow = ReadFormat(data, CF_TEXT)) {
    const std::string text(narrow->begin(), narrow->end());
    return Utf8ToWide(text.substr(0, text.find('\0')));
  }
  return std::nullopt;
}

// CR LF and LF as the one paragraph mark the text holds, so the room is counted as inserted.
std::wstring AsParagraphs(const std::wstring& text) {
  std::wstring result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    result += text[i] == L'\n' ? L'\r' : text[i];
  }
  return result;
}

// "HTML Format" records of a data object's block; empty when it offers none.
std::optional<HtmlRecords> ReadHtmlRecords(IDataObject* data) {
  auto bytes = ReadFormat(data, HtmlClipboardFormat());
  if (!bytes) return std::nullopt;
  HtmlClipboard html;
  html.ReadFromClipboardBytes(std::string(bytes->begin(), bytes->end()));
  HtmlRecords records;
  HtmlClipboard::ParseRecords(html.GetText(), records);
  return records;
}

std::wstring NewName() { return Utf8ToWide(NewGuidString()); }

}  // namespace

void CxRichEdit::Paste() {
  if (host_ == nullptr || host_->IsReadOnly()) return;
  const LONG before = GetTextLength();
  DataRef data;
  // Without the clipboard every step below finds nothing.
  OleGetClipboard(data.out());
  if (!PasteHtmlFrom(data.get()) && !PasteTextFrom(data.get()) &&
      host_->GetInsertObjectResult() != E_NOTIMPL) {
    PasteImagesFrom(data.get());
  }
  const LONG after = GetTextLength();
  SendNotify(kRichNotifyPasted, (static_cast<WPARAM>(after & 0xFFFF) << 16) | (before & 0xFFFF), 0);
}

bool CxRichEdit::PasteHtml() {
  DataRef data;
  OleGetClipboard(data.out());
  return PasteHtmlFrom(data.get());
}

bool CxRichEdit::PasteText() {
  DataRef data;
  OleGetClipboard(data.out());
  return PasteTextFrom(data.get());
}

bool CxRichEdit::PasteClipboardImages() {
  DataRef data;
  OleGetClipboard(data.out());
  return PasteImagesFrom(data.get());
}

bool CxRichEdit::PasteHtmlFrom(IDataObject* data) {
  const auto records = ReadHtmlRecords(data);
  return records && InsertHtmlRecords(*records, true);
}

bool CxRichEdit::PasteTextFrom(IDataObject* data) {
  const auto text = ReadText(data);
  if (!text || text->empty()) return false;
  ReplaceSelWithinRoom(AsParagraphs(*text));
  return true;
}

bool CxRichEdit::PasteImagesFrom(IDataObject* data) {
  if (data == nullptr) return false;
  IEnumFORMATETC* formats = nullptr;
  if (data->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || formats == nullptr) return false;
  bool done = false;
  FORMATETC etc{};
  while (formats->Next(1, &etc, nullptr) == S_OK) {
    if (etc.cfFormat == CF_DIB && !done) {
      const auto dib = ReadFormat(data, CF_DIB);
      const auto pixels = dib ? gfx::DecodePackedDib(*dib) : std::nullopt;
      const auto png =
          pixels ? gfx::EncodeImage(*pixels, gfx::ImageFormat::kPng, 100) : std::nullopt;
      if (png) done = InsertImageData(png->data(), png->size(), NewName(), false, 0, L"");
    } else if (etc.cfFormat == CF_HDROP && !done) {
      // The owner decides what the files are; the block lives for the notification only.
      FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      if (data->GetData(&files, &medium) == S_OK) {
        if (medium.tymed == TYMED_HGLOBAL) {
          SendNotify(kRichNotifyPasteFiles, reinterpret_cast<WPARAM>(medium.hGlobal), 0);
        }
        ReleaseStgMedium(&medium);
      }
    }
  }
  formats->Release();
  return done;
}

void CxRichEdit::ReplaceSelWithinRoom(const std::wstring& text) {
  const LONG room = GetRoomLeft();
  if (static_cast<LONG>(text.size()) <= room) {
    ReplaceSel(text, true);
    return;
  }
  if (room > 0) ReplaceSel(text.substr(0, static_cast<size_t>(room)), true);
  SendNotify(rtx::EN_MAXTEXT, 0, 0);
}

bool CxRichEdit::InsertHtmlRecords(const HtmlRecords& records, bool onlyIfPictures) {
  const auto isPicture = [](const HtmlRecord& record) { return record.tag == L"IMG"; };
  if (onlyIfPictures && std::none_of(records.begin(), records.end(), isPicture)) return false;
  const bool atSelection = !onlyIfPictures;
  for (size_t i = 0; i < records.size(); ++i) {
    const HtmlRecord& record = records[i];
    if (isPicture(record)) {
      // Checked before anything opens it: a regular local image file within the caps, or one
      // of the program's own resources; nothing is fetched.
      const auto image = LoadPastedImage(record.value);
      if (!image) continue;
      // A paste appends: the picture follows the text before it, not the caret.
      if (!atSelection) SetSel(GetTextLength(), GetTextLength());
      InsertImage(image->path.empty() ? record.value : image->path, NewName(), false, L"PNG", 0,
                  L"");
      continue;
    }
    std::wstring text;
    if (record.tag == L"DT") {
      text = (i == 0 ? L"" : L"\r\n") + record.value + L"\r\n";
    } else if (record.tag == L"A") {
      text = record.value;
    } else if (record.tag == L"BR") {
      text = L"\r\n";
    } else {
      text = record.value + L" ";
    }
    if (!InsertText(text, true, atSelection, false)) break;
  }
  return true;
}

bool CxRichEdit::DealDropDrag(void* dataObject, DWORD, int x, int y) {
  ScopeTrace trace(L"CxRichEdit::DealDropDrag");
  if (host_ == nullptr || host_->IsReadOnly() || dataObject == nullptr) return false;
  auto* data = static_cast<IDataObject*>(dataObject);
  LONG at = CharFromPos(x, y);
  if (x < PosFromChar(at).x) at = std::max<LONG>(at - 1, 0);
  bool handled = false;
  if (const auto records = ReadHtmlRecords(data)) {
    SetSel(at, at);
    InsertHtmlRecords(*records, false);
    handled = true;
  } else if (const auto text = ReadText(data)) {
    SetSel(at, at);
    ReplaceSelWithinRoom(AsParagraphs(*text));
    handled = true;
  }
  if (!handled) return false;
  SetFocus();
  SendNotify(kRichNotifyPasted, 0, static_cast<LPARAM>(GetTextLength() & 0xFFFF) << 16);
  return true;
}
