/*
 * Looks up cached texture records by position or exact size, returning copies that add no
 * reference to the texture.
 */
#include "uilib/render/info_texture.h"

StD3D9TextureInfo FirstD3D9Texture(const std::vector<StD3D9TextureInfo>& list) {
  return list.empty() ? StD3D9TextureInfo() : list.front();
}

StD3D9TextureInfo FindD3D9Texture(const std::vector<StD3D9TextureInfo>& list, int width,
                                  int height) {
  // With duplicates of one size, the earliest made wins.
  for (const StD3D9TextureInfo& info : list)
    if (info.width == width && info.height == height) return info;
  return StD3D9TextureInfo();
}

StD2DBitmapInfo FirstD2DBitmap(const std::vector<StD2DBitmapInfo>& list) {
  return list.empty() ? StD2DBitmapInfo() : list.front();
}
