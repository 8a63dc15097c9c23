/*
 * Implements lockable memory blocks on a vector, with a lock count that refuses a resize while a
 * handed-out address may be in use. The handle points to the block object, so a resize can move
 * the bytes and keep the handle. The allocation flags are ignored.
 */
#include "platform/gfx/global_memory.h"

#include <new>
#include <vector>

struct GlobalBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto* block = new (std::nothrow) GlobalBlock;
  if (!block) return nullptr;
  try {
    // Always zeroed: handing out stale heap bytes has no use.
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    delete block;
    return nullptr;
  }
  return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT) {
  if (!block || block->locks > 0) return nullptr;
  try {
    block->bytes.resize(bytes, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return block;
}

void* GlobalLock(HGLOBAL block) {
  if (!block) return nullptr;
  ++block->locks;
  // A zero-sized block still has an address to hand out.
  return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (!block || block->locks == 0) return FALSE;
  // After two locks the first unlock gives TRUE and the second FALSE, so FALSE on its own does not
  // mean failure.
  return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) { return block ? block->bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}
