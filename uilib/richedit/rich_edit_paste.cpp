// Paste and drop of the rich edit: "HTML Format" with pictures first, then plain text, then the
// clipboard's pictures and files; drops of HTML or text at the point they land. Everything
// read here is other programs' data: it is parsed within caps and pictures come only from
// regular local files or the program's own resources.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/clipboard_formats.h"
#include "platform/com/ole_clipboard.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/image_pixels.h"
#include "platform/shell/heap_trim.h"
#include "platform/text/text_document.h"
#include "platform/text/text_services.h"
#include "uilib/base/guid.h"
#include "uilib/base/scope_trace.h"
#include "uilib/base/text_convert.h"
#include "uilib/render/img_convert.h"
#include "uilib/richedit/html_clipboard.h"
#include "uilib/richedit/pasted_image.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapPtr = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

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

// The format's block as bytes (a vector, or a string for text).
template <typename Bytes = std::vector<uint8_t>>
std::optional<Bytes> ReadFormat(IDataObject* data, CLIPFORMAT format) {
  if (data == nullptr) return std::nullopt;
  FORMATETC etc{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&etc, &medium) != S_OK) return std::nullopt;
  std::optional<Bytes> bytes;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (const auto* from = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
      bytes.emplace(from, from + GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
    } else {
      bytes.emplace();
    }
  }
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

// "HTML Format" records of a data object's block, read no further than what fills `room`
// characters of the control needs; none when it offers none. With `onlyWithPictures` HTML that
// cannot hold a picture is not parsed: it gives no records.
std::optional<HtmlRecords> ReadHtmlRecords(IDataObject* data, LONG room, bool onlyWithPictures) {
  auto bytes = ReadFormat<std::string>(data, HtmlClipboardFormat());
  if (!bytes) return std::nullopt;
  HtmlClipboard html;
  html.TakeClipboardBytes(std::move(*bytes));
  HtmlRecords records;
  if (onlyWithPictures && !MayHoldImage(html.GetUtf8Text())) return records;
  // A CR LF pair goes in as one character: twice the room always fills it.
  ParseHtmlRecords(html.GetUtf8Text(), records, 2 * static_cast<size_t>(std::max<LONG>(room, 0)));
  return records;
}

std::wstring NewName() { return Utf8ToWide(NewGuidString()); }

// A paste's share of pictures: this many attempts at most, failed or not, decoding as many
// pixels in all as one picture at the decoder's cap; and this many distinct sources looked at,
// usable or not.
constexpr size_t kMaxPastedPictures = 64;
constexpr int64_t kMaxPastedPixels = gfx::kMaxImagePixels;
constexpr size_t kMaxPastedSources = 4 * kMaxPastedPictures;

// The text a record stands for in the pasted text.
std::wstring RecordText(const HtmlRecord& record, bool first) {
  if (record.tag == L"DT") return (first ? L"" : L"\r\n") + record.value + L"\r\n";
  if (record.tag == L"A") return record.value;
  if (record.tag == L"BR") return L"\r\n";
  return record.value + L" ";
}

// The pictures of one paste. Each distinct source is read and checked once, and its pictures
// share one decoded image (one pool key a source). Every attempt counts against the paste's
// share, whether its picture goes in or not: at most kMaxPastedPictures attempts, decoding at
// most kMaxPastedPixels pixels in all, a failed decode charged what its header announced. A
// source whose picture did not go in is not tried again.
class PastePictures {
 public:
  struct Source {
    PastedImage image;
    std::wstring poolKey;
    enum { kUntried, kInserted, kFailed } state = kUntried;
  };

  PastePictures() : keyPrefix_(L"paste:" + NewName() + L":") {}

  // Null when the source names no usable picture, failed before, or the paste has had its share.
  Source* Find(const std::wstring& source) {
    if (attempts_ >= kMaxPastedPictures) return nullptr;
    if (sources_.size() >= kMaxPastedSources && sources_.count(source) == 0) return nullptr;
    auto [it, added] = sources_.try_emplace(source);
    // A picture shown again costs no decode; a new one needs pixels left.
    const bool decoded = !added && it->second && it->second->state == Source::kInserted;
    if (!decoded && pixelsLeft_ <= 0) return nullptr;
    if (added) {
      if (auto image = LoadPastedImage(source)) {
        it->second = Source{std::move(*image), keyPrefix_ + std::to_wstring(sources_.size())};
      }
    }
    if (!it->second || it->second->state == Source::kFailed) return nullptr;
    return &*it->second;
  }

  // What the pictures may still decode; their loads charge it.
  int64_t& pixelsLeft() { return pixelsLeft_; }

  // Counts an attempt at inserting the source's picture.
  void Attempted(Source& source, bool inserted) {
    ++attempts_;
    if (inserted) {
      source.state = Source::kInserted;
    } else {
      source.state = Source::kFailed;
      source.image = PastedImage();
    }
  }

 private:
  const std::wstring keyPrefix_;
  std::map<std::wstring, std::optional<Source>> sources_;
  size_t attempts_ = 0;
  int64_t pixelsLeft_ = kMaxPastedPixels;
};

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
  // A large paste frees what it read and parsed; the heap keeps it unless asked.
  TrimHeapSoon();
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
  const auto records = ReadHtmlRecords(data, GetRoomLeft(), true);
  return records && InsertHtmlRecords(*records, true);
}

bool CxRichEdit::PasteTextFrom(IDataObject* data) {
  const auto text = ReadText(data);
  if (!text || text->empty()) return false;
  ReplaceSelWithinRoom(rtx::StoredFormOf(*text));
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
      // The picture goes in as the pixels it holds: encoding them and decoding that again
      // would only cost time.
      const auto dib = ReadFormat(data, CF_DIB);
      const BitmapPtr bitmap(dib ? DibToBitmap(dib->data(), dib->size()) : nullptr);
      if (bitmap) done = InsertImageBitmap(bitmap.get(), NewName(), false, 0, L"");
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
  SendNotify(EN_MAXTEXT, 0, 0);
}

bool CxRichEdit::InsertHtmlRecords(const HtmlRecords& records, bool onlyIfPictures) {
  const auto isPicture = [](const HtmlRecord& record) { return record.tag == L"IMG"; };
  if (onlyIfPictures && std::none_of(records.begin(), records.end(), isPicture)) return false;
  const bool atSelection = !onlyIfPictures;
  PastePictures pictures;
  // The text between two pictures goes in as one edit: one layout, one undo step.
  std::wstring pending;
  const auto flush = [&] {
    const bool whole = pending.empty() || InsertText(pending, true, atSelection, false);
    pending.clear();
    return whole;
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const HtmlRecord& record = records[i];
    if (!isPicture(record)) {
      pending += RecordText(record, i == 0);
      continue;
    }
    PastePictures::Source* picture = pictures.Find(record.value);
    if (picture == nullptr) continue;
    // Text cut by the limit ends the paste.
    if (!flush()) return true;
    // A paste appends: the picture follows the text before it, not the caret.
    if (!atSelection) SetSel(GetTextLength(), GetTextLength());
    const bool inserted =
        InsertPastedImage(picture->image, NewName(), picture->poolKey, pictures.pixelsLeft());
    pictures.Attempted(*picture, inserted);
  }
  flush();
  return true;
}

bool CxRichEdit::DealDropDrag(void* dataObject, DWORD, int x, int y) {
  ScopeTrace trace(L"CxRichEdit::DealDropDrag");
  if (host_ == nullptr || host_->IsReadOnly() || dataObject == nullptr) return false;
  auto* data = static_cast<IDataObject*>(dataObject);
  LONG at = CharFromPos(x, y);
  if (x < PosFromChar(at).x) at = std::max<LONG>(at - 1, 0);
  bool handled = false;
  if (const auto records = ReadHtmlRecords(data, GetRoomLeft(), false)) {
    SetSel(at, at);
    InsertHtmlRecords(*records, false);
    handled = true;
  } else if (const auto text = ReadText(data)) {
    SetSel(at, at);
    ReplaceSelWithinRoom(rtx::StoredFormOf(*text));
    handled = true;
  }
  if (!handled) return false;
  TrimHeapSoon();
  SetFocus();
  SendNotify(kRichNotifyPasted, 0, static_cast<LPARAM>(GetTextLength() & 0xFFFF) << 16);
  return true;
}
