#pragma once
// A 32-bit drawing surface for the picture generator: anti-aliased shapes from signed
// distance functions, and text through the device context.
#include <cstdint>
#include <functional>

#include "platform/gdi/gdi.h"

namespace pictures {

struct Vec {
  double x;
  double y;
};

// Signed distance in pixels from a point to a shape's edge (negative inside).
using Shape = std::function<double(Vec)>;
// Colour (0x00RRGGBB) of the shape at a point.
using Paint = std::function<uint32_t(Vec)>;

double RoundedBox(Vec p, double left, double top, double right, double bottom, double radius);
double Segment(Vec p, Vec a, Vec b, double halfWidth);
double Polygon(Vec p, const Vec* points, int count);  // filled, any simple polygon
double Circle(Vec p, Vec centre, double radius);
inline double Outline(double distance, double halfWidth) {
  return (distance < 0 ? -distance : distance) - halfWidth;
}

uint32_t Mix(uint32_t a, uint32_t b, double t);  // a at 0, b at 1

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }

  uint32_t Get(int x, int y) const { return pixels_[y * width_ + x] & 0xFFFFFF; }
  void Set(int x, int y, uint32_t rgb) { pixels_[y * width_ + x] = 0xFF000000u | rgb; }
  void Fill(int left, int top, int right, int bottom, uint32_t rgb);
  // Blends the shape within the bounds (pixels) over what is there.
  void Draw(const Shape& shape, const Paint& paint, int left, int top, int right, int bottom);
  void Draw(const Shape& shape, uint32_t rgb, int left, int top, int right, int bottom);
  // One line of text centred in the rectangle, in Tahoma of the given cell height.
  void Text(const char16_t* text, int cellHeight, bool bold, uint32_t rgb, RECT rect);

 private:
  int width_;
  int height_;
  uint32_t* pixels_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace pictures
