/*
 * Finds the embedded object at one character position and reads the texts and encoded picture of
 * its image control. The constructor does the lookup once and keeps a reference to the control,
 * which the getters read through; without a picture they give empty results.
 */
#include "uilib/richedit/rich_picture_at.h"

#include <cstdlib>

#include "platform/com/bstr.h"
#include "uilib/activex/active_control_interfaces.h"
#include "uilib/richedit/rich_image_object.h"

namespace {

// Reads one text property through its BSTR out parameter.
template <typename Getter>
std::wstring ReadText(IActiveControl* control, Getter getter) {
  if (control == nullptr) return {};
  BSTR text = nullptr;
  std::wstring result;
  if ((control->*getter)(&text) == S_OK && text != nullptr) {
    result.assign(text, SysStringLen(text));
  }
  // Freed whatever the getter returned; SysFreeString accepts null.
  SysFreeString(text);
  return result;
}

}  // namespace

RichPictureAt::RichPictureAt(rtx::IRichEditOle* ole, LONG cp) {
  if (ole == nullptr || cp < 0) return;
  rtx::REOBJECT object;
  object.cp = cp;
  if (ole->GetObject(rtx::REO_IOB_USE_CP, &object, rtx::REO_GETOBJ_POLEOBJ) != S_OK) return;
  // Set before the pointer check, so an object that comes without an OLE pointer still counts as
  // an object, though not as a picture.
  hasObject_ = true;
  if (object.poleobj == nullptr) return;
  control_ = CxRichImageObject::QueryControl(object.poleobj);
  // Drops the reference GetObject gave; control_ holds one of its own.
  object.poleobj->Release();
}

RichPictureAt::~RichPictureAt() {
  if (control_ != nullptr) control_->Release();
}

std::wstring RichPictureAt::Tag() const { return ReadText(control_, &IActiveControl::GetTag); }

std::wstring RichPictureAt::AltText() const {
  return ReadText(control_, &IActiveControl::GetCopyText);
}

std::wstring RichPictureAt::Path() const { return ReadText(control_, &IActiveControl::GetPath); }

std::optional<std::vector<uint8_t>> RichPictureAt::EncodedImage() const {
  if (control_ == nullptr) return std::nullopt;
  void* data = nullptr;
  int length = 0;
  int format = 0;
  const HRESULT hr = control_->GetImageData(&data, &length, &format);
  std::optional<std::vector<uint8_t>> bytes;
  if (hr == S_OK && data != nullptr && length > 0) {
    const auto* first = static_cast<const uint8_t*>(data);
    bytes.emplace(first, first + length);
  }
  std::free(data);
  return bytes;
}
