/*
 * Checks that large ARGB surfaces can be made again after others of the same size were drawn on
 * and destroyed, without showing old pixels or sharing memory. Two surfaces are filled and freed,
 * on this thread or another, then three are created and examined while they live together.
 */
#include "platform/gfx/argb_recycler.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <thread>

#include "platform/gfx/cairo_handles.h"

namespace {

bool AllClear(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Counts whole strides, so padding at the end of a row has to be clear as well.
  const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(s)) *
                       static_cast<size_t>(cairo_image_surface_get_height(s));
  for (size_t i = 0; i < bytes; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

void Fill(cairo_surface_t* s) {
  cairo_t* cr = cairo_create(s);
  // No channel is zero in this colour, so leftovers would show in any byte of a pixel.
  cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
}

// A large surface made after another of its size was drawn on and destroyed (on this thread or
// another) starts transparent and has its own memory while the others live.
TEST(ArgbRecycler, ASurfaceOfAKeptBlockStartsClearAndSharesNothing) {
  constexpr int kW = 298, kH = 423;
  // 298 * 423 * 4 is 504216 bytes. Below the threshold the test would not reach the blocks that
  // are kept for reuse.
  static_assert(kW * kH * 4 >= gfx::kRecycledSurfaceBytes);
  for (bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "freed on another thread" : "freed here");
    gfx::CairoSurfacePtr first = gfx::CreateArgbSurface(kW, kH);
    gfx::CairoSurfacePtr second = gfx::CreateArgbSurface(kW, kH);
    ASSERT_TRUE(first && second);
    Fill(first.get());
    Fill(second.get());
    if (elsewhere) {
      // The join makes sure both surfaces are gone before new ones are requested.
      std::thread([&] {
        first.reset();
        second.reset();
      }).join();
    } else {
      first.reset();
      second.reset();
    }
    gfx::CairoSurfacePtr a = gfx::CreateArgbSurface(kW, kH);
    gfx::CairoSurfacePtr b = gfx::CreateArgbSurface(kW, kH);
    // A third surface after two were freed, so kept blocks from those two cannot serve all three
    // requests.
    gfx::CairoSurfacePtr c = gfx::CreateArgbSurface(kW, kH);
    ASSERT_TRUE(a && b && c);
    for (cairo_surface_t* s : {a.get(), b.get(), c.get()}) {
      EXPECT_EQ(cairo_image_surface_get_width(s), kW);
      EXPECT_EQ(cairo_image_surface_get_height(s), kH);
      EXPECT_TRUE(AllClear(s));
    }
    EXPECT_NE(cairo_image_surface_get_data(a.get()), cairo_image_surface_get_data(b.get()));
    EXPECT_NE(cairo_image_surface_get_data(b.get()), cairo_image_surface_get_data(c.get()));
    EXPECT_NE(cairo_image_surface_get_data(a.get()), cairo_image_surface_get_data(c.get()));
  }
}

}  // namespace
