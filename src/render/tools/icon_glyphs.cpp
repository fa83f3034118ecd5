// Key icon glyphs, drawn on a 32-unit grid and scaled to the cell.
#include "icon_glyphs.h"

#include <cmath>
#include <vector>

namespace pictures {

namespace {

// Captions by icon index; nullptr where the glyph is drawn as shapes.
const char16_t* const kCaptions[kIconCount] = {
    u"Esc",  u"F1",   u"F2",   u"F3",   u"F4",   u"F5",   u"F6",   u"F7",   u"F8",   u"F9",
    u"F10",  u"F11",  u"F12",  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, u"abc",  u"123",  nullptr, nullptr, nullptr, u"Home",
    u"End",  u"PgUp", u"PgDn", nullptr, u"Ctrl", u"Alt",  u"Ins",  nullptr, nullptr, nullptr};

enum Icon {
  kEscape = 0,
  kSelectAll = 13,
  kCopy = 14,
  kPaste = 15,
  kCut = 16,
  kEnter = 17,
  kUp = 18,
  kDown = 19,
  kLeft = 20,
  kRight = 21,
  kTab = 22,
  kDelete = 23,
  kCalc = 26,
  kTextPage = 27,
  kShift = 33,
};

// The glyph's shape on the 32-unit grid; distances in grid units.
class GlyphShape {
 public:
  void Line(Vec a, Vec b, double width = 2.4) { lines_.push_back({a, b, width / 2}); }
  void Fill(std::vector<Vec> points) { polygons_.push_back({std::move(points), false}); }
  void Ring(std::vector<Vec> points) { polygons_.push_back({std::move(points), true}); }
  void Box(double l, double t, double r, double b, double radius) {
    boxes_.push_back({l, t, r, b, radius});
  }
  void Dot(Vec c, double radius) { dots_.push_back({c, radius}); }
  void CircleRing(Vec c, double radius) { rings_.push_back({c, radius}); }

  double Distance(Vec p) const {
    double d = 1e9;
    for (const auto& l : lines_)
      d = std::min(d, Segment(p, l.a, l.b, l.half));
    for (const auto& poly : polygons_) {
      const double inside = Polygon(p, poly.points.data(), int(poly.points.size()));
      d = std::min(d, poly.ring ? Outline(inside, 1.2) : inside);
    }
    for (const auto& b : boxes_)
      d = std::min(d, Outline(RoundedBox(p, b.l, b.t, b.r, b.b, b.radius), 1.2));
    for (const auto& c : dots_)
      d = std::min(d, Circle(p, c.c, c.radius));
    for (const auto& c : rings_)
      d = std::min(d, Outline(Circle(p, c.c, c.radius), 1.2));
    return d;
  }

 private:
  struct LineItem {
    Vec a, b;
    double half;
  };
  struct PolygonItem {
    std::vector<Vec> points;
    bool ring;
  };
  struct BoxItem {
    double l, t, r, b, radius;
  };
  struct DotItem {
    Vec c;
    double radius;
  };
  std::vector<LineItem> lines_;
  std::vector<PolygonItem> polygons_;
  std::vector<BoxItem> boxes_;
  std::vector<DotItem> dots_;
  std::vector<DotItem> rings_;
};

void Arrow(GlyphShape& g, Vec from, Vec to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / len;
  const double uy = dy / len;
  const Vec base{to.x - ux * 6, to.y - uy * 6};
  g.Line(from, base);
  g.Fill({to, {base.x - uy * 5, base.y + ux * 5}, {base.x + uy * 5, base.y - ux * 5}});
}

bool BuildShape(int index, bool small, GlyphShape& g) {
  switch (index) {
    case kEscape:
      if (!small)
        return false;
      // The small Esc key shows too little of its cell for a caption: the escape sign.
      g.CircleRing({16.5, 17.5}, 6);
      Arrow(g, {16, 17}, {7, 8});
      return true;
    case kSelectAll:
      for (int i = 0; i < 3; ++i) {
        const double a = 9 + i * 5.5;
        g.Line({a, 9}, {a + 2.5, 9}, 2);
        g.Line({a, 23}, {a + 2.5, 23}, 2);
        g.Line({9, a}, {9, a + 2.5}, 2);
        g.Line({23, a}, {23, a + 2.5}, 2);
      }
      g.Line({23, 23}, {23, 23}, 2);
      return true;
    case kCopy:
      g.Box(8, 8, 19, 20, 2);
      g.Box(13, 12, 24, 24, 2);
      return true;
    case kPaste:
      g.Box(9, 10, 23, 25, 2);
      g.Box(13, 7.5, 19, 11.5, 1);
      return true;
    case kCut:
      g.CircleRing({11, 21}, 3.2);
      g.CircleRing({21, 21}, 3.2);
      g.Line({13, 18.5}, {21.5, 7}, 2);
      g.Line({19, 18.5}, {10.5, 7}, 2);
      return true;
    case kEnter:
      g.Line({23, 9}, {23, 19});
      Arrow(g, {23, 19}, {8, 19});
      return true;
    case kUp:
      Arrow(g, {16, 24}, {16, 8});
      return true;
    case kDown:
      Arrow(g, {16, 8}, {16, 24});
      return true;
    case kLeft:
      Arrow(g, {24, 16}, {8, 16});
      return true;
    case kRight:
      Arrow(g, {8, 16}, {24, 16});
      return true;
    case kTab:
      Arrow(g, {8, 16}, {22, 16});
      g.Line({24, 10}, {24, 22});
      return true;
    case kDelete:
      g.Ring({{8, 10}, {20, 10}, {26, 16}, {20, 22}, {8, 22}});
      g.Line({11.5, 13}, {17, 19}, 2);
      g.Line({17, 13}, {11.5, 19}, 2);
      return true;
    case kCalc:
      g.Box(10, 7, 22, 25, 2);
      g.Line({13, 11.5}, {19, 11.5}, 2);
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
          g.Dot({13.5 + col * 5, 17 + row * 4.5}, 1.3);
        }
      }
      return true;
    case kTextPage:
      g.Line({9, 10}, {23, 10});
      g.Line({9, 16}, {23, 16});
      g.Line({9, 22}, {18, 22});
      return true;
    case kShift:
      g.Ring({{16, 7}, {25, 16}, {20, 16}, {20, 24}, {12, 24}, {12, 16}, {7, 16}});
      return true;
    default:
      return false;
  }
}

// The function row of the small keyboard is 10 pixels high, its keys 12 (Esc, the Ctrl
// shortcuts) or 15 (F1-F12) pixels wide: painting centres the 16-pixel cell on the key and
// shows only its rows 4-11, and its columns 3-12 or 1-13. The icons of that row are drawn
// pixel by pixel inside that band, so that each reads whole at 1:1.
constexpr int kBandTop = 4;
constexpr int kBandRows = 8;
constexpr int kLastRowIcon = kCut;

// A glyph of the band: rows of '#' (glyph) and '.' (background), all of one width.
struct PixelGlyph {
  const char* rows[6];
};

struct FontEntry {
  char16_t ch;
  PixelGlyph glyph;
};

// Letters and digits 3 pixels wide and 5 high; s and c are lower case, c 2 wide.
// clang-format off
constexpr FontEntry kFont[] = {
    {u'0', {{"###", "#.#", "#.#", "#.#", "###"}}},
    {u'1', {{".#.", "##.", ".#.", ".#.", "###"}}},
    {u'2', {{"##.", "..#", ".#.", "#..", "###"}}},
    {u'3', {{"###", "..#", ".##", "..#", "###"}}},
    {u'4', {{"#.#", "#.#", "###", "..#", "..#"}}},
    {u'5', {{"###", "#..", "##.", "..#", "##."}}},
    {u'6', {{".##", "#..", "###", "#.#", "###"}}},
    {u'7', {{"###", "..#", "..#", ".#.", ".#."}}},
    {u'8', {{"###", "#.#", "###", "#.#", "###"}}},
    {u'9', {{"###", "#.#", "###", "..#", "##."}}},
    {u'E', {{"###", "#..", "##.", "#..", "###"}}},
    {u'F', {{"###", "#..", "##.", "#..", "#.."}}},
    {u's', {{"...", ".##", "#..", "..#", "##."}}},
    {u'c', {{"..", "##", "#.", "#.", "##"}}},
};

// The pictures of the four Ctrl shortcut keys (icons 13 to 16).
constexpr PixelGlyph kShortcutPictures[] = {
    {{"#.#.#.#", ".......", "#.....#", ".......", "#.#.#.#"}},                // select all
    {{"####..", "#..#..", "#.####", "###..#", "..#..#", "..####"}},           // copy
    {{"..##..", "##..##", "#....#", "#....#", "#....#", "######"}},           // paste
    {{".#...#.", "..#.#..", "...#...", "###.###", "#.#.#.#", "###.###"}},     // cut
};
// clang-format on

PixelGlyph FontGlyph(char16_t ch) {
  for (const FontEntry& entry : kFont) {
    if (entry.ch == ch)
      return entry.glyph;
  }
  return {{"."}};
}

PixelGlyph RowPicture(int index) {
  return index >= kSelectAll && index <= kCut ? kShortcutPictures[index - kSelectAll]
                                              : PixelGlyph{{"."}};
}

int GlyphWidth(const PixelGlyph& g) {
  int width = 0;
  while (g.rows[0][width] != 0)
    ++width;
  return width;
}

int GlyphHeight(const PixelGlyph& g) {
  int height = 0;
  while (height < 6 && g.rows[height] != nullptr)
    ++height;
  return height;
}

void PutGlyph(Canvas& canvas, const PixelGlyph& g, int x, int y, uint32_t colour) {
  for (int row = 0; row < GlyphHeight(g); ++row) {
    for (int col = 0; g.rows[row][col] != 0; ++col) {
      if (g.rows[row][col] == '#')
        canvas.Set(x + col, y + row, colour);
    }
  }
}

// Draws a function-row icon of a 16-pixel cell at x, centred in the band its key shows.
void DrawRowIcon(Canvas& canvas, int index, int x, uint32_t glyph) {
  const bool narrowKey = index == kEscape || index >= kSelectAll;
  const int bandLeft = narrowKey ? 3 : 1;
  const int bandColumns = narrowKey ? 10 : 13;
  std::vector<PixelGlyph> parts;
  if (kCaptions[index] != nullptr) {
    for (const char16_t* c = kCaptions[index]; *c != 0; ++c)
      parts.push_back(FontGlyph(*c));
  } else {
    parts.push_back(RowPicture(index));
  }
  int width = -1;
  for (const PixelGlyph& part : parts)
    width += GlyphWidth(part) + 1;
  int left = x + bandLeft + (bandColumns - width) / 2;
  for (const PixelGlyph& part : parts) {
    // Every glyph ends on the band's last row but one.
    const int top = kBandTop + kBandRows - 1 - GlyphHeight(part);
    PutGlyph(canvas, part, left, top, glyph);
    left += GlyphWidth(part) + 1;
  }
}

int CaptionHeight(const char16_t* caption, int s) {
  int length = 0;
  while (caption[length] != 0)
    ++length;
  if (s >= 32)
    return length >= 4 ? 11 : 13;
  return length >= 4 ? 7 : 8;
}

}  // namespace

void DrawIconCell(Canvas& canvas, int index, int x, int s, uint32_t glyph, uint32_t background) {
  canvas.Fill(x, 0, x + s, s, background);
  const double scale = s / 32.0;
  GlyphShape shape;
  if (s == 16 && index <= kLastRowIcon) {
    DrawRowIcon(canvas, index, x, glyph);
  } else if (BuildShape(index, s < 32, shape)) {
    // Thin strokes stay at least about a pixel wide on the small cells.
    const double widen = s < 32 ? 0.35 : 0.0;
    canvas.Draw(
        [&](Vec p) {
          return shape.Distance(Vec{(p.x - x) / scale, p.y / scale}) * scale - widen;
        },
        glyph, x + 2, 2, x + s - 2, s - 2);
  } else if (kCaptions[index] != nullptr) {
    canvas.Text(kCaptions[index], CaptionHeight(kCaptions[index], s), true, glyph,
                RECT{x + 1, 1, x + s - 1, s - 1});
  }
  canvas.Fill(x, 0, x + s, 1, glyph);
  canvas.Fill(x, s - 1, x + s, s, glyph);
  canvas.Fill(x, 0, x + 1, s, glyph);
  canvas.Fill(x + s - 1, 0, x + s, s, glyph);
  canvas.Set(x + 1, 1, background);
}

}  // namespace pictures
