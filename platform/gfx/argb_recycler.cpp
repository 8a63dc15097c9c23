/*
 * Hands out zeroed ARGB surfaces and reuses their pixel memory to spare repeated large
 * allocations. A surface takes a block of exactly matching size from a shared store or allocates
 * one; when cairo destroys the surface, KeepBlock offers the block back to the store. A mutex
 * guards the store, so taking and returning may happen on different threads.
 */
#include "platform/gfx/argb_recycler.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace gfx {
namespace {

// Two blocks cover a frame being built while the previous one is still alive.
constexpr size_t kKeptBlocks = 2;
// Anything bigger goes straight back: holding it would cost more than faulting it in.
constexpr size_t kLargestKept = 16u * 1024 * 1024;

struct Block {
  size_t bytes;
  void* data;
};

struct Store {
  std::mutex lock;
  std::vector<Block> kept;
};

// Never destroyed: surfaces may still die after static destructors have run.
Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

void* TakeBlock(size_t bytes) {
  Store& store = TheStore();
  {
    std::lock_guard<std::mutex> hold(store.lock);
    for (auto it = store.kept.begin(); it != store.kept.end(); ++it) {
      if (it->bytes != bytes) continue;
      void* data = it->data;
      store.kept.erase(it);
      // A reused block still holds old pixels, while calloc gives zeros; clearing makes both come
      // back transparent.
      std::memset(data, 0, bytes);
      return data;
    }
  }
  return std::calloc(bytes, 1);
}

void KeepBlock(void* closure) {
  Block* block = static_cast<Block*>(closure);
  Store& store = TheStore();
  {
    std::lock_guard<std::mutex> hold(store.lock);
    // A 2048 x 2048 surface is exactly 16 MiB and still qualifies. Blocks are added at the back,
    // so the front one is the oldest and makes way first.
    if (block->bytes <= kLargestKept) {
      if (store.kept.size() == kKeptBlocks) {
        std::free(store.kept.front().data);
        store.kept.erase(store.kept.begin());
      }
      store.kept.push_back(*block);
      block->data = nullptr;
    }
  }
  // data is null once the store has taken the block, so this frees only what was not kept.
  std::free(block->data);
  delete block;
}

const cairo_user_data_key_t kBlockKey{};

}  // namespace

CairoSurfacePtr CreateRecycledArgbSurface(int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0 || height <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  void* data = TakeBlock(bytes);
  if (data == nullptr) return nullptr;
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, width, height, stride));
  auto* block = new Block{bytes, data};
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &kBlockKey, block, KeepBlock) !=
          CAIRO_STATUS_SUCCESS) {
    // KeepBlock was not attached, so ownership is still here. The surface goes first because it
    // points into data.
    surface.reset();
    std::free(data);
    delete block;
    return nullptr;
  }
  return surface;
}

}  // namespace gfx
