// Pixel transfers, fills and lines: done on the pixels directly, so results are exact.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace {

using gdi::Bitmap;

// A source for a transfer: the device context's surface, or a grabbed copy of the screen
// area, with the offset that maps device coordinates onto it.
struct Source {
  Bitmap* bitmap = nullptr;
  // Owns the screen copy that bitmap then points to, so the Source must outlive every use of
  // bitmap.
  std::unique_ptr<Bitmap> grabbed;
  // Stays 0 for a surface. For a grab at x = 300 it is 300, so source column 300 becomes column 0
  // of the copy.
  int originX = 0;
  int originY = 0;
};

bool OpenSource(HDC src, int x, int y, int width, int height, Source& out) {
  if (gdi::IsScreen(src)) {
    out.grabbed = gdi::GrabScreen(x, y, width, height);
    out.bitmap = out.grabbed.get();
    out.originX = x;
    out.originY = y;
    return out.bitmap != nullptr;
  }
  out.bitmap = gdi::SurfaceOf(src);
  return out.bitmap != nullptr;
}

// Clips a run of `length` pixels from `start` on one axis to 0 .. size; the run's start on
// another surface (`other`, may be null) moves with it.
void ClipAxis(int size, int& start, int& length, int* other) {
  // At size 100, a start of -5 with length 20 becomes start 0 and length 15, and other moves from
  // 10 to 15, so the same pixels still pair up.
  if (start < 0) {
    if (other != nullptr) {
      *other -= start;
    }
    length += start;
    start = 0;
  }
  // A start beyond size makes the length negative, which the callers test for afterwards.
  if (length > size - start) {
    length = size - start;
  }
}

// Clips a transfer of width x height from (sx, sy) to (dx, dy) to both surfaces.
bool ClipTransfer(const Bitmap& dest, const Bitmap& src, int& dx, int& dy, int& sx, int& sy,
                  int& width, int& height) {
  // Each axis is cut by the source first and the destination second. The second cut can only move
  // the source start forward and shorten the run by as much, so the run stays inside the source.
  ClipAxis(src.width, sx, width, &dx);
  ClipAxis(dest.width, dx, width, &sx);
  ClipAxis(src.height, sy, height, &dy);
  ClipAxis(dest.height, dy, height, &sy);
  return width > 0 && height > 0;
}

bool ClipRect(const Bitmap& surface, int& x, int& y, int& width, int& height) {
  ClipAxis(surface.width, x, width, nullptr);
  ClipAxis(surface.height, y, height, nullptr);
  return width > 0 && height > 0;
}

// Copies an area that must already be clipped to both surfaces. Rows of matching format are moved
// whole, 24 and 8 bits are widened directly to 32, and the remaining pairs go through Get and Set
// pixel by pixel.
void CopyPixels(Bitmap& dest, int dx, int dy, const Bitmap& src, int sx, int sy, int width,
                int height) {
  const bool same = &dest == &src;
  // Rows run bottom to top when the block moves down inside one surface.
  const bool reverse = same && dy > sy;
  // Indexes can be copied raw only when both colour tables are equal; otherwise each colour has to
  // be looked up again.
  const bool samePalette = dest.bitsPixel == 8 && src.bitsPixel == 8 && dest.colours == src.colours;
  for (int i = 0; i < height; ++i) {
    // Moving rows 3-6 to 5-8 must start with row 6: from the top, row 3 would overwrite row 5
    // before it is read. Sideways overlap is left to memmove.
    const int row = reverse ? height - 1 - i : i;
    if (dest.bitsPixel == 32 && src.bitsPixel == 32) {
      std::memmove(dest.Row(dy + row) + 4 * dx, src.Row(sy + row) + 4 * sx, size_t(width) * 4);
      continue;
    }
    if (dest.bitsPixel == 24 && src.bitsPixel == 24) {
      std::memmove(dest.Row(dy + row) + 3 * dx, src.Row(sy + row) + 3 * sx, size_t(width) * 3);
      continue;
    }
    if (samePalette) {
      std::memmove(dest.Row(dy + row) + dx, src.Row(sy + row) + sx, size_t(width));
      continue;
    }
    if (dest.bitsPixel == 32 && src.bitsPixel == 24 && !same) {
      // 24-bit pictures onto a 32-bit surface.
      const uchar* from = src.Row(sy + row) + 3 * sx;
      auto* to = reinterpret_cast<uint32_t*>(dest.Row(dy + row)) + dx;
      for (int col = 0; col < width; ++col, from += 3) {
        to[col] = 0xFF000000u | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
      }
      continue;
    }
    if (dest.bitsPixel == 32 && src.bitsPixel == 8 && !same) {
      // Palette pictures (the built-in skins and icon strips) onto a 32-bit surface.
      const uchar* from = src.Row(sy + row) + sx;
      auto* to = reinterpret_cast<uint32_t*>(dest.Row(dy + row)) + dx;
      for (int col = 0; col < width; ++col) {
        to[col] = 0xFF000000u | src.colours[from[col]];
      }
      continue;
    }
    for (int col = 0; col < width; ++col) {
      dest.Set(dx + col, dy + row, src.Get(sx + col, sy + row));
    }
  }
}

// Expects a clipped rectangle, since the 32-bit branch writes through raw pointers without testing
// bounds.
void FillPixels(Bitmap& surface, int x, int y, int width, int height, uint32_t rgb) {
  for (int row = y; row < y + height; ++row) {
    if (surface.bitsPixel == 32) {
      auto* p = reinterpret_cast<uint32_t*>(surface.Row(row)) + x;
      for (int i = 0; i < width; ++i) {
        p[i] = 0xFF000000u | rgb;
      }
      continue;
    }
    for (int col = x; col < x + width; ++col) {
      surface.Set(col, row, rgb);
    }
  }
}

// Flips the 24 colour bits and masks off the rest: 0x00FF00 becomes 0xFF00FF.
void InvertPixels(Bitmap& surface, int x, int y, int width, int height) {
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) {
      surface.Set(col, row, ~surface.Get(col, row) & 0xFFFFFF);
    }
  }
}

// Turns a rectangle in units into the device pixels it covers on `surface`.
void ToDeviceRect(const Bitmap& surface, int& x, int& y, int& width, int& height) {
  if (surface.scale == gdi::kUnitScale) {
    return;
  }
  // Both edges are converted and the size taken from their difference, so rectangles that touch in
  // units also touch in device pixels. Converting the width by itself could leave gaps or overlaps
  // from rounding.
  const int left = gdi::ToDevice(x, surface.scale);
  const int top = gdi::ToDevice(y, surface.scale);
  width = gdi::ToDevice(x + width, surface.scale) - left;
  height = gdi::ToDevice(y + height, surface.scale) - top;
  x = left;
  y = top;
}

// Fills a rectangle given in units.
void FillClipped(Bitmap& surface, int x, int y, int width, int height, uint32_t rgb) {
  // Scaling must precede clipping, as the surface's width and height are in device pixels.
  ToDeviceRect(surface, x, y, width, height);
  if (ClipRect(surface, x, y, width, height)) {
    FillPixels(surface, x, y, width, height, rgb);
  }
}

// Nearest-neighbour mapping of destination column i of width onto a source of srcWidth.
int MapSample(int i, int width, int srcWidth) {
  // Samples at the centre of each destination pixel: for width 2 and srcWidth 6, i = 0 gives 6 / 4
  // = 1 and i = 1 gives 18 / 4 = 4. With equal sizes it returns i itself. The width must not be 0.
  return int((int64_t(2 * i + 1) * srcWidth) / (int64_t(2) * width));
}

// Scaled copy with an optional transparent colour (~0u: none). Each destination pixel
// takes the source pixel under its centre; pixels outside either surface are skipped.
void ScalePixels(Bitmap& dest, int dx, int dy, int width, int height, const Bitmap& src, int sx,
                 int sy, int srcWidth, int srcHeight, uint32_t transparent) {
  for (int row = 0; row < height; ++row) {
    const int ty = dy + row;
    const int fy = sy + MapSample(row, height, srcHeight);
    // Skipping here instead of clipping beforehand keeps the mapping tied to the full rectangle,
    // so a partly visible picture is scaled just like a whole one.
    if (ty < 0 || ty >= dest.height || fy < 0 || fy >= src.height) {
      continue;
    }
    for (int col = 0; col < width; ++col) {
      const int tx = dx + col;
      const int fx = sx + MapSample(col, width, srcWidth);
      if (tx < 0 || tx >= dest.width || fx < 0 || fx >= src.width) {
        continue;
      }
      const uint32_t rgb = src.Get(fx, fy);
      // Keyed pixels are not written at all, so what the destination held there stays.
      if (rgb != transparent) {
        dest.Set(tx, ty, rgb);
      }
    }
  }
}

void Plot(Bitmap& surface, int x, int y, uint32_t rgb) {
  if (surface.scale != gdi::kUnitScale) {
    FillClipped(surface, x, y, 1, 1, rgb);
  } else if (x >= 0 && y >= 0 && x < surface.width && y < surface.height) {
    surface.Set(x, y, rgb);
  }
}

// A line from (x0, y0) towards (x1, y1), the end point itself left out.
void Line(Bitmap& surface, int x0, int y0, int x1, int y1, uint32_t rgb) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  // The error term weighs the two directions. From (0, 0) to (3, 1) it starts at 3 - 1 = 2 and the
  // loop plots (0, 0), (1, 0) and (2, 1), then stops on reaching (3, 1). Equal end points plot
  // nothing.
  int error = dx + dy;
  while (x0 != x1 || y0 != y1) {
    Plot(surface, x0, y0, rgb);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

// A transparent copy between surfaces of different scales: the piece of the source is
// resampled once (and cached) with the key colour as transparency, so the edges of what it
// shows blend smoothly into what lies beneath.
BOOL KeyedTransfer(HDC dest, Bitmap& target, int x, int y, int width, int height, Bitmap& src,
                   int sx, int sy, int srcWidth, int srcHeight, uint32_t key) {
  // Each rectangle is converted with its own surface's scale, so the source piece and its target
  // size are both in device pixels before resampling.
  ToDeviceRect(target, x, y, width, height);
  ToDeviceRect(src, sx, sy, srcWidth, srcHeight);
  const QImage* keyed =
      gdi::KeyedPieceFor(src, QRect(sx, sy, srcWidth, srcHeight), QSize(width, height), key);
  QPainter* painter = gdi::PainterOf(dest);
  if (keyed == nullptr) {
    return TRUE;  // the piece lies outside the source: nothing to draw
  }
  if (painter == nullptr) {
    return FALSE;
  }
  target.Touch();
  painter->drawImage(QPoint(x, y), *keyed);
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Bitmap* surface = gdi::SurfaceOf(hdc);
  if (surface == nullptr) {
    return FALSE;
  }
  // A negative width extends to the left: x = 10 with width -4 becomes x = 6 with width 4. This
  // must come before clipping, which takes a negative size as empty.
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  ToDeviceRect(*surface, x, y, width, height);
  // An area clipped away entirely succeeds before rop is looked at, so an unknown rop fails only
  // when some pixels are covered.
  if (!ClipRect(*surface, x, y, width, height)) {
    return TRUE;
  }
  surface->Touch();
  switch (rop) {
    case DSTINVERT:
      InvertPixels(*surface, x, y, width, height);
      return TRUE;
    case BLACKNESS:
      FillPixels(*surface, x, y, width, height, 0);
      return TRUE;
    case WHITENESS:
      FillPixels(*surface, x, y, width, height, 0xFFFFFF);
      return TRUE;
    case PATCOPY: {
      gdi::Brush* brush = gdi::BrushOf(hdc);
      // A null brush, or none selected, paints nothing yet reports success.
      if (brush != nullptr && !brush->null) {
        FillPixels(*surface, x, y, width, height, gdi::ToRgb(brush->color));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  // Every other operation is handled as a fill that ignores the source; PatBlt refuses those it
  // does not know.
  if (rop != SRCCOPY) {
    return PatBlt(dest, x, y, width, height, rop);
  }
  Bitmap* target = gdi::SurfaceOf(dest);
  Source source;
  if (target == nullptr || width <= 0 || height <= 0 ||
      !OpenSource(src, srcX, srcY, width, height, source)) {
    return FALSE;
  }
  int sx = srcX - source.originX;
  int sy = srcY - source.originY;
  const Bitmap* from = source.bitmap;
  if (target->scale != gdi::kUnitScale || from->scale != gdi::kUnitScale) {
    // Both sides in the target's device pixels; the source resampled once if it differs.
    from = gdi::ResampledFor(*source.bitmap, target->scale);
    if (from == nullptr) {
      return FALSE;
    }
    ToDeviceRect(*target, x, y, width, height);
    // The resampled picture has the target's scale, so the source start is converted with that and
    // not with the source's own. Width and height come from the target rectangle and serve both
    // sides.
    sx = gdi::ToDevice(sx, target->scale);
    sy = gdi::ToDevice(sy, target->scale);
  }
  target->Touch();
  if (ClipTransfer(*target, *from, x, y, sx, sy, width, height)) {
    CopyPixels(*target, x, y, *from, sx, sy, width, height);
  }
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
  // Equal sizes need no sampling and take BitBlt, which also accepts the fill operations; with
  // differing sizes only SRCCOPY is accepted.
  if (width == srcWidth && height == srcHeight) {
    return BitBlt(dest, x, y, width, height, src, srcX, srcY, rop);
  }
  Bitmap* target = gdi::SurfaceOf(dest);
  Source source;
  if (rop != SRCCOPY || target == nullptr || width <= 0 || height <= 0 || srcWidth <= 0 ||
      srcHeight <= 0 || !OpenSource(src, srcX, srcY, srcWidth, srcHeight, source)) {
    return FALSE;
  }
  int sx = srcX - source.originX;
  int sy = srcY - source.originY;
  const Bitmap* from = source.bitmap;
  if (target->scale != gdi::kUnitScale || from->scale != gdi::kUnitScale) {
    from = gdi::ResampledFor(*source.bitmap, target->scale);
    if (from == nullptr) {
      return FALSE;
    }
    ToDeviceRect(*target, x, y, width, height);
    // Converts with the scale of the resampled picture, not the original source, because these are
    // the pixels ScalePixels will read.
    ToDeviceRect(*from, sx, sy, srcWidth, srcHeight);
  }
  target->Touch();
  ScalePixels(*target, x, y, width, height, *from, sx, sy, srcWidth, srcHeight, ~0u);
  return TRUE;
}

BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                      int srcWidth, int srcHeight, COLORREF transparent) {
  Bitmap* target = gdi::SurfaceOf(dest);
  Source source;
  if (target == nullptr || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 ||
      !OpenSource(src, srcX, srcY, srcWidth, srcHeight, source)) {
    return FALSE;
  }
  const uint32_t key = gdi::ToRgb(transparent & 0xFFFFFF);
  int sx = srcX - source.originX;
  int sy = srcY - source.originY;
  // Resampling cannot come first here as in the two copies above: it would mix the key colour into
  // its neighbours and the exact comparison would miss it. KeyedTransfer therefore passes the key
  // on to the resampling.
  if (target->scale != gdi::kUnitScale || source.bitmap->scale != gdi::kUnitScale) {
    return KeyedTransfer(dest, *target, x, y, width, height, *source.bitmap, sx, sy, srcWidth,
                         srcHeight, key);
  }
  target->Touch();
  ScalePixels(*target, x, y, width, height, *source.bitmap, sx, sy, srcWidth, srcHeight, key);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH handle) {
  Bitmap* surface = gdi::SurfaceOf(hdc);
  // The kind is tested before the static_cast below, which would otherwise treat another kind of
  // object as a Brush.
  if (surface == nullptr || rect == nullptr || handle == nullptr ||
      handle->kind != GdiKind::Brush) {
    return 0;
  }
  auto* brush = static_cast<gdi::Brush*>(handle);
  surface->Touch();
  // A null brush draws nothing but still returns 1, as does a rectangle whose right or bottom does
  // not exceed its left or top.
  if (!brush->null) {
    FillClipped(*surface, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                gdi::ToRgb(brush->color));
  }
  return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Bitmap* surface = gdi::SurfaceOf(hdc);
  if (surface == nullptr) {
    return FALSE;
  }
  if (right < left)
    std::swap(left, right);
  if (bottom < top)
    std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) {
    return TRUE;
  }
  surface->Touch();
  gdi::Brush* brush = gdi::BrushOf(hdc);
  gdi::Pen* pen = gdi::PenOf(hdc);
  const bool outlined = pen != nullptr && !pen->null;
  // With an outline the fill shrinks by one unit on each side: for 0 to 10 it covers 1 to 8 and
  // the lines lie at 0 and 9. The right and bottom coordinates themselves are outside the shape.
  const int inset = outlined ? 1 : 0;
  if (brush != nullptr && !brush->null) {
    FillClipped(*surface, left + inset, top + inset, right - left - 2 * inset,
                bottom - top - 2 * inset, gdi::ToRgb(brush->color));
  }
  if (outlined) {
    const uint32_t rgb = gdi::ToRgb(pen->color);
    FillClipped(*surface, left, top, right - left, 1, rgb);
    FillClipped(*surface, left, bottom - 1, right - left, 1, rgb);
    FillClipped(*surface, left, top, 1, bottom - top, rgb);
    FillClipped(*surface, right - 1, top, 1, bottom - top, rgb);
  }
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  Bitmap* surface = gdi::SurfaceOf(hdc);
  if (surface == nullptr || points == nullptr || count < 2) {
    return FALSE;
  }
  gdi::Pen* pen = gdi::PenOf(hdc);
  if (pen == nullptr || pen->null) {
    return TRUE;
  }
  surface->Touch();
  const uint32_t rgb = gdi::ToRgb(pen->color);
  // Line leaves out its end point, so a joint is plotted by the segment that starts there and the
  // last point of the list is not plotted.
  for (int i = 0; i + 1 < count; ++i) {
    Line(*surface, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, rgb);
  }
  return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  if (gdi::IsScreen(hdc)) {
    std::unique_ptr<Bitmap> grabbed = gdi::GrabScreen(x, y, 1, 1);
    return grabbed ? gdi::ToColorRef(grabbed->Get(0, 0)) : CLR_INVALID;
  }
  Bitmap* surface = gdi::SurfaceOf(hdc);
  // The bounds are checked in units, the same terms as x and y, before any conversion to device
  // pixels.
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->unitWidth || y >= surface->unitHeight) {
    return CLR_INVALID;
  }
  // At scale 200, unit 3 covers device columns 6 and 7, and (6 + 8) / 2 picks 7. The minimum keeps
  // the result on the surface when the division reaches its width.
  if (surface->scale != gdi::kUnitScale) {
    // The pixel at the middle of the unit.
    x = std::min(surface->width - 1,
                 (gdi::ToDevice(x, surface->scale) + gdi::ToDevice(x + 1, surface->scale)) / 2);
    y = std::min(surface->height - 1,
                 (gdi::ToDevice(y, surface->scale) + gdi::ToDevice(y + 1, surface->scale)) / 2);
  }
  return gdi::ToColorRef(surface->Get(x, y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Bitmap* surface = gdi::SurfaceOf(hdc);
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->unitWidth || y >= surface->unitHeight) {
    return CLR_INVALID;
  }
  surface->Touch();
  // On a scaled surface this fills the device pixels the unit covers. The mask drops the top byte
  // both here and in the returned colour.
  FillClipped(*surface, x, y, 1, 1, gdi::ToRgb(color & 0xFFFFFF));
  return color & 0xFFFFFF;
}
