// Drawing primitives of the picture generator.
#include "picture_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictures {

namespace {

double Length(Vec v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
double Dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y;
}
Vec Minus(Vec a, Vec b) {
  return Vec{a.x - b.x, a.y - b.y};
}

}  // namespace

// Symmetry folds the point into one quadrant, and the box is shrunk by the radius, which is taken
// off again at the end to round the corners. For a box of 20 x 10 at the origin with radius 2, the
// point (22, 5) gives qx = 4 and qy = -3, hence 4 - 2 = 2 outside; the centre gives -3 - 2 = -5.
double RoundedBox(Vec p, double left, double top, double right, double bottom, double radius) {
  const double cx = (left + right) / 2;
  const double cy = (top + bottom) / 2;
  const double qx = std::abs(p.x - cx) - ((right - left) / 2 - radius);
  const double qy = std::abs(p.y - cy) - ((bottom - top) / 2 - radius);
  const double outside = Length(Vec{std::max(qx, 0.0), std::max(qy, 0.0)});
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double Segment(Vec p, Vec a, Vec b, double halfWidth) {
  const Vec pa = Minus(p, a);
  const Vec ba = Minus(b, a);
  const double len = Dot(ba, ba);
  // h is the nearest position along the segment, and clamping it to 0..1 gives round ends. A
  // segment of zero length takes h = 0 and becomes a dot, as the select-all glyph uses for its
  // last corner.
  const double h = len > 0 ? std::clamp(Dot(pa, ba) / len, 0.0, 1.0) : 0.0;
  return Length(Vec{pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
}

// Finds the nearest edge by squared distance, taking one root at the end, and flips the sign at
// each edge crossed by a horizontal ray from p. The points may run either way round, but
// neighbours must differ because the squared edge length is a divisor.
double Polygon(Vec p, const Vec* v, int n) {
  double d = Dot(Minus(p, v[0]), Minus(p, v[0]));
  double sign = 1.0;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vec e = Minus(v[j], v[i]);
    const Vec w = Minus(p, v[i]);
    const double h = std::clamp(Dot(w, e) / Dot(e, e), 0.0, 1.0);
    const Vec b{w.x - e.x * h, w.y - e.y * h};
    d = std::min(d, Dot(b, b));
    // One comparison includes equality and the other does not, so a vertex level with p is counted
    // for one edge only and horizontal edges never count.
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
      sign = -sign;
    }
  }
  return sign * std::sqrt(d);
}

double Circle(Vec p, Vec centre, double radius) {
  return Length(Minus(p, centre)) - radius;
}

// Each channel is blended and rounded separately: black and white at 0.5 give 127.5, so 0x808080.
// The clamp on t keeps a channel from spilling into the next.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF;
    const double cb = (b >> shift) & 0xFF;
    out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel the rows have no padding, which is why Get and Set can use width_ as the
  // row length.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(nullptr);
  // On failure pixels_ stays null, so ok() returns false, and the destructor frees whichever
  // object was made.
  if (bitmap_ == nullptr || dc_ == nullptr) {
    return;
  }
  previous_ = SelectObject(dc_, bitmap_);
  pixels_ = static_cast<uint32_t*>(bits);
  SetBkMode(dc_, TRANSPARENT);
}

Canvas::~Canvas() {
  if (dc_ != nullptr) {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) {
    DeleteObject(bitmap_);
  }
}

void Canvas::Fill(int left, int top, int right, int bottom, uint32_t rgb) {
  // Set does no bounds check, so the rectangle is clipped to the canvas here.
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
      Set(x, y, rgb);
    }
  }
}

void Canvas::Draw(const Shape& shape, const Paint& paint, int left, int top, int right,
                  int bottom) {
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
      const Vec p{x + 0.5, y + 0.5};
      // The distance at the pixel's centre becomes coverage over a ramp one pixel wide: -0.5 or
      // less is full, 0 is half and 0.5 or more is none. Shapes must therefore return distances in
      // canvas pixels.
      const double coverage = std::clamp(0.5 - shape(p), 0.0, 1.0);
      if (coverage > 0) {
        Set(x, y, Mix(Get(x, y), paint(p), coverage));
      }
    }
  }
}

void Canvas::Draw(const Shape& shape, uint32_t rgb, int left, int top, int right, int bottom) {
  Draw(
      shape, [rgb](Vec) { return rgb; }, left, top, right, bottom);
}

void Canvas::Text(const char16_t* text, int cellHeight, bool bold, uint32_t rgb, RECT rect) {
  LOGFONTW lf{};
  // A positive height asks for the cell height, including internal leading; a negative one would
  // mean the character height.
  lf.lfHeight = cellHeight;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = FF_SWISS | DEFAULT_PITCH;
  const char16_t face[] = u"Tahoma";
  std::memcpy(lf.lfFaceName, face, sizeof(face));
  HFONT font = CreateFontIndirectW(&lf);
  if (font == nullptr) {
    return;
  }
  HGDIOBJ old = SelectObject(dc_, font);
  // COLORREF keeps red in the low byte, the reverse of the canvas colours, so the channels are
  // taken apart and passed in order.
  SetTextColor(dc_, RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
  DrawTextW(dc_, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc_, old);
  DeleteObject(font);
}

}  // namespace pictures
