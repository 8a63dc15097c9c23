/*
 * Times two image paths with Google Benchmark: decoding a PNG, and drawing an image through a
 * colour matrix. Both start from the same generated gradient. That image, the PNG bytes, the cairo
 * target and the matrix are made before the timed loops, so only the decode or the draw is
 * measured.
 */
#include "platform/gfx/image_codec.h"
#include "platform/gfx/image_draw.h"
#include "platform/gfx/image_handles.h"

#include <benchmark/benchmark.h>

namespace {

gfx::ImagePixels Gradient(int width, int height) {
  gfx::ImagePixels image;
  image.Allocate(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The first component runs from 128 to 255 and repeats every 128 columns, so at width 256 it
      // covers its range twice.
      image.Row(y)[x] = gfx::Premultiply({static_cast<uint8_t>(128 + x % 128),
                                          static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90});
    }
  }
  return image;
}

void BM_DecodePng(benchmark::State& state) {
  const auto png = *gfx::EncodeImage(Gradient(256, 256), gfx::ImageFormat::kPng, 100);
  for (auto _ : state) benchmark::DoNotOptimize(gfx::DecodeImage(png));
}
BENCHMARK(BM_DecodePng);

// Stretching a 256 x 256 image to the benchmark's side with a grey matrix, as a disabled
// button image is drawn.
void BM_DrawGreyStretched(benchmark::State& state) {
  const gfx::ImagePixels image = Gradient(256, 256);
  const int side = static_cast<int>(state.range(0));
  gfx::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
  gfx::CairoPtr cr(cairo_create(surface.get()));
  gfx::ColorMatrix grey = gfx::ColorMatrix::Identity();
  for (int row = 0; row < 3; ++row) {
    // The weight depends on the row alone, so the first three columns are equal and each sums to
    // 1.
    for (int col = 0; col < 3; ++col) grey.m[row][col] = row == 0 ? 0.3f : row == 1 ? 0.59f : 0.11f;
  }
  for (auto _ : state) {
    gfx::DrawImagePixels(cr.get(), image, {0, 0, double(side), double(side)}, nullptr, 0, &grey);
  }
}
BENCHMARK(BM_DrawGreyStretched)->Arg(64)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
