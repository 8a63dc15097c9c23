#pragma once

#include "uilib/base/rect.h"

#include <memory>
#include <string>

class CxImg;

// A control's image for one state, with nine-grid insets (left, top, right, bottom widths).
// Owns its image, which the constructor makes empty.
class CxStateImage {
 public:
  CxStateImage();
  ~CxStateImage();
  CxStateImage(const CxStateImage&) = delete;
  CxStateImage& operator=(const CxStateImage&) = delete;

  CxImg* image() const { return image_.get(); }
  CxRect& insets() { return insets_; }

 private:
  std::unique_ptr<CxImg> image_;
  CxRect insets_;
};

// Image slots: a pointer that may be null, made on first use and emptied (the image deleted)
// when a load fails. Each returns the slot's image afterwards, or null. UI thread only.
CxImg* ImageSlotSetAlpha(CxImg** slot, float alpha);
CxImg* ImageSlotLoadResource(CxImg** slot, int id, const std::wstring& type);
CxImg* ImageSlotLoadFile(CxImg** slot, const std::wstring& path);
void ImageSlotFree(CxImg** slot);
void ImageSlotsFree(CxImg** slots, int count);

// The same on state-image slots; a failed load deletes the whole state image (insets too).
CxImg* StateImageSlotSetAlpha(CxStateImage** slot, float alpha);
CxImg* StateImageSlotLoadResource(CxStateImage** slot, int id, const std::wstring& type);
CxImg* StateImageSlotLoadFile(CxStateImage** slot, const std::wstring& path);
void StateImageSlotFree(CxStateImage** slot);
void StateImageSlotsFree(CxStateImage** slots, int count);
