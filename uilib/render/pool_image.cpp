/*
 * Keeps still images in a table by key, counts their users and hands them out locked, and also
 * holds the library that resource images come from. AddRef and Release change the count under the
 * pool lock, and the last Release removes and destroys the image. Find returns a CxImgResul that
 * keeps the image's own lock after the pool lock is gone. The device functions go through the
 * whole table so that images let go of a device's textures or a target's bitmaps.
 */
#include "uilib/render/pool_image.h"

#include "platform/shell/resource_library.h"
#include "uilib/base/text_convert.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/img_data.h"

namespace {

// The library resource images come from now, and every library loaded so far by path. Set on
// the UI thread only.
ResourceLibrary* g_resourceModule = nullptr;
// Owns the libraries; g_resourceModule only points at one of them.
std::map<std::wstring, ResourceLibrary*> g_loadedLibraries;

}  // namespace

// Takes the guard out of its unique_ptr, so from here on only the release callback can free it.
CxImgResul::CxImgResul(CxImgData* image, std::unique_ptr<CxAutoLock> lock, ReleaseCallback release)
    : image_(image), held_(lock.release()), release_(release) {}

CxImgResul::CxImgResul(CxImgResul&& other) noexcept
    : image_(other.image_), held_(other.held_), release_(other.release_) {
  other.image_ = nullptr;
  other.held_ = nullptr;
}

CxImgResul& CxImgResul::operator=(CxImgResul&& other) noexcept {
  if (this != &other) {
    ReleaseHeld();
    image_ = other.image_;
    held_ = other.held_;
    release_ = other.release_;
    other.image_ = nullptr;
    other.held_ = nullptr;
  }
  return *this;
}

CxImgResul::~CxImgResul() { ReleaseHeld(); }

// A moved-from holder still has its callback but a null guard, so the callback must accept null,
// as ReleaseImageLock does.
void CxImgResul::ReleaseHeld() {
  if (release_) release_(held_);
  held_ = nullptr;
}

void ReleaseImageLock(CxAutoLock* lock) { delete lock; }

PoolImage::PoolImage() : lock_(false) {}

PoolImage::~PoolImage() = default;

PoolImage* PoolImage::Instance() {
  // Built once and not deleted here, so the release hook still finds a pool late in shutdown.
  static PoolImage* pool = [] {
    PoolImage* shared = FindShared();
    // A device that goes must take its textures out of the images that outlive it.
    CxD3D9Device::SetTextureReleaseHook(&ReleaseImageD3D9Device);
    return shared ? shared : new PoolImage();
  }();
  return pool;
}

PoolImage* PoolImage::FindShared() { return nullptr; }

bool PoolImage::AddRef(const std::wstring& key, CxImgData* image) {
  if (key.empty() || !image) return false;
  CxAutoLock guard(&lock_);
  // For a known key emplace keeps the stored image and the one passed in is ignored, without
  // gaining a reference; the false result tells the caller so.
  auto [it, inserted] = images_.emplace(key, image);
  it->second->AddRef();
  return inserted;
}

bool PoolImage::Release(const std::wstring& key) {
  CxAutoLock guard(&lock_);
  auto it = images_.find(key);
  if (it == images_.end() || !it->second) return false;
  CxImgData* image = it->second;
  if (image->Release() > 0) return false;
  // The entry goes before the image is destroyed, and both happen under the pool lock, so no
  // lookup can meet a dead pointer.
  images_.erase(it);
  image->Destroy();
  return true;
}

// Locks the image while the pool is still locked. A thread holding a result should let it go
// before calling the pool again, or the two locks are taken in the opposite order and can
// deadlock. The lookup itself adds no reference.
CxImgResul PoolImage::Find(const std::wstring& key) {
  CxAutoLock guard(&lock_);
  auto it = images_.find(key);
  if (it == images_.end() || !it->second) return CxImgResul();
  return CxImgResul(it->second, std::make_unique<CxAutoLock>(&it->second->GetLock()),
                    &ReleaseImageLock);
}

void PoolImage::ReleaseD3D9Textures(IDirect3DDevice9* device) {
  CxAutoLock guard(&lock_);
  for (auto& [key, image] : images_)
    if (image) image->DropD3D9Device(device);
}

void PoolImage::ReleaseD2DBitmaps(ID2D1RenderTarget* target) {
  CxAutoLock guard(&lock_);
  for (auto& [key, image] : images_)
    if (image) image->DropD2DTarget(target);
}

void ReleaseImageD3D9Device(IDirect3DDevice9* device) {
  PoolImage::Instance()->ReleaseD3D9Textures(device);
}

void ReleaseImageD2DTarget(ID2D1RenderTarget* target) {
  PoolImage::Instance()->ReleaseD2DBitmaps(target);
}

size_t PoolImage::Count() {
  CxAutoLock guard(&lock_);
  return images_.size();
}

void PoolImage::SetResourceLibrary(const std::wstring& folder, const std::string& name) {
  library_folder_ = folder;
  library_name_ = name;
}

ResourceLibrary* PoolImage::GetResourceModule() {
  if (g_resourceModule) return g_resourceModule;
  if (library_name_.empty()) return nullptr;
  // Joined without a separator, so the folder must end with one.
  const std::wstring path = library_folder_ + Utf8ToWide(library_name_);
  auto known = g_loadedLibraries.find(path);
  if (known != g_loadedLibraries.end()) return g_resourceModule = known->second;
  ResourceLibrary* library = LoadResourceLibrary(path);
  if (library) g_loadedLibraries[path] = library;
  return g_resourceModule = library;
}

ResourceLibrary* PoolImage::LoadedResourceModule() { return g_resourceModule; }

void FreeImageResourceModules() {
  // Library pointers handed out earlier are invalid after this call.
  g_resourceModule = nullptr;
  for (auto& [path, library] : g_loadedLibraries) FreeResourceLibrary(library);
  g_loadedLibraries.clear();
}
