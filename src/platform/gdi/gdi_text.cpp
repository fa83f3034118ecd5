// Fonts and text drawing. "Tahoma" resolves to the free metric-compatible face when it is
// installed; characters a face lacks come from fontconfig's fallback faces.
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QThread>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_qt.h"

namespace {

constexpr int kDefaultCellHeight = 16;
constexpr int kTabColumns = 8;

const char* const kTahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
    "/usr/share/fonts/truetype/wine/tahoma.ttf",
    "/usr/share/fonts/truetype/wine/tahomabd.ttf",
};

QString FaceName(const LOGFONTW& lf) {
  int length = 0;
  while (length < LF_FACESIZE && lf.lfFaceName[length] != 0) {
    ++length;
  }
  return QString::fromUtf16(lf.lfFaceName, length);
}

QFont::StyleHint StyleHintOf(BYTE pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
      return QFont::Serif;
    case FF_SWISS:
      return QFont::SansSerif;
    case FF_MODERN:
      return QFont::Monospace;
    default:
      return QFont::AnyStyle;
  }
}

// The face's Windows ascent and descent (usWinAscent, usWinDescent of its OS/2 table) per
// em; Qt's own metrics may come from the typographic values, which leave the accents of
// capitals outside the cell. Faces without the table fall back to Qt's metrics.
struct CellPerEmUnit {
  double ascent;
  double descent;
};

uint16_t BigEndian16(const QByteArray& table, int offset) {
  return uint16_t((uint8_t(table[offset]) << 8) | uint8_t(table[offset + 1]));
}

CellPerEmUnit MeasureCell(const QFont& font) {
  QFont probe(font);
  probe.setPixelSize(100);
  const QRawFont raw = QRawFont::fromFont(probe);
  const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
  const qreal unitsPerEm = raw.isValid() ? raw.unitsPerEm() : 0;
  if (os2.size() >= 78 && unitsPerEm > 0) {
    const double ascent = BigEndian16(os2, 74) / unitsPerEm;
    const double descent = BigEndian16(os2, 76) / unitsPerEm;
    if (ascent + descent > 0.1) {
      return {ascent, descent};
    }
  }
  QFontMetricsF metrics(probe);
  const double ascent = metrics.ascent() / 100.0;
  const double descent = metrics.descent() / 100.0;
  return ascent + descent > 0.1 ? CellPerEmUnit{ascent, descent} : CellPerEmUnit{0.8, 0.2};
}

const CellPerEmUnit& CellPerEm(const QFont& font) {
  static QHash<QString, CellPerEmUnit> cache;
  const QString key = font.family() + QLatin1Char('/') + QString::number(font.weight());
  auto found = cache.constFind(key);
  if (found == cache.constEnd()) {
    found = cache.insert(key, MeasureCell(font));
  }
  return *found;
}

// Width of the stem of 'l' at 100 pixels per em in the face the font resolves to; 0 when
// the face has no outline for it.
double StemWidth(const QFont& font) {
  QFont probe(font);
  probe.setPixelSize(100);
  const QRawFont raw = QRawFont::fromFont(probe);
  if (!raw.isValid()) {
    return 0;
  }
  const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("l"));
  if (glyphs.isEmpty() || glyphs[0] == 0) {
    return 0;
  }
  return raw.pathForGlyph(glyphs[0]).boundingRect().width();
}

// Whether a bold font's glyphs are no heavier than the regular ones: a family registered
// without a bold face (Qt's own emboldening is faint at key sizes), or one whose bold file
// carries the regular outlines, as the Tahoma of fonts-wine does (its bold lives in bitmap
// strikes that antialiased drawing does not use).
bool NeedsOverstrike(const QFont& font) {
  if (font.weight() < QFont::DemiBold) {
    return false;
  }
  static QHash<QString, bool> cache;
  const QString key = font.family() + QLatin1Char('/') + QString::number(font.weight());
  auto found = cache.constFind(key);
  if (found == cache.constEnd()) {
    QFont regular(font);
    regular.setWeight(QFont::Normal);
    const double regularStem = StemWidth(regular);
    const bool faint = regularStem > 0 && StemWidth(font) < regularStem * 1.1;
    found = cache.insert(key, faint);
  }
  return *found;
}

// The face at the pixel size of a surface of `scale` (hundredths).
QFont MakeQFont(const LOGFONTW& lf, int scale) {
  QFont font(FaceName(lf).isEmpty() ? QStringLiteral("Tahoma") : FaceName(lf));
  font.setStyleHint(StyleHintOf(lf.lfPitchAndFamily));
  font.setWeight(QFont::Weight(lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 900)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  switch (lf.lfQuality) {
    case NONANTIALIASED_QUALITY:
      font.setStyleStrategy(QFont::NoAntialias);
      break;
    case ANTIALIASED_QUALITY:
    case CLEARTYPE_QUALITY:
      font.setStyleStrategy(QFont::PreferAntialias);
      break;
    default:
      break;
  }
  font.setHintingPreference(QFont::PreferFullHinting);
  const double factor = scale / 100.0;
  int pixels = 0;
  if (lf.lfHeight < 0) {
    pixels = int(-double(lf.lfHeight) * factor + 0.5);
  } else {
    const int cell = lf.lfHeight == 0 ? kDefaultCellHeight : lf.lfHeight;
    const CellPerEmUnit& perEm = CellPerEm(font);
    pixels = int(cell * factor / (perEm.ascent + perEm.descent) + 0.5);
  }
  font.setPixelSize(std::max(1, pixels));
  return font;
}

void MakeFace(const LOGFONTW& lf, int scale, gdi::FontFace& face) {
  face.font = MakeQFont(lf, scale);
  face.metrics = std::make_unique<QFontMetrics>(face.font);
  const CellPerEmUnit& perEm = CellPerEm(face.font);
  const int pixels = face.font.pixelSize();
  face.cellAscent = std::max(1, int(perEm.ascent * pixels + 0.5));
  face.cellDescent = std::max(0, int(perEm.descent * pixels + 0.5));
  face.overstrike = NeedsOverstrike(face.font);
}

struct Line {
  QString text;
  int width = 0;
};

// Width of a line whose tabs stop every kTabColumns average characters.
int LineWidth(const QString& text, const QFontMetrics& metrics, bool expandTabs) {
  if (!expandTabs || !text.contains(QLatin1Char('\t'))) {
    return metrics.horizontalAdvance(text);
  }
  const int tab = std::max(1, metrics.averageCharWidth() * kTabColumns);
  int x = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (int i = 0; i < parts.size(); ++i) {
    x += metrics.horizontalAdvance(parts[i]);
    if (i + 1 < parts.size()) {
      x = (x / tab + 1) * tab;
    }
  }
  return x;
}

void DrawLine(QPainter& painter, const QString& text, int x, int baseline,
              const QFontMetrics& metrics, bool expandTabs) {
  if (!expandTabs || !text.contains(QLatin1Char('\t'))) {
    painter.drawText(QPoint(x, baseline), text);
    return;
  }
  const int tab = std::max(1, metrics.averageCharWidth() * kTabColumns);
  int offset = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (int i = 0; i < parts.size(); ++i) {
    painter.drawText(QPoint(x + offset, baseline), parts[i]);
    offset += metrics.horizontalAdvance(parts[i]);
    if (i + 1 < parts.size()) {
      offset = (offset / tab + 1) * tab;
    }
  }
}

// Removes the mnemonic markers: "&x" shows x, "&&" shows one '&'.
QString StripPrefixes(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) {
      out.append(text[i]);
    } else if (i + 1 < text.size()) {
      out.append(text[++i]);
    }
  }
  return out;
}

std::vector<Line> SplitLines(const QString& text, UINT format, const QFontMetrics& metrics) {
  std::vector<Line> lines;
  const bool expandTabs = (format & DT_EXPANDTABS) != 0;
  auto add = [&](QString line) {
    if (!expandTabs) {
      line.remove(QLatin1Char('\t'));
    }
    lines.push_back(Line{line, LineWidth(line, metrics, expandTabs)});
  };
  if (format & DT_SINGLELINE) {
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    add(line);
    return lines;
  }
  QString normalised = text;
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString& line : normalised.split(QLatin1Char('\n'))) {
    add(line);
  }
  return lines;
}

// Where each line of a text goes inside `rect`, all in one surface's pixels.
struct Layout {
  std::vector<Line> lines;
  int lineHeight = 0;
  int top = 0;
  int textHeight = 0;
  int widest = 0;
  int overhang = 0;  // how far the second stroke of an overstruck font reaches to the right
};

Layout LayOut(const QString& string, UINT format, const RECT& rect, const gdi::FontFace& face,
              int overhang) {
  Layout layout;
  layout.overhang = face.overstrike ? overhang : 0;
  layout.lines = SplitLines(string, format, *face.metrics);
  layout.lineHeight = face.cellAscent + face.cellDescent;
  layout.textHeight = layout.lineHeight * int(layout.lines.size());
  for (const Line& line : layout.lines) {
    layout.widest = std::max(layout.widest, line.width + layout.overhang);
  }
  layout.top = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      layout.top = rect.top + (rect.bottom - rect.top - layout.lineHeight) / 2;
    } else if (format & DT_BOTTOM) {
      layout.top = rect.bottom - layout.lineHeight;
    }
  }
  return layout;
}

// Whether EnsureFonts has done its work (or a thread started to do it); on the GUI thread.
bool fontsEnsured = false;
// The thread that registers the faces and measures the keyboard's two faces ahead of the
// first text drawing, until EnsureFonts or FinishKeyboardFontsAhead waits for it.
QThread* fontsAhead = nullptr;

void RegisterTahoma() {
  for (const char* path : kTahomaFiles) {
    if (QFile::exists(QString::fromLatin1(path))) {
      QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    }
  }
}

// What the first keys' text needs that outlives the thread doing it: the faces known to the
// font database (which serves every thread) and, cached here, the Windows cell of the regular
// and the bold face and whether the bold one is faint. The face objects themselves, which Qt
// keeps per thread, go with it.
void MeasureKeyFacesAhead() {
  RegisterTahoma();
  for (LONG weight : {FW_NORMAL, FW_BOLD}) {
    LOGFONTW lf{};
    lf.lfHeight = kDefaultCellHeight;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = FF_SWISS | DEFAULT_PITCH;
    const char16_t face[] = u"Tahoma";
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    gdi::FontFace made;
    MakeFace(lf, gdi::kUnitScale, made);
  }
}

// Waits for the thread started ahead, if any; whether there was one.
bool FinishFontsAhead() {
  if (fontsAhead == nullptr) {
    return false;
  }
  fontsAhead->wait();
  delete fontsAhead;
  fontsAhead = nullptr;
  return true;
}

}  // namespace

namespace platform {

void PrepareKeyboardFontsAhead() {
  if (fontsEnsured || QGuiApplication::instance() == nullptr) {
    return;
  }
  fontsEnsured = true;
  fontsAhead = QThread::create(MeasureKeyFacesAhead);
  fontsAhead->start();
}

void FinishKeyboardFontsAhead() {
  FinishFontsAhead();
}

}  // namespace platform

namespace gdi {

void EnsureFonts() {
  if (FinishFontsAhead() || fontsEnsured) {
    return;
  }
  fontsEnsured = true;
  platform::EnsureGuiApplication();
  RegisterTahoma();
}

const FontFace& Font::At(int scale) {
  if (scale == kUnitScale) {
    return unit;
  }
  if (!scaled || scaledFor != scale) {
    auto face = std::make_unique<FontFace>();
    MakeFace(logFont, scale, *face);
    scaled = std::move(face);
    scaledFor = scale;
  }
  return *scaled;
}

}  // namespace gdi

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  if (logFont == nullptr) {
    return nullptr;
  }
  gdi::EnsureFonts();
  auto* font = new (std::nothrow) gdi::Font;
  if (font == nullptr) {
    return nullptr;
  }
  font->logFont = *logFont;
  MakeFace(*logFont, gdi::kUnitScale, font->unit);
  return font;
}

int DrawTextW(HDC hdc, const WCHAR* text, int count, RECT* rect, UINT format) {
  gdi::Font* font = hdc != nullptr ? gdi::FontOf(hdc) : nullptr;
  if (text == nullptr || rect == nullptr || font == nullptr) {
    return 0;
  }
  if (count < 0) {
    count = 0;
    while (text[count] != 0) {
      ++count;
    }
  }
  QString string = QString::fromUtf16(text, count);
  if (!(format & DT_NOPREFIX)) {
    string = StripPrefixes(string);
  }
  // The text is laid out in units for the caller and again in the surface's own pixels,
  // with the face made at that pixel size, for drawing.
  const Layout units = LayOut(string, format, *rect, font->unit, 1);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + units.widest;
    rect->bottom = rect->top + units.textHeight;
    return units.textHeight;
  }
  QPainter* painter = gdi::PainterOf(hdc);
  if (painter == nullptr) {
    return 0;
  }
  gdi::Bitmap* surface = gdi::SurfaceOf(hdc);
  surface->Touch();
  const int scale = surface->scale;
  const gdi::FontFace& face = font->At(scale);
  const RECT box{gdi::ToDevice(rect->left, scale), gdi::ToDevice(rect->top, scale),
                 gdi::ToDevice(rect->right, scale), gdi::ToDevice(rect->bottom, scale)};
  // The second stroke of an overstruck font lies the unit's whole pixels to the right: rounded
  // up at a fractional scale it would fill the gap between the dots of Ä and Ö.
  const Layout device = scale == gdi::kUnitScale ? units
                                                 : LayOut(string, format, box, face,
                                                          std::max(1, scale / gdi::kUnitScale));
  painter->save();
  painter->setFont(face.font);
  if (!(format & DT_NOCLIP)) {
    painter->setClipRect(QRect(box.left, box.top, std::max(0, box.right - box.left),
                               std::max(0, box.bottom - box.top)));
  }
  const COLORREF ink = gdi::TextColorOf(hdc);
  painter->setPen(QColor(GetRValue(ink), GetGValue(ink), GetBValue(ink)));
  const bool expandTabs = (format & DT_EXPANDTABS) != 0;
  int y = device.top;
  for (const Line& line : device.lines) {
    const int width = line.width + device.overhang;
    int x = box.left;
    if (format & DT_CENTER) {
      x = box.left + (box.right - box.left - width) / 2;
    } else if (format & DT_RIGHT) {
      x = box.right - width;
    }
    if (gdi::BkModeOf(hdc) == OPAQUE) {
      const COLORREF back = gdi::BkColorOf(hdc);
      painter->fillRect(QRect(x, y, width, device.lineHeight),
                        QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
    }
    for (int offset = 0; offset <= device.overhang; ++offset) {
      DrawLine(*painter, line.text, x + offset, y + face.cellAscent, *face.metrics, expandTabs);
    }
    y += device.lineHeight;
  }
  painter->restore();
  return (units.top - rect->top) + units.textHeight;
}
