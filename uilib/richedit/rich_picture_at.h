#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/text_ole.h"

struct IActiveControl;

// The image control embedded at one character of a rich edit, as copying reads it. An object
// that is one of the library's image controls answers QueryInterface for IID_IActiveControl
// with its IActiveControl; any other object is not a picture here. UI thread.
class RichPictureAt {
 public:
  RichPictureAt(rtx::IRichEditOle* ole, LONG cp);
  ~RichPictureAt();
  RichPictureAt(const RichPictureAt&) = delete;
  RichPictureAt& operator=(const RichPictureAt&) = delete;

  // An embedded object of any kind stands at the character.
  bool HasObject() const { return hasObject_; }
  // That object is an image control.
  bool IsPicture() const { return control_ != nullptr; }
  std::wstring Tag() const;
  std::wstring AltText() const;
  std::wstring Path() const;
  // The picture encoded as PNG; empty when it has none or cannot be encoded.
  std::optional<std::vector<uint8_t>> EncodedImage() const;

 private:
  IActiveControl* control_ = nullptr;  // one reference
  bool hasObject_ = false;
};

// A picture tag of exactly this length is the generated name of a picture inserted unnamed.
inline constexpr size_t kGeneratedTagLength = 36;
