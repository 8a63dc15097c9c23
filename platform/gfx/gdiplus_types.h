/*
 * Holds the small value types and the enumerations that the GDI+-shaped interface passes around.
 * Color packs four channels into one integer, while the points, sizes and rectangles are plain
 * fields that start at zero and are not normalised or checked. Some enumerations are single
 * choices and others are bit sets meant to be combined, so their numeric values matter and must
 * not be renumbered.
 */
#pragma once

#include <cstdint>

// GDI+-shaped value types and enumerations (the values are GDI+'s own).
namespace Gdiplus {

using REAL = float;
using ARGB = uint32_t;

// Success is 0, so a status used as a condition is true on failure. The values jump from 8 to 14,
// which is why each is written out.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  FontFamilyNotFound = 14,
};

// The channels sit in one value as 0xAARRGGBB, and a default Color is opaque black, not
// transparent.
class Color {
 public:
  Color() : argb_(0xFF000000u) {}
  Color(uint8_t r, uint8_t g, uint8_t b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(uint8_t a, uint8_t r, uint8_t g, uint8_t b) : argb_(MakeARGB(a, r, g, b)) {}
  // Being explicit, this keeps a plain integer from turning into a colour unnoticed.
  explicit Color(ARGB argb) : argb_(argb) {}

  uint8_t GetA() const { return static_cast<uint8_t>(argb_ >> 24); }
  // The cast keeps the low byte after the shift: 0x80FF4020 shifted by 16 is 0x80FF, which leaves
  // red 0xFF.
  uint8_t GetR() const { return static_cast<uint8_t>(argb_ >> 16); }
  uint8_t GetG() const { return static_cast<uint8_t>(argb_ >> 8); }
  uint8_t GetB() const { return static_cast<uint8_t>(argb_); }
  uint8_t GetAlpha() const { return GetA(); }
  uint8_t GetRed() const { return GetR(); }
  uint8_t GetGreen() const { return GetG(); }
  uint8_t GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  bool operator==(const Color& o) const { return argb_ == o.argb_; }

  static constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    // Each channel is widened before its shift: a uint8_t would promote to int, where 255 << 24
    // does not fit. Channels 255, 16, 32, 48 give 0xFF102030.
    return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) |
           (static_cast<ARGB>(g) << 8) | b;
  }

 private:
  ARGB argb_;
};

struct Point {
  int X = 0, Y = 0;
  Point() = default;
  Point(int x, int y) : X(x), Y(y) {}
};

struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
};

struct SizeF {
  REAL Width = 0, Height = 0;
  SizeF() = default;
  SizeF(REAL w, REAL h) : Width(w), Height(h) {}
};

// A position and a size, not two corners: X 10 with Width 5 has its right edge at 15, one past the
// last column covered.
struct Rect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(int x, int y, int w, int h) : X(x), Y(y), Width(w), Height(h) {}
  int GetLeft() const { return X; }
  int GetTop() const { return Y; }
  int GetRight() const { return X + Width; }
  int GetBottom() const { return Y + Height; }
};

// Float coordinates hold whole numbers exactly only up to 16777216; beyond that, neighbouring
// pixels can share one value.
struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  REAL GetLeft() const { return X; }
  REAL GetTop() const { return Y; }
  REAL GetRight() const { return X + Width; }
  REAL GetBottom() const { return Y + Height; }
};

enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};

enum CompositingQuality {
  CompositingQualityDefault = 0,
  CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2,
  CompositingQualityGammaCorrected = 3,
  CompositingQualityAssumeLinear = 4,
};

// SourceOver blends by alpha; SourceCopy overwrites the destination, its alpha included.
enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };

enum PixelOffsetMode {
  PixelOffsetModeDefault = 0,
  PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2,
  PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4,
};

enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};

enum InterpolationMode {
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};

// The order of the operands matters for the last two: Exclude keeps the existing area minus the
// new one, Complement the new area minus the existing one.
enum CombineMode {
  CombineModeReplace = 0,
  CombineModeIntersect = 1,
  CombineModeUnion = 2,
  CombineModeXor = 3,
  CombineModeExclude = 4,
  CombineModeComplement = 5,
};

// Alternate is the even-odd rule, Winding the nonzero rule; they differ where a path overlaps
// itself.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

// Serves both axes: near is the left or top edge and far the right or bottom one for left-to-right
// text.
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

// Separate bits, combined with | and tested with &. NoWrap with NoClip is 0x5000, which matches no
// single enumerator.
enum StringFormatFlags {
  StringFormatFlagsDirectionRightToLeft = 0x0001,
  StringFormatFlagsNoFitBlackBox = 0x0004,
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000,
  StringFormatFlagsMeasureTrailingSpaces = 0x0800,
};

// Single choices, not bits, so they are compared with == and never masked.
enum StringTrimming {
  StringTrimmingNone = 0,
  StringTrimmingCharacter = 1,
  StringTrimmingWord = 2,
  StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4,
  StringTrimmingEllipsisPath = 5,
};

enum LinearGradientMode {
  LinearGradientModeHorizontal = 0,
  LinearGradientModeVertical = 1,
  LinearGradientModeForwardDiagonal = 2,
  LinearGradientModeBackwardDiagonal = 3,
};

// Bits again: BoldItalic is Bold | Italic, and bold underlined text is 5. Test one style with &,
// as equality fails once a second is set.
enum FontStyle {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

enum Unit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6,
};

// Any int converts: a value outside 0..7 from a caller is refused, not undefined.
enum RotateFlipType : int {
  // The low two bits count clockwise quarter turns and 4 adds a horizontal mirror after them.
  // Rotate180FlipX is 2 + 4 = 6 and amounts to a vertical mirror.
  RotateNoneFlipNone = 0,
  Rotate90FlipNone = 1,
  Rotate180FlipNone = 2,
  Rotate270FlipNone = 3,
  RotateNoneFlipX = 4,
  Rotate90FlipX = 5,
  Rotate180FlipX = 6,
  Rotate270FlipX = 7,
};

// Prepend applies the new transform before the existing one, Append after it.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

using PixelFormat = int;
// The three formats differ in the fourth byte: RGB ignores it, ARGB holds straight alpha, and
// PARGB has its colours already multiplied by alpha.
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Bits that combine: reading and writing is 3, and UserInputBuf says the caller supplies the pixel
// buffer.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

}  // namespace Gdiplus
