#include "tools/artwork/art_animated.h"

#include "tools/artwork/art_canvas.h"
#include "tools/artwork/art_palette.h"
#include "tools/artwork/art_shapes.h"
#include "tools/artwork/gif_writer.h"
#include "tools/artwork/ico_writer.h"

#include <cmath>

namespace artwork {
namespace {

constexpr double kRingRadius = 14;
constexpr double kDotRadius = 2.8;

// Dot centres sit on pixel centres, so each dot's middle pixel shows its colour exactly.
void DotCentre(int dot, double& x, double& y) {
  const double angle = -M_PI / 2 + dot * 2 * M_PI / kSpinnerDots;
  x = std::floor(kSpinnerSide / 2.0 + kRingRadius * std::cos(angle)) + 0.5;
  y = std::floor(kSpinnerSide / 2.0 + kRingRadius * std::sin(angle)) + 0.5;
}

uint32_t Mix(uint32_t from, uint32_t to, double t) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
  }
  return out;
}

// White at the head, then sky blue, then blue sinking into the navy.
uint32_t TailColour(int behind) {
  if (behind == 0) return palette::kWhite;
  if (behind < 3) return Mix(palette::kSky, palette::kBlue, (behind - 1) / 2.0);
  return Mix(palette::kBlue, palette::kNavy, std::min(0.75, (behind - 2) / 8.0));
}

GifFrame SpinnerFrame(int head) {
  ArtCanvas canvas(kSpinnerSide, kSpinnerSide);
  for (int dot = 0; dot < kSpinnerDots; ++dot) {
    const int behind = (head - dot + kSpinnerDots) % kSpinnerDots;
    double x = 0;
    double y = 0;
    DotCentre(dot, x, y);
    cairo_arc(canvas.cr(), x, y, kDotRadius, 0, 2 * M_PI);
    // GIF has no partial transparency: the tail fades by mixing into the navy, not by alpha.
    SetColor(canvas.cr(), TailColour(behind));
    cairo_fill(canvas.cr());
  }
  return {canvas.StraightPixels()};
}

}  // namespace

bool WriteSpinner(const std::filesystem::path& file) {
  std::vector<GifFrame> frames;
  for (int head = 0; head < kSpinnerDots; ++head) frames.push_back(SpinnerFrame(head));
  return WriteAnimatedGif(file, kSpinnerSide, kSpinnerSide, frames, kSpinnerDelayCentiseconds,
                          palette::kNavy);
}

bool WriteProgramIcon(const std::filesystem::path& file) {
  std::vector<IconImage> images;
  for (int side : {16, 24, 32, 48, 256}) {
    ArtCanvas canvas(side, side);
    ProductMark(canvas.cr(), 0, 0, side);
    images.push_back({side, canvas.PngBytes()});
  }
  return WriteIcon(file, images);
}

}  // namespace artwork
