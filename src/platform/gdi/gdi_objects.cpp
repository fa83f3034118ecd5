// Device contexts and the objects selected into them.
#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/desktop/metrics.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_qt.h"

// Implements device contexts and the objects selected into them on top of Qt images and painters.
// A memory context draws on the bitmap selected into it, an image context on a view of the
// target's pixels, and the shared screen context has no surface at all. Contexts hold plain
// pointers to their brush, pen, font and bitmap, while each bitmap points back through selectedIn,
// which keeps it in one context at a time and blocks its deletion meanwhile. Painters are made on
// demand by PainterOf and must be ended before the surface changes. Resampled copies are cached on
// the source bitmap and checked against its generation counter.
struct HDC__ {
  enum class Kind { Memory, Screen, Image } kind = Kind::Memory;
  gdi::Bitmap* bitmap = nullptr;      // selected bitmap
  gdi::Bitmap defaultBitmap;          // 1 x 1, selected while no other is
  std::unique_ptr<gdi::Bitmap> view;  // for image device contexts: the target's pixels
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int scale = gdi::kUnitScale;  // given to compatible bitmaps and device contexts
  std::unique_ptr<QPainter> painter;
  // The image the painter was begun on. PainterOf compares it with the current surface to decide
  // whether the kept painter can be used again.
  QImage* painterDevice = nullptr;
};

namespace {

constexpr int kMaxSide = 32767;
// 2^28 pixels, so 16384 x 16384 is just allowed, while two sides that each pass kMaxSide can still
// be refused together.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// The formats fix the byte layout that Bitmap::Get and Set read and write by hand, so a change
// here must be matched there. BGR888 keeps blue in the first byte of a 24-bit pixel. Depths not
// listed become Format_Invalid, which NewBitmap refuses.
QImage::Format FormatFor(int bitsPixel) {
  switch (bitsPixel) {
    case 32:
      return QImage::Format_RGB32;
    case 24:
      return QImage::Format_BGR888;
    case 8:
      return QImage::Format_Indexed8;
    default:
      return QImage::Format_Invalid;
  }
}

// The index of the colour of `table` nearest to `rgb` (0x00RRGGBB).
uchar NearestColour(const std::vector<uint32_t>& table, uint32_t rgb) {
  // Compares squared distances, at most 3 * 255 * 255 = 195075, so int is enough. An exact match
  // ends the loop, and on a tie the lower index wins. With black at 0 and white at 1, 0x808080 is
  // 49152 from black and 48387 from white, which gives index 1.
  size_t best = 0;
  int bestDistance = INT32_MAX;
  for (size_t i = 0; i < table.size() && bestDistance != 0; ++i) {
    const int r = int(table[i] >> 16 & 0xFF) - int(rgb >> 16 & 0xFF);
    const int g = int(table[i] >> 8 & 0xFF) - int(rgb >> 8 & 0xFF);
    const int b = int(table[i] & 0xFF) - int(rgb & 0xFF);
    const int distance = r * r + g * g + b * b;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  // The cast loses nothing because SetColours keeps the table at 256 entries. An empty table would
  // give index 0.
  return uchar(best);
}

// The stock flag makes DeleteObject refuse the object, so one instance can be shared by all
// contexts for as long as the program runs.
gdi::Brush* MakeStockBrush(COLORREF color, bool null) {
  auto* brush = new gdi::Brush;
  brush->color = color;
  brush->null = null;
  brush->stock = true;
  return brush;
}

gdi::Pen* MakeStockPen(COLORREF color, bool null) {
  auto* pen = new gdi::Pen;
  pen->color = color;
  pen->null = null;
  pen->stock = true;
  return pen;
}

gdi::Font* MakeSystemFont() {
  LOGFONTW lf{};
  lf.lfHeight = 16;
  lf.lfWeight = FW_NORMAL;
  const char16_t face[] = u"Tahoma";
  // sizeof counts the terminating zero too, so the copied name ends properly.
  std::memcpy(lf.lfFaceName, face, sizeof(face));
  auto* font = static_cast<gdi::Font*>(CreateFontIndirectW(&lf));
  font->stock = true;
  return font;
}

// Does not check the index: callers must keep it within the 14 slots, as GetStockObject does. An
// index without a case leaves its slot null, so the result is nullptr.
HGDIOBJ Stock(int index) {
  // Made on first use: fonts need the GUI application.
  static HGDIOBJ objects[14] = {};
  if (objects[index] == nullptr) {
    switch (index) {
      case WHITE_BRUSH:
        objects[index] = MakeStockBrush(RGB(255, 255, 255), false);
        break;
      case LTGRAY_BRUSH:
        objects[index] = MakeStockBrush(RGB(192, 192, 192), false);
        break;
      case GRAY_BRUSH:
        objects[index] = MakeStockBrush(RGB(128, 128, 128), false);
        break;
      case DKGRAY_BRUSH:
        objects[index] = MakeStockBrush(RGB(64, 64, 64), false);
        break;
      case BLACK_BRUSH:
        objects[index] = MakeStockBrush(RGB(0, 0, 0), false);
        break;
      case NULL_BRUSH:
        objects[index] = MakeStockBrush(0, true);
        break;
      case WHITE_PEN:
        objects[index] = MakeStockPen(RGB(255, 255, 255), false);
        break;
      case BLACK_PEN:
        objects[index] = MakeStockPen(RGB(0, 0, 0), false);
        break;
      case NULL_PEN:
        objects[index] = MakeStockPen(0, true);
        break;
      case SYSTEM_FONT:
        objects[index] = MakeSystemFont();
        break;
      default:
        break;
    }
  }
  return objects[index];
}

// The one screen context, built on the first call. Its brush, pen and font stay null until GetDC
// fills them in, so that merely comparing against it in ReleaseDC creates no font.
HDC__& ScreenDc() {
  static HDC__ screen = [] {
    HDC__ dc;
    dc.kind = HDC__::Kind::Screen;
    return dc;
  }();
  return screen;
}

void InitDefaults(HDC__* dc) {
  dc->brush = Stock(WHITE_BRUSH);
  dc->pen = Stock(BLACK_PEN);
  dc->font = Stock(SYSTEM_FONT);
}

}  // namespace

namespace gdi {

// Takes picture coordinates, since Row() deals with bottom-up storage, and does not check them: x
// and y must lie inside the device size. The top byte of a 32-bit pixel is masked off so that
// results compare equal across depths.
uint32_t Bitmap::Get(int x, int y) const {
  const uchar* p = Row(y);
  if (bitsPixel == 32) {
    return reinterpret_cast<const uint32_t*>(p)[x] & 0xFFFFFF;
  }
  if (bitsPixel == 8) {
    // Any byte value is a valid index here because the table is padded to 256 entries.
    return colours[p[x]];
  }
  p += 3 * x;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Expects 0x00RRGGBB and unchecked device coordinates, like Get. It leaves the generation alone,
// so cached resampled copies go on being used until Touch() is called.
void Bitmap::Set(int x, int y, uint32_t rgb) {
  uchar* p = Row(y);
  if (bitsPixel == 32) {
    reinterpret_cast<uint32_t*>(p)[x] = 0xFF000000u | rgb;
    return;
  }
  if (bitsPixel == 8) {
    p[x] = NearestColour(colours, rgb);
    return;
  }
  p += 3 * x;
  p[0] = uchar(rgb);
  p[1] = uchar(rgb >> 8);
  p[2] = uchar(rgb >> 16);
}

void Bitmap::SetColours(const uint32_t* table, int count) {
  if (bitsPixel != 8) {
    return;
  }
  colours.assign(table, table + std::clamp(count, 0, 256));
  // Entries beyond the given ones become black. With a table of just white and red, drawing black
  // therefore picks index 2, the first padded entry.
  colours.resize(256, 0);
  QList<QRgb> qtTable(colours.begin(), colours.end());
  // Qt's table wants opaque colours, while our own copy keeps the top byte zero so that Get
  // returns plain 0x00RRGGBB.
  for (QRgb& c : qtTable) {
    c |= 0xFF000000u;
  }
  image.setColorTable(qtTable);
  // Changing the image can detach it and move its pixels, so the pointer is read again. A pointer
  // handed out earlier may no longer be valid.
  bits = image.bits();
}

Bitmap* NewBitmap(int width, int height, int bitsPixel, bool bottomUp) {
  const QImage::Format format = FormatFor(bitsPixel);
  // The product is taken in 64 bits, as two large sides would overflow an int before the limit
  // could catch them.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      qint64(width) * height > kMaxPixels || format == QImage::Format_Invalid) {
    return nullptr;
  }
  auto* bitmap = new (std::nothrow) Bitmap;
  if (bitmap == nullptr) {
    return nullptr;
  }
  bitmap->image = QImage(width, height, format);
  if (bitmap->image.isNull()) {
    delete bitmap;
    return nullptr;
  }
  bitmap->image.fill(0);
  bitmap->bitsPixel = bitsPixel;
  if (bitsPixel == 8) {
    bitmap->SetColours(nullptr, 0);
  }
  // Taken after the fill and the colour table, either of which may move the pixels. Scale stays at
  // 100, so the unit size equals the pixel size until a caller such as CreateCompatibleBitmap
  // changes both together.
  bitmap->bits = bitmap->image.bits();
  bitmap->stride = bitmap->image.bytesPerLine();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->unitWidth = width;
  bitmap->unitHeight = height;
  bitmap->bottomUp = bottomUp;
  return bitmap;
}

Bitmap* SurfaceOf(HDC hdc) {
  if (hdc == nullptr || hdc->kind == HDC__::Kind::Screen) {
    return nullptr;
  }
  return hdc->bitmap;
}

bool IsScreen(HDC hdc) {
  return hdc != nullptr && hdc->kind == HDC__::Kind::Screen;
}

int ScaleOf(HDC hdc) {
  return hdc != nullptr ? hdc->scale : kUnitScale;
}

QImage Bitmap::TopDownImage() const {
  if (bitsPixel == 32 && !bottomUp) {
    // Wraps the bitmap's own memory without copying, so this image must not outlive the bitmap and
    // shows later writes to it. The other layouts are converted pixel by pixel into an independent
    // image.
    return QImage(bits, width, height, stride, QImage::Format_RGB32);
  }
  QImage out(width, height, QImage::Format_RGB32);
  if (out.isNull()) {
    return out;
  }
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      row[x] = 0xFF000000u | Get(x, y);
    }
  }
  return out;
}

namespace {

Bitmap::Resampled& ResampledOf(Bitmap& source) {
  if (!source.resampled) {
    source.resampled = std::make_unique<Bitmap::Resampled>();
  }
  return *source.resampled;
}

// Works from the unit size rather than the pixels, so a copy matches a bitmap created directly at
// that scale: 16 units at 225 give (3600 + 50) / 100 = 36 pixels. The minimum of 1 covers small
// scales, where 2 units at scale 10 would round to 0.
QSize SizeAt(const Bitmap& source, int scale) {
  return QSize(std::max(1, ToDevice(source.unitWidth, scale)),
               std::max(1, ToDevice(source.unitHeight, scale)));
}

}  // namespace

// The result belongs to the source and must not be deleted. One plain copy is kept, so asking for
// another scale, or asking again after a write, replaces it and ends the life of the pointer
// returned before. Returns nullptr when the copy cannot be made.
const Bitmap* ResampledFor(Bitmap& source, int scale) {
  if (scale == source.scale) {
    return &source;
  }
  Bitmap::Resampled& cache = ResampledOf(source);
  if (cache.plain && cache.plainScale == scale && cache.plainGeneration == source.generation) {
    return cache.plain.get();
  }
  const QSize size = SizeAt(source, scale);
  const QImage scaled =
      source.TopDownImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::unique_ptr<Bitmap> copy(NewBitmap(size.width(), size.height(), 32, false));
  if (!copy || scaled.isNull()) {
    return nullptr;
  }
  const QImage rgb = scaled.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < copy->height; ++y) {
    std::memcpy(copy->Row(y), rgb.constScanLine(y), size_t(copy->width) * 4);
  }
  // Scale and unit size are set together so that the copy covers the same units as its source,
  // just with more or fewer pixels.
  copy->scale = scale;
  copy->unitWidth = source.unitWidth;
  copy->unitHeight = source.unitHeight;
  cache.plain = std::move(copy);
  cache.plainScale = scale;
  cache.plainGeneration = source.generation;
  return cache.plain.get();
}

const QImage* KeyedPieceFor(Bitmap& source, const QRect& from, const QSize& size, uint32_t key) {
  // Clipped to the bitmap because Get does not check coordinates. The clipped piece is still
  // stretched to the full `size`.
  const QRect piece = from.intersected(QRect(0, 0, source.width, source.height));
  if (piece.isEmpty() || size.isEmpty()) {
    return nullptr;
  }
  Bitmap::Resampled& cache = ResampledOf(source);
  for (const Bitmap::KeyedPiece& known : cache.keyed) {
    // All four must agree. Pieces from an older generation no longer match but stay in the list
    // until it is cleared.
    if (known.source == piece && known.size == size && known.key == key &&
        known.generation == source.generation) {
      return &known.image;
    }
  }
  constexpr size_t kMostPieces = 128;
  if (cache.keyed.size() >= kMostPieces) {
    // Drops every piece at once, which keeps the cache bounded without tracking use. Pointers
    // returned earlier become invalid here.
    cache.keyed.clear();
  }
  QImage keyed(piece.width(), piece.height(), QImage::Format_ARGB32);
  if (keyed.isNull()) {
    return nullptr;
  }
  for (int y = 0; y < piece.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(keyed.scanLine(y));
    for (int x = 0; x < piece.width(); ++x) {
      const uint32_t rgb = source.Get(piece.x() + x, piece.y() + y);
      // Keyed pixels become fully zero and all others opaque. The key has to be plain 0x00RRGGBB,
      // since Get never returns a set top byte and such a key would match nothing.
      row[x] = rgb == key ? 0u : 0xFF000000u | rgb;
    }
  }
  Bitmap::KeyedPiece made;
  made.source = piece;
  made.size = size;
  made.key = key;
  made.generation = source.generation;
  // Premultiplied before scaling, so transparent pixels add no colour to the smoothed edges.
  // Scaling plain ARGB could mix their black into the rim.
  made.image = keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                   .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (made.image.isNull()) {
    return nullptr;
  }
  cache.keyed.push_back(std::move(made));
  // Points into the vector, whose growth moves the elements: use the image before asking for
  // another piece of the same source.
  return &cache.keyed.back().image;
}

// Returns nullptr for a null or screen context, an 8-bit surface, or when Qt cannot begin
// painting, so callers need another path. The painter works in device pixels; units must be
// converted with ToDevice first.
QPainter* PainterOf(HDC hdc) {
  Bitmap* surface = SurfaceOf(hdc);
  if (surface == nullptr) {
    return nullptr;
  }
  QImage* device = surface->Image();
  if (surface->bitsPixel == 8) {
    return nullptr;  // a palette picture takes pixel operations only
  }
  if (hdc->painter && hdc->painterDevice == device) {
    return hdc->painter.get();
  }
  // A painter left from another surface has to end before a new one takes its place.
  EndPainter(hdc);
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(device)) {
    return nullptr;
  }
  if (surface->bottomUp) {
    // Flips the vertical axis, as the bottom row comes first in memory. With a height of 100,
    // picture row 0 spans y 0 to 1 and lands on 99 to 100, the last row in memory, just as Row()
    // computes it.
    painter->setTransform(QTransform(1, 0, 0, -1, 0, surface->height));
  }
  hdc->painter = std::move(painter);
  hdc->painterDevice = device;
  surface->Touch();
  return hdc->painter.get();
}

// Does nothing without a painter, so it can be called freely before any surface change. The
// context itself must not be null.
void EndPainter(HDC hdc) {
  if (hdc->painter) {
    hdc->painter->end();
    hdc->painter.reset();
    hdc->painterDevice = nullptr;
  }
}

COLORREF TextColorOf(HDC hdc) {
  return hdc->textColor;
}
COLORREF BkColorOf(HDC hdc) {
  return hdc->bkColor;
}
int BkModeOf(HDC hdc) {
  return hdc->bkMode;
}
Font* FontOf(HDC hdc) {
  return static_cast<Font*>(hdc->font);
}
Brush* BrushOf(HDC hdc) {
  return static_cast<Brush*>(hdc->brush);
}
Pen* PenOf(HDC hdc) {
  return static_cast<Pen*>(hdc->pen);
}

}  // namespace gdi

namespace platform {

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) {
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    // With no display named in the environment Qt could not start its usual platform, so the
    // offscreen one is chosen. A platform set by the user is left as it is.
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // QApplication keeps references to argc and argv, so they must live as long as it does; hence
  // the statics.
  static int argc = 1;
  static char name[] = "tavorn";
  static char* argv[] = {name, nullptr};
  // A widgets application serves both the painting here and any dialog shown later.
  new QApplication(argc, argv);
}

// Draws straight into the caller's image, which is neither copied nor owned: it must stay alive,
// with its pixels in place, until DeleteDC. Scales from 10 to 2000 are accepted, which also rules
// out a division by zero below.
HDC CreateImageDC(QImage* target, int scale, int unitWidth, int unitHeight) {
  if (target == nullptr || target->isNull() || target->depth() != 32 || scale < 10 ||
      scale > 2000) {
    return nullptr;
  }
  auto* dc = new HDC__;
  dc->scale = scale;
  dc->kind = HDC__::Kind::Image;
  dc->view = std::make_unique<gdi::Bitmap>();
  gdi::Bitmap& view = *dc->view;
  view.target = target;
  view.bits = target->bits();
  view.stride = target->bytesPerLine();
  view.width = target->width();
  view.height = target->height();
  view.scale = scale;
  // Without a given size the units are rounded from the pixels: 540 pixels at scale 225 give
  // (54000 + 112) / 225 = 240 units.
  view.unitWidth = unitWidth > 0 ? unitWidth : (view.width * gdi::kUnitScale + scale / 2) / scale;
  view.unitHeight =
      unitHeight > 0 ? unitHeight : (view.height * gdi::kUnitScale + scale / 2) / scale;
  view.bitsPixel = 32;
  // The view counts as selected from the start, and SelectObject refuses to swap bitmaps in image
  // contexts, so it stays the surface for good.
  view.selectedIn = dc;
  dc->bitmap = &view;
  InitDefaults(dc);
  return dc;
}

// Affects bitmaps and contexts made from this one afterwards. The bitmap already selected keeps
// its own scale and pixels.
BOOL SetDCScale(HDC hdc, int hundredths) {
  if (hdc == nullptr || hdc->kind != HDC__::Kind::Memory || hundredths < 10 || hundredths > 2000) {
    return FALSE;
  }
  hdc->scale = hundredths;
  return TRUE;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) {
    return nullptr;
  }
  gdi::Bitmap* bitmap = gdi::NewBitmap(image.width(), image.height(), 32, false);
  if (bitmap == nullptr) {
    return nullptr;
  }
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < bitmap->height; ++y) {
    std::memcpy(bitmap->Row(y), rgb.constScanLine(y), size_t(bitmap->width) * 4);
  }
  return bitmap;
}

// Returns a deep copy in device pixels, top row first, so it stays valid after the bitmap is
// deleted. A scaled bitmap comes out at its full pixel size, not its unit size.
QImage ImageFromBitmap(HBITMAP handle) {
  if (handle == nullptr || handle->kind != GdiKind::Bitmap) {
    return QImage();
  }
  auto* bitmap = static_cast<gdi::Bitmap*>(handle);
  QImage out(bitmap->width, bitmap->height, QImage::Format_RGB32);
  if (out.isNull()) {
    return out;
  }
  for (int y = 0; y < bitmap->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < bitmap->width; ++x) {
      row[x] = 0xFF000000u | bitmap->Get(x, y);
    }
  }
  return out;
}

}  // namespace platform

// A null context gives scale 100. The built-in bitmap is filled in by hand because it is a member
// of the context, not a heap object; its stock flag keeps DeleteObject from freeing it.
HDC CreateCompatibleDC(HDC hdc) {
  auto* dc = new (std::nothrow) HDC__;
  if (dc == nullptr) {
    return nullptr;
  }
  dc->scale = gdi::ScaleOf(hdc);
  gdi::Bitmap& def = dc->defaultBitmap;
  def.image = QImage(1, 1, QImage::Format_RGB32);
  def.image.fill(0);
  def.bits = def.image.bits();
  def.stride = def.image.bytesPerLine();
  def.width = 1;
  def.height = 1;
  def.unitWidth = 1;
  def.unitHeight = 1;
  def.stock = true;
  def.selectedIn = dc;
  dc->bitmap = &def;
  InitDefaults(dc);
  return dc;
}

BOOL DeleteDC(HDC hdc) {
  if (hdc == nullptr || hdc->kind == HDC__::Kind::Screen) {
    return FALSE;
  }
  gdi::EndPainter(hdc);
  if (hdc->bitmap != nullptr) {
    // Releases the caller's bitmap, which outlives the context and can then be selected elsewhere
    // or deleted. The built-in bitmap and an image view go away with the context.
    hdc->bitmap->selectedIn = nullptr;
  }
  delete hdc;
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (hwnd != nullptr) {
    return nullptr;  // window device contexts come from the window system's paint cycle
  }
  HDC__& screen = ScreenDc();
  if (screen.font == nullptr) {
    InitDefaults(&screen);
  }
  return &screen;
}

int ReleaseDC(HWND /*hwnd*/, HDC hdc) {
  // The screen context is shared and never freed, so releasing it merely reports success.
  return hdc == &ScreenDc() ? 1 : 0;
}

int GetDeviceCaps(HDC hdc, int index) {
  if (hdc == nullptr) {
    return 0;
  }
  const bool screen = gdi::IsScreen(hdc);
  switch (index) {
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case HORZRES:
      // Memory and image contexts report the unit size of their bitmap, so callers compute layouts
      // without knowing the scale.
      return screen ? GetSystemMetrics(SM_CXSCREEN) : hdc->bitmap->unitWidth;
    case VERTRES:
      return screen ? GetSystemMetrics(SM_CYSCREEN) : hdc->bitmap->unitHeight;
    default:
      return 0;
  }
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (hdc == nullptr) {
    return nullptr;
  }
  const int scale = gdi::ScaleOf(hdc);
  if (scale == gdi::kUnitScale) {
    return gdi::NewBitmap(width, height, 32, false);
  }
  if (width <= 0 || height <= 0) {
    return nullptr;
  }
  // The pixel size is derived from the units and both are stored: 10 x 3 units at scale 225 become
  // 23 x 7 pixels, from 2300 / 100 and 725 / 100 rounded down.
  gdi::Bitmap* bitmap =
      gdi::NewBitmap(gdi::ToDevice(width, scale), gdi::ToDevice(height, scale), 32, false);
  if (bitmap != nullptr) {
    bitmap->scale = scale;
    bitmap->unitWidth = width;
    bitmap->unitHeight = height;
  }
  return bitmap;
}

HBITMAP CreateDIBSection(HDC /*hdc*/, const BITMAPINFO* info, UINT usage, void** bits,
                         void* section, DWORD /*offset*/) {
  if (bits != nullptr) {
    *bits = nullptr;
  }
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is refused because negating it below would overflow. A zero or negative width is
  // left to NewBitmap, as is an unsupported depth.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
      h.biHeight == 0 || h.biHeight == INT32_MIN) {
    return nullptr;
  }
  // A positive height means bottom-up rows and a negative one top-down, as in the DIB format.
  const bool bottomUp = h.biHeight > 0;
  gdi::Bitmap* bitmap =
      gdi::NewBitmap(h.biWidth, bottomUp ? h.biHeight : -h.biHeight, h.biBitCount, bottomUp);
  if (bitmap == nullptr) {
    return nullptr;
  }
  bitmap->section = true;
  if (h.biBitCount == 8) {
    // The colour table follows the header: biClrUsed entries, or 256 when that is 0.
    const DWORD count = h.biClrUsed == 0 ? 256 : h.biClrUsed;
    if (count > 256) {
      // Works because the new bitmap is not yet selected anywhere, and the caller's pointer is
      // still null at this point.
      DeleteObject(bitmap);
      return nullptr;
    }
    const RGBQUAD* table = info->bmiColors;
    uint32_t colours[256];
    for (DWORD i = 0; i < count; ++i) {
      colours[i] =
          uint32_t(table[i].rgbRed) << 16 | uint32_t(table[i].rgbGreen) << 8 | table[i].rgbBlue;
    }
    bitmap->SetColours(colours, int(count));
  }
  // Handed out last, since setting the colour table can move the pixels. The memory belongs to the
  // bitmap and ends with it.
  if (bits != nullptr) {
    *bits = bitmap->bits;
  }
  return bitmap;
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index > SYSTEM_FONT) {
    return nullptr;
  }
  if (index == SYSTEM_FONT) {
    platform::EnsureGuiApplication();
  }
  return Stock(index);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new (std::nothrow) gdi::Brush;
  if (brush != nullptr) {
    brush->color = color & 0xFFFFFF;
  }
  return brush;
}

// Returns the object that was selected before, so the caller can put it back later. nullptr means
// that nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  if (hdc == nullptr || object == nullptr || hdc->kind == HDC__::Kind::Screen) {
    return nullptr;
  }
  HGDIOBJ previous = nullptr;
  switch (object->kind) {
    case GdiKind::Bitmap: {
      if (hdc->kind == HDC__::Kind::Image) {
        return nullptr;
      }
      auto* bitmap = static_cast<gdi::Bitmap*>(object);
      // A bitmap lives in one context at a time. This also keeps one context's built-in bitmap out
      // of another, as its selectedIn always names its own context.
      if (bitmap->selectedIn != nullptr && bitmap->selectedIn != hdc) {
        return nullptr;
      }
      // The kept painter still draws on the old bitmap's image, so it has to finish before the
      // surface is swapped.
      gdi::EndPainter(hdc);
      previous = hdc->bitmap;
      // Cleared before the new owner is set, so selecting the bitmap that is already current still
      // leaves it marked as selected.
      hdc->bitmap->selectedIn = nullptr;
      bitmap->selectedIn = hdc;
      hdc->bitmap = bitmap;
      // The built-in 1 x 1 bitmap stays selected in its own context while not in use.
      hdc->defaultBitmap.selectedIn = hdc;
      return previous;
    }
    case GdiKind::Brush:
      previous = hdc->brush;
      hdc->brush = object;
      return previous;
    case GdiKind::Pen:
      previous = hdc->pen;
      hdc->pen = object;
      return previous;
    case GdiKind::Font:
      previous = hdc->font;
      hdc->font = object;
      return previous;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr || object->stock) {
    return FALSE;
  }
  // A selected bitmap is still the surface of a context, so select another one or delete that
  // context first.
  if (object->kind == GdiKind::Bitmap && static_cast<gdi::Bitmap*>(object)->selectedIn != nullptr) {
    return FALSE;
  }
  delete object;
  return TRUE;
}

// With a null `out` it returns the size needed. A buffer that is too small gives 0 and is not
// written, and kinds other than bitmaps and fonts give 0 as well.
int GetObjectW(HGDIOBJ object, int size, void* out) {
  if (object == nullptr) {
    return 0;
  }
  if (object->kind == GdiKind::Bitmap) {
    if (out == nullptr) {
      return sizeof(BITMAP);
    }
    if (size < int(sizeof(BITMAP))) {
      return 0;
    }
    auto* bitmap = static_cast<gdi::Bitmap*>(object);
    BITMAP info{};
    info.bmWidth = bitmap->unitWidth;
    info.bmHeight = bitmap->unitHeight;
    // Width and height are units but this is the real row length: a 32-bit bitmap 10 units wide at
    // scale 225 has 23 pixels, or 92 bytes, per row. Step through rows with this value, not with
    // one computed from bmWidth.
    info.bmWidthBytes = LONG(bitmap->stride);
    info.bmPlanes = 1;
    info.bmBitsPixel = WORD(bitmap->bitsPixel);
    // The pixel address is given for DIB sections alone; other bitmaps report null.
    info.bmBits = bitmap->section ? bitmap->bits : nullptr;
    std::memcpy(out, &info, sizeof(info));
    return sizeof(BITMAP);
  }
  if (object->kind == GdiKind::Font) {
    if (out == nullptr) {
      return sizeof(LOGFONTW);
    }
    if (size < int(sizeof(LOGFONTW))) {
      return 0;
    }
    std::memcpy(out, &static_cast<gdi::Font*>(object)->logFont, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  return 0;
}

int SetBkMode(HDC hdc, int mode) {
  if (hdc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) {
    return 0;
  }
  int previous = hdc->bkMode;
  hdc->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  if (hdc == nullptr) {
    return CLR_INVALID;
  }
  COLORREF previous = hdc->textColor;
  // The top byte is dropped, so a stored colour can never equal CLR_INVALID, the value that
  // reports failure.
  hdc->textColor = color & 0xFFFFFF;
  return previous;
}
