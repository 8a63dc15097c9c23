#pragma once

#include "platform/win/win_types.h"

#include <cstddef>

// Global memory blocks in the shape the clipboard and image conversions hand around: a block
// is allocated, locked for its bytes, unlocked and freed by its owner. Any thread; one block is
// used by one thread at a time.

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;

// A block of `bytes` (zeroed with GMEM_ZEROINIT); null when memory runs out. The caller owns it
// and frees it with GlobalFree.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Resizes the block (new bytes zeroed with GMEM_ZEROINIT); the same handle, or null (the block
// unchanged) when it is locked or memory runs out.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
// The block's bytes, valid until the matching GlobalUnlock; null for a null handle.
void* GlobalLock(HGLOBAL block);
// TRUE while the block is still locked after this call.
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Frees the block (null does nothing); returns null.
HGLOBAL GlobalFree(HGLOBAL block);
