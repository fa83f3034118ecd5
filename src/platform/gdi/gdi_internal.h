#pragma once
// The objects behind the graphics handles, shared by the gdi_*.cpp files.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>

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
struct Bitmap : HGDIOBJ__ {
  Bitmap() : HGDIOBJ__(GdiKind::Bitmap) {}
  QImage image;              // Format_RGB32 or Format_BGR888
  QImage* target = nullptr;  // set when the pixels belong to someone else's image
  uchar* bits = nullptr;
  qsizetype stride = 0;
  int width = 0;
  int height = 0;
  int bitsPixel = 32;
  bool bottomUp = false;
  bool section = false;  // made by CreateDIBSection
  HDC selectedIn = nullptr;

  QImage* Image() { return target ? target : &image; }
  uchar* Row(int y) const { return bits + stride * (bottomUp ? height - 1 - y : y); }
  uint32_t Get(int x, int y) const;  // 0x00RRGGBB
  void Set(int x, int y, uint32_t rgb);
};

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

struct Font : HGDIOBJ__ {
  Font() : HGDIOBJ__(GdiKind::Font) {}
  LOGFONTW logFont{};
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

// Makes a bitmap of the given size and depth; nullptr when the size is out of range or
// memory runs out.
Bitmap* NewBitmap(int width, int height, int bitsPixel, bool bottomUp);

// The surface a device context draws on (its selected bitmap), or nullptr for the screen.
Bitmap* SurfaceOf(HDC hdc);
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
