#pragma once

#include "uilib/base/lock.h"

#include <map>
#include <memory>
#include <string>

class CxImgData;
struct ResourceLibrary;
class IDirect3DDevice9;
class ID2D1RenderTarget;

// A pool lookup result: the found image with its lock held until the holder goes. Move-only.
class CxImgResul {
 public:
  using ReleaseCallback = void (*)(CxAutoLock*);

  CxImgResul() = default;
  CxImgResul(CxImgData* image, std::unique_ptr<CxAutoLock> lock, ReleaseCallback release);
  CxImgResul(CxImgResul&& other) noexcept;
  CxImgResul& operator=(CxImgResul&& other) noexcept;
  CxImgResul(const CxImgResul&) = delete;
  CxImgResul& operator=(const CxImgResul&) = delete;
  ~CxImgResul();

  CxImgData* image() const { return image_; }

 private:
  void ReleaseHeld();

  CxImgData* image_ = nullptr;
  CxAutoLock* held_ = nullptr;
  ReleaseCallback release_ = nullptr;
};

// The pool's release callback: unlocks the image by deleting the guard; nothing for null.
void ReleaseImageLock(CxAutoLock* lock);

// The process-wide table of shared still images by key. Any thread; every map operation holds
// the pool lock, which is always taken before an image's own lock.
class PoolImage {
 public:
  PoolImage();
  virtual ~PoolImage();
  PoolImage(const PoolImage&) = delete;
  PoolImage& operator=(const PoolImage&) = delete;

  // The process-wide pool, made on first use (first use is on the UI thread at start-up).
  static PoolImage* Instance();

  // A new key is stored with `image`, which gets one reference (true); a known key's stored
  // image gets one more reference (false). Nothing for an empty key or a null image.
  bool AddRef(const std::wstring& key, CxImgData* image);
  // The key's image loses a reference; at 0 the entry goes and the image's deleter runs
  // (true). Nothing for an unknown key.
  bool Release(const std::wstring& key);
  // The key's image handed over locked, or an empty holder for an unknown key.
  CxImgResul Find(const std::wstring& key);

  // Under the pool lock every pooled image drops the textures made for that device, or the
  // bitmaps made for that render target. Any thread that owns the device or target.
  void ReleaseD3D9Textures(IDirect3DDevice9* device);
  void ReleaseD2DBitmaps(ID2D1RenderTarget* target);

  // Names the resource library that resource images are taken from in place of the caller's
  // module: name (UTF-8) in folder. Empty by default, and then no library loads. Takes effect
  // at the next load of a library (after FreeImageResourceModules when one is loaded).
  void SetResourceLibrary(const std::wstring& folder, const std::string& name);
  // The resource library, loaded on first need (a path loaded before is taken again); null when
  // none can be loaded, and then every call tries again. UI thread.
  ResourceLibrary* GetResourceModule();
  // The library loaded now, without trying to load one.
  static ResourceLibrary* LoadedResourceModule();

  // Number of pooled images (diagnostics and tests).
  size_t Count();

  // A pool published by another module of the process. Always null: the published form is a
  // pointer read out of a named shared-memory object, which another process of the same user
  // could create and fill, so it is never opened and every module keeps its own pool.
  static PoolImage* FindShared();

 private:
  CxLock lock_;
  std::map<std::wstring, CxImgData*> images_;
  std::string library_name_;
  std::wstring library_folder_;
};

// The two releases above on the process-wide pool. The pool registers the first with every
// Direct3D 9 device holder, which calls it before its device goes.
void ReleaseImageD3D9Device(IDirect3DDevice9* device);
void ReleaseImageD2DTarget(ID2D1RenderTarget* target);

// Forgets the loaded resource library and frees every library the pool loaded. UI thread.
void FreeImageResourceModules();
