// Copy and cut of the rich edit: the selection goes to the clipboard as its text (or its one
// unnamed picture) beside "HTML Format", and to the OLE callback's data object.

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/clipboard_formats.h"
#include "platform/com/drag_drop_source.h"
#include "platform/com/ole_clipboard.h"
#include "platform/gfx/dib_codec.h"
#include "platform/gfx/image_codec.h"
#include "platform/shell/file_bytes.h"
#include "platform/text/text_document.h"
#include "uilib/base/scope_trace.h"
#include "uilib/base/text_convert.h"
#include "uilib/richedit/copied_pictures.h"
#include "uilib/richedit/html_clipboard.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_picture_at.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// The reference GetRichEditOle hands out, released at the end of the scope.
class OleOf {
 public:
  explicit OleOf(CxRichEdit* edit) : ole_(edit->GetRichEditOle()) {}
  ~OleOf() {
    if (ole_ != nullptr) ole_->Release();
  }
  OleOf(const OleOf&) = delete;
  OleOf& operator=(const OleOf&) = delete;
  rtx::IRichEditOle* get() const { return ole_; }

 private:
  rtx::IRichEditOle* ole_;
};

void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 32-bit packed DIB (alpha kept) of an encoded picture; empty when it does not decode.
std::vector<uint8_t> PackedDibOf(const std::vector<uint8_t>& encoded) {
  const auto decoded = gfx::DecodeImage(encoded);
  if (!decoded || decoded->frames.empty()) return {};
  const gfx::ImagePixels& pixels = decoded->frames.front();
  const std::vector<uint8_t> rows = gfx::EncodeDibRows(pixels, 32);
  if (rows.empty()) return {};
  std::vector<uint8_t> dib;
  dib.reserve(40 + rows.size());
  PutLe32(dib, 40);
  PutLe32(dib, static_cast<uint32_t>(pixels.width));
  PutLe32(dib, static_cast<uint32_t>(pixels.height));  // bottom-up rows
  PutLe32(dib, 1 | (32u << 16));                       // planes, bits per pixel
  PutLe32(dib, gfx::kDibRgb);
  PutLe32(dib, static_cast<uint32_t>(rows.size()));
  for (int i = 0; i < 4; ++i) PutLe32(dib, 0);
  dib.insert(dib.end(), rows.begin(), rows.end());
  return dib;
}

// Wide text and its zero, as a CF_UNICODETEXT block holds it. Paragraph marks become CR LF.
std::vector<uint8_t> WideBlockBytes(const std::wstring& text) {
  std::wstring lines;
  lines.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    lines += text[i];
    if (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')) lines += L'\n';
  }
  std::vector<uint8_t> bytes((lines.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), lines.data(), lines.size() * sizeof(wchar_t));
  return bytes;
}

// Hands the block to the data object, which frees it from then on; false when nothing was put.
bool PutBlock(IDataObject* data, CLIPFORMAT format, HGLOBAL block) {
  if (block == nullptr) return false;
  FORMATETC etc{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  if (data->SetData(&etc, &medium, TRUE) == S_OK) return true;
  GlobalFree(block);
  return false;
}

}  // namespace

void CxRichEdit::Copy() {
  // A password never leaves the control in clear.
  if (IsPassword()) return;
  LONG start = 0;
  LONG end = 0;
  GetSel(&start, &end);
  const std::wstring text = GetSelText();
  // Nothing selected: the clipboard keeps what the user put there.
  if (text.empty()) return;
  HtmlClipboard html;
  BuildHtml(html, text, start);
  const StCopyData data = GetDataToCopy(text, start, true);
  CComObjectStack2<CxDragDropSource> source;
  bool put = false;
  if (data.kind != StCopyData::kNone) {
    const CLIPFORMAT format = data.kind == StCopyData::kText ? CF_UNICODETEXT : CF_DIB;
    put = PutBlock(source.DataObject(), format, GlobalFromBytes(data.bytes));
  }
  put = PutBlock(source.DataObject(), HtmlClipboardFormat(), html.MakeClipboardData()) || put;
  if (put) OleSetClipboard(source.DataObject());
}

void CxRichEdit::Cut() {
  // A password cannot be copied, so cutting it would only lose it.
  if (host_ == nullptr || host_->IsReadOnly() || IsPassword()) return;
  if (GetSelText().empty()) return;
  Copy();
  ReplaceSel(std::wstring(), false);
}

StCopyData CxRichEdit::GetDataToCopy(const std::wstring& text, LONG start, bool allowPicture) {
  ScopeTrace trace(L"CxRichEdit::GetDataToCopy");
  StCopyData result;
  const OleOf ole(this);
  std::wstring copied;
  copied.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Every embedded object stands on the object character.
    if (text[i] != rtx::kObjectChar) {
      copied += text[i];
      continue;
    }
    const RichPictureAt picture(ole.get(), start + static_cast<LONG>(i));
    if (!picture.HasObject()) {
      copied += text[i];
      continue;
    }
    if (!picture.IsPicture()) continue;
    const std::wstring alt = picture.AltText();
    if (!alt.empty()) {
      copied += alt;
      continue;
    }
    const std::wstring tag = picture.Tag();
    if (tag.size() == kGeneratedTagLength && allowPicture) {
      const auto encoded = picture.EncodedImage();
      std::vector<uint8_t> dib = encoded ? PackedDibOf(*encoded) : std::vector<uint8_t>();
      if (!dib.empty()) {
        result.bytes = std::move(dib);
        result.kind = StCopyData::kPicture;
        return result;
      }
    }
    copied += tag;
  }
  if (!copied.empty()) {
    result.bytes = WideBlockBytes(copied);
    result.kind = StCopyData::kText;
  }
  return result;
}

void CxRichEdit::BuildHtml(HtmlClipboard& html, const std::wstring& text, LONG start) {
  const OleOf ole(this);
  std::wstring pending;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != rtx::kObjectChar) {
      pending += text[i];
      continue;
    }
    const RichPictureAt picture(ole.get(), start + static_cast<LONG>(i));
    if (!picture.HasObject()) {
      pending += text[i];
      continue;
    }
    if (!picture.IsPicture()) continue;
    const std::wstring alt = picture.AltText();
    const std::wstring tag = alt.empty() ? picture.Tag() : std::wstring();
    if (!alt.empty() || tag.size() != kGeneratedTagLength) {
      pending += alt.empty() ? tag : alt;
      continue;
    }
    html.Append(pending, HtmlClipboard::kTextRun);
    pending.clear();
    std::wstring path = picture.Path();
    if (!IsRegularFile(path)) {
      const auto encoded = picture.EncodedImage();
      path = encoded ? WriteCopiedPicture(*encoded) : std::wstring();
    }
    // A picture that has no file and cannot be written is left out.
    if (!path.empty()) html.Append(path, HtmlClipboard::kImagePath);
  }
  html.Append(pending, HtmlClipboard::kTextRun);
}

bool CxRichEdit::GetDragAndDropData(CLIPFORMAT format, STGMEDIUM* medium,
                                    const rtx::CHARRANGE& range) {
  ScopeTrace trace(L"CxRichEdit::GetDragAndDropData");
  if (medium == nullptr || IsPassword()) return false;
  const std::wstring text = GetSelText();
  HGLOBAL block = nullptr;
  if (format == CF_UNICODETEXT) {
    const OleOf ole(this);
    std::wstring rest;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == rtx::kObjectChar &&
          RichPictureAt(ole.get(), range.cpMin + static_cast<LONG>(i)).HasObject()) {
        continue;
      }
      rest += text[i];
    }
    if (!rest.empty()) block = GlobalFromBytes(WideBlockBytes(rest));
  } else {
    HtmlClipboard html;
    BuildHtml(html, text, range.cpMin);
    block = html.MakeClipboardData();
  }
  if (block == nullptr) return false;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  medium->pUnkForRelease = nullptr;
  return true;
}
