#pragma once

#include "platform/gfx/image_handles.h"

// Large ARGB surfaces whose pixel memory is kept for the next surface of the same size. A window
// that builds its frame afresh for every paint frees and takes half a megabyte each time; the C
// heap may hand such a block back to the system and fault it in again on the next frame, which
// doubles what a paint costs depending on what else lies at the top of the heap. Any thread.
namespace gfx {

// Surfaces from this many bytes of pixels on come from the kept blocks.
inline constexpr size_t kRecycledSurfaceBytes = 256 * 1024;

// A new 32-bit premultiplied ARGB surface cleared to transparent, with a kept block of its size
// when there is one; its block is kept again when the surface is destroyed. Null when the
// surface cannot be made.
CairoSurfacePtr CreateRecycledArgbSurface(int width, int height);

}  // namespace gfx
