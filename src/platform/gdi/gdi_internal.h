#pragma once
// The objects behind the graphics handles, shared by the gdi_*.cpp files.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

enum class GdiKind { Bitmap, Brush, Pen, Font };

struct HGDIOBJ__ {
  explicit HGDIOBJ__(GdiKind k) : kind(k) {}
  virtual ~HGDIOBJ__() = default;
  GdiKind kind;
  bool stock = false;
};

namespace gdi {

// Pixel storage of a bitmap. Rows sit in memory order: a bottom-up section keeps its
// bottom row first, so Row() turns picture rows into memory rows.
// Scales are hundredths: a surface of scale 225 has 2.25 pixels per unit. Callers of the
// graphics operations always speak units; a scaled surface keeps device pixels.
constexpr int kUnitScale = 100;

// The device pixel where unit `units` starts on a surface of `scale` (exact, rounded to
// the nearest pixel, so that adjacent unit rectangles tile without gaps).
inline int ToDevice(int units, int scale) {
  if (scale == kUnitScale) {
    return units;
  }
  const int64_t scaled = int64_t(units) * scale + kUnitScale / 2;
  return int(scaled >= 0 ? scaled / kUnitScale : -((-scaled + kUnitScale - 1) / kUnitScale));
}

struct Bitmap : HGDIOBJ__ {
  Bitmap() : HGDIOBJ__(GdiKind::Bitmap) {}
  QImage image;              // Format_RGB32, Format_BGR888 or Format_Indexed8
  QImage* target = nullptr;  // set when the pixels belong to someone else's image
  uchar* bits = nullptr;
  qsizetype stride = 0;
  int width = 0;
  int height = 0;
  int bitsPixel = 32;
  // The colour table of an 8-bit bitmap (0x00RRGGBB); its pixels are indices into it.
  std::vector<uint32_t> colours;
  bool bottomUp = false;
  bool section = false;  // made by CreateDIBSection
  HDC selectedIn = nullptr;
  int scale = kUnitScale;  // device pixels per 100 units
  int unitWidth = 0;       // the size callers see; equals width and height at scale 100
  int unitHeight = 0;
  uint64_t generation = 0;  // changes with every write through the graphics operations
  // This bitmap smoothly resampled for a surface of another scale, made on first use and
  // kept while the pixels stay the same: plain, and with one colour turned transparent.
  struct KeyedPiece {
    QRect source;  // in this bitmap's pixels
    QSize size;    // the device size it is drawn at
    uint32_t key = 0;
    uint64_t generation = 0;
    QImage image;  // premultiplied ARGB
  };
  struct Resampled {
    std::unique_ptr<Bitmap> plain;
    int plainScale = 0;
    uint64_t plainGeneration = 0;
    std::vector<KeyedPiece> keyed;  // pieces such as the icons of a strip, each on its own
  };
  std::unique_ptr<Resampled> resampled;

  QImage* Image() { return target ? target : &image; }
  uchar* Row(int y) const { return bits + stride * (bottomUp ? height - 1 - y : y); }
  uint32_t Get(int x, int y) const;  // 0x00RRGGBB
  // An 8-bit bitmap takes the colour of its table nearest to `rgb`.
  void Set(int x, int y, uint32_t rgb);
  // Makes the colour table of an 8-bit bitmap (at most 256 colours, 0x00RRGGBB).
  void SetColours(const uint32_t* table, int count);
  void Touch() { ++generation; }
  // The picture, top row first, as a 32-bit image (shares the pixels when it can).
  QImage TopDownImage() const;
};

// `source` as a surface of `scale` sees it: itself when the scales agree, else a smooth
// resampled copy cached on the source.
const Bitmap* ResampledFor(Bitmap& source, int scale);
// The piece `from` of `source` resampled to `size` with every pixel of colour `key`
// (0x00RRGGBB) transparent; only the piece's own pixels take part, so what lies around it
// in the source never bleeds in.
const QImage* KeyedPieceFor(Bitmap& source, const QRect& from, const QSize& size, uint32_t key);

struct Brush : HGDIOBJ__ {
  Brush() : HGDIOBJ__(GdiKind::Brush) {}
  COLORREF color = 0;
  bool null = false;
};

struct Pen : HGDIOBJ__ {
  Pen() : HGDIOBJ__(GdiKind::Pen) {}
  COLORREF color = 0;
  bool null = false;
};

// A font as drawn on a surface of one scale.
struct FontFace {
  QFont font;
  std::unique_ptr<QFontMetrics> metrics;
  // The character cell as the handheld's text drawing lays it out: the face's Windows
  // ascent and descent, so accents above capitals stay inside the cell.
  int cellAscent = 0;
  int cellDescent = 0;
  // A bold font whose face draws no heavier than its regular one is drawn twice, the second
  // time one pixel to the right, as the handheld simulates bold.
  bool overstrike = false;
};

struct Font : HGDIOBJ__ {
  Font() : HGDIOBJ__(GdiKind::Font) {}
  LOGFONTW logFont{};
  FontFace unit;  // at scale 100: what measuring and unscaled drawing use
  // The face made anew at the pixel size of another scale (not a stretched raster).
  std::unique_ptr<FontFace> scaled;
  int scaledFor = 0;
  const FontFace& At(int scale);
};

// Makes a bitmap of the given size and depth (32, 24, or 8 with a colour table of black
// until SetColours); nullptr when the size is out of range or memory runs out.
Bitmap* NewBitmap(int width, int height, int bitsPixel, bool bottomUp);

// The surface a device context draws on (its selected bitmap), or nullptr for the screen.
Bitmap* SurfaceOf(HDC hdc);
// The scale a device context gives the bitmaps made compatible with it.
int ScaleOf(HDC hdc);
bool IsScreen(HDC hdc);

// Reads a screen area into a new 32-bit bitmap (owned by the caller).
std::unique_ptr<Bitmap> GrabScreen(int x, int y, int width, int height);

// A painter on the device context's surface, kept until the surface changes.
QPainter* PainterOf(HDC hdc);
void EndPainter(HDC hdc);

COLORREF TextColorOf(HDC hdc);
COLORREF BkColorOf(HDC hdc);
int BkModeOf(HDC hdc);
Font* FontOf(HDC hdc);
Brush* BrushOf(HDC hdc);
Pen* PenOf(HDC hdc);

inline uint32_t ToRgb(COLORREF c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
inline COLORREF ToColorRef(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

void EnsureFonts();

}  // namespace gdi
