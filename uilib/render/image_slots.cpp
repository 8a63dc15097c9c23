/*
 * Manages images that controls hold through raw pointers. Setting an alpha or loading first makes
 * the object if the slot is empty, and a failed load deletes it and nulls the slot. Calls with a
 * null slot address do nothing.
 */
#include "uilib/render/image_slots.h"

#include "uilib/render/img.h"

namespace {

// Slots own their objects through raw pointers that controls keep in arrays; they are made and
// freed only here.
template <typename T>
T* Ensure(T** slot) {
  if (!*slot) *slot = new T;
  return *slot;
}

template <typename T>
void Free(T** slot) {
  // Nulling the slot after the delete makes a repeated free harmless and lets Ensure make a new
  // object later.
  if (!slot) return;
  delete *slot;
  *slot = nullptr;
}

// Needs a filled slot, so Ensure has to run first. On failure the image object goes too, and
// pointers to it obtained earlier become invalid.
CxImg* LoadedOrFreed(CxImg** slot) {
  if ((*slot)->IsLoaded()) return *slot;
  Free(slot);
  return nullptr;
}

CxImg* LoadedOrFreed(CxStateImage** slot) {
  if ((*slot)->image()->IsLoaded()) return (*slot)->image();
  Free(slot);
  return nullptr;
}

}  // namespace

// Defined here because unique_ptr needs the complete CxImg to delete it, and the header only
// declares that class.
CxStateImage::CxStateImage() : image_(std::make_unique<CxImg>()) {}
CxStateImage::~CxStateImage() = default;

CxImg* ImageSlotSetAlpha(CxImg** slot, float alpha) {
  if (!slot) return nullptr;
  Ensure(slot)->SetAlpha(alpha);
  return *slot;
}

CxImg* ImageSlotLoadResource(CxImg** slot, int id, const std::wstring& type) {
  if (!slot) return nullptr;
  Ensure(slot)->LoadResource(nullptr, type, id);
  return LoadedOrFreed(slot);
}

CxImg* ImageSlotLoadFile(CxImg** slot, const std::wstring& path) {
  if (!slot) return nullptr;
  Ensure(slot)->LoadFile(path, true);
  return LoadedOrFreed(slot);
}

void ImageSlotFree(CxImg** slot) { Free(slot); }

void ImageSlotsFree(CxImg** slots, int count) {
  if (!slots) return;
  // Frees the objects only; the array itself stays with its owner.
  for (int i = 0; i < count; ++i) Free(&slots[i]);
}

CxImg* StateImageSlotSetAlpha(CxStateImage** slot, float alpha) {
  if (!slot) return nullptr;
  Ensure(slot)->image()->SetAlpha(alpha);
  return (*slot)->image();
}

CxImg* StateImageSlotLoadResource(CxStateImage** slot, int id, const std::wstring& type) {
  if (!slot) return nullptr;
  Ensure(slot)->image()->LoadResource(nullptr, type, id);
  return LoadedOrFreed(slot);
}

CxImg* StateImageSlotLoadFile(CxStateImage** slot, const std::wstring& path) {
  if (!slot) return nullptr;
  Ensure(slot)->image()->LoadFile(path, true);
  return LoadedOrFreed(slot);
}

void StateImageSlotFree(CxStateImage** slot) { Free(slot); }

void StateImageSlotsFree(CxStateImage** slots, int count) {
  if (!slots) return;
  for (int i = 0; i < count; ++i) Free(&slots[i]);
}
