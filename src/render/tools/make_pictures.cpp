// tavorn-pictures: draws the built-in skins and icon strips from the built-in keyboard
// definitions and writes them as PNG files.
//
//   tavorn-pictures OUTPUT_FOLDER VGA_DEFINITION QVGA_DEFINITION
#include <cstdio>
#include <memory>
#include <string>

#include "icon_glyphs.h"
#include "keyboard/keyboard.h"
#include "picture_canvas.h"
#include "platform/gdi/image.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

using pictures::Canvas;
using pictures::Vec;

namespace {

// The look: a light, flat keyboard with softly raised keys.
constexpr uint32_t kBackground = 0xD2D7DE;
constexpr uint32_t kShadow = 0xA3ABB6;

enum class KeyStyle { Character, Special, Accent, Danger, Display };

// A face shades from top to bottom, and shadow lies beneath it. DrawKey also uses shadow for the
// inner line of a display field.
struct Colours {
  uint32_t top;
  uint32_t bottom;
  uint32_t shadow;
};

Colours ColoursOf(KeyStyle style) {
  switch (style) {
    case KeyStyle::Character:
      return {0xFFFFFF, 0xF3F5F8, kShadow};
    case KeyStyle::Special:
      return {0xBEC6D1, 0xB2BBC7, 0x939CA8};
    case KeyStyle::Accent:
      return {0x3777EE, 0x2C66D8, 0x1F4FAF};
    case KeyStyle::Danger:
      return {0xE85A5F, 0xD94A50, 0xB23A3F};
    case KeyStyle::Display:
      return {0xF7F9FB, 0xEEF2F6, 0x8E98A5};
  }
  return {0xFFFFFF, 0xFFFFFF, kShadow};
}

// The tests before the layout checks hold for every layout, while the later ones depend on it. The
// operator keys 0x6A, 0x6B, 0x6D and 0x6F are special only in layouts 1 and 2, so in layouts 0 and
// 3 they look like character keys. An id that passes no test returns false.
bool IsSpecialId(int layout, uint16_t id) {
  if (id >= 0x70 && id <= 0x7B)
    return true;  // F1-F12
  if (id >= 0x100 && id <= 0x123)
    return true;  // own codes, layout keys
  if (id >= 0x21 && id <= 0x28)
    return true;  // page, home, end, arrows
  switch (id) {
    case 0x08:
    case 0x09:
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x14:
    case 0x1B:
    case 0x2E:
    case 0x149:  // the numeric page's second Tab
      return true;
    default:
      break;
  }
  if (layout == 2) {
    if (id >= 0x7C && id <= 0x8E)
      return true;  // calculator functions and memory
    if (id == 0x6F || id == 0x6A || id == 0x6D || id == 0x6B || id == 0xC5)
      return true;
  }
  if (layout == 1 && (id == 0x6F || id == 0x6A || id == 0x6D || id == 0x6B))
    return true;
  return false;
}

// Order matters here: the single-key cases are settled before the broad test in IsSpecialId. The
// id 0x20 is the display field in layout 2, but in any other layout it falls through to Character,
// because the special range starts just above it at 0x21.
KeyStyle StyleOf(int layout, uint16_t id) {
  if (layout == 2 && id == 0x20)
    return KeyStyle::Display;
  if (id == 0x0D || (layout == 2 && id == 0xBB))
    return KeyStyle::Accent;
  if (layout == 2 && id == 0x15B)
    return KeyStyle::Danger;
  return IsSpecialId(layout, id) ? KeyStyle::Special : KeyStyle::Character;
}

struct Geometry {
  double gap;     // space between a key's rectangle and its face, each side
  double radius;  // corner radius of a face
  double drop;    // how far the shadow shows below a face
};

// Distance to a key's face: one rectangle, or two merged into one outline.
double FaceDistance(Vec p, const KeyDef& key, const Geometry& g, double dy) {
  const RECT& a = key.rect;
  // dy moves the whole outline down without changing its shape, which lets DrawKey use the same
  // function for the shadow and the face.
  double d = pictures::RoundedBox(p, a.left + g.gap, a.top + g.gap + dy, a.right - g.gap,
                                  a.bottom - g.gap + dy, g.radius);
  // The smaller of two distances describes the union of both boxes, so a two-part key gets one
  // outline with no seam. With gap 2 and radius 5, a first part ending at 60 has its face end at
  // 58. A second part from 60 to 90 then starts at 60 - 10 = 50 and ends at 88, and the overlap of
  // 8 pixels hides the rounded corners where they meet.
  if (!IsRectEmpty(key.rect2)) {
    const RECT& b = key.rect2;
    // The second part reaches into the first, so the two read as one key.
    const double top =
        b.top <= a.top ? b.top + g.gap : std::min<double>(b.top, a.bottom) - g.radius * 2;
    // The gap is taken off only where the second part forms the lower edge of the key. If it ends
    // higher than the first part, it keeps its full height.
    const double bottom = b.bottom >= a.bottom ? b.bottom - g.gap : b.bottom;
    d = std::min(d, pictures::RoundedBox(p, b.left + g.gap, top + dy, b.right - g.gap, bottom + dy,
                                         g.radius));
  }
  return d;
}

void DrawKey(Canvas& canvas, const KeyDef& key, KeyStyle style, const Geometry& g, int offsetY) {
  RECT bounds = key.rect;
  if (!IsRectEmpty(key.rect2))
    UnionRect(bounds, key.rect, key.rect2);
  OffsetRect(bounds, 0, offsetY);
  // The key belongs to the loaded definition, so the offset goes into a copy and the definition
  // keeps its own coordinates.
  KeyDef moved = key;
  OffsetRect(moved.rect, 0, offsetY);
  if (!IsRectEmpty(moved.rect2))
    OffsetRect(moved.rect2, 0, offsetY);
  const Colours c = ColoursOf(style);
  // Draw visits only pixels inside these bounds, and r and b are exclusive. The margin leaves room
  // for the blended edge: the shadow ends at bottom - gap + drop, which is half a pixel above the
  // key's bottom for the large skin and exactly on it for the small one, and blending reaches half
  // a pixel further.
  const int l = bounds.left - 1, t = bounds.top - 1, r = bounds.right + 1, b = bounds.bottom + 2;
  // The shadow goes first and the face covers most of it, leaving a strip as high as g.drop below
  // the face.
  canvas.Draw([&](Vec p) { return FaceDistance(p, moved, g, g.drop); }, c.shadow, l, t, r, b);
  // The gradient is measured over the face, not the key rectangle: a key 40 pixels high with gap 2
  // shades over 36 pixels. A two-part key has one gradient across both parts, since bounds is
  // their union.
  const double top = bounds.top + g.gap;
  const double height = (bounds.bottom - bounds.top) - 2 * g.gap;
  canvas.Draw([&](Vec p) { return FaceDistance(p, moved, g, 0); },
              [&](Vec p) { return pictures::Mix(c.top, c.bottom, (p.y - top) / height); }, l, t, r,
              b);
  // Adding 0.9 moves the zero line that far inside the face. With a half width of 0.45, the stroke
  // covers depths from 0.45 to 1.35 pixels.
  if (style == KeyStyle::Display) {
    // A thin inner line gives the display field its edge.
    canvas.Draw([&](Vec p) { return pictures::Outline(FaceDistance(p, moved, g, 0) + 0.9, 0.45); },
                c.shadow, l, t, r, b);
  }
}

void DrawLayout(Canvas& canvas, const CKeyboard& kb, int layout, int offsetY, const Geometry& g) {
  // The slot number doubles as the key id that StyleOf judges. Slot 0 is left out, as are slots
  // without a reference, without an area or marked hidden.
  for (int id = 1; id < KEYBOARD_SLOTS; ++id) {
    const KeyDef& key = kb.definition.keyDefs[layout][id];
    if (key.ref == 0 || IsRectEmpty(key.rect) || (key.defFlags & KEY_HIDDEN))
      continue;
    DrawKey(canvas, key, StyleOf(layout, uint16_t(id)), g, offsetY);
  }
}

bool Save(Canvas& canvas, const std::string& folder, const char* name) {
  const std::u16string path = platform::Utf8ToUtf16((folder + "/" + name).c_str());
  if (!platform::SaveBitmapPng(canvas.bitmap(), path.c_str())) {
    std::fprintf(stderr, "tavorn-pictures: cannot write %s/%s\n", folder.c_str(), name);
    return false;
  }
  return true;
}

bool MakeSkins(const std::string& folder, const char* definition, bool hiRes) {
  CKeyboard kb(nullptr, nullptr);
  kb.hiRes = hiRes ? 1 : 0;
  const std::u16string path = platform::Utf8ToUtf16(definition);
  if (!platform::FileExists(path.c_str()) || !kb.LoadKeyboardDef(path.c_str())) {
    std::fprintf(stderr, "tavorn-pictures: cannot read %s\n", definition);
    return false;
  }
  const int w = hiRes ? 480 : 240;
  const int h = hiRes ? 180 : 90;
  // These lengths are in output pixels. Gap and radius halve with the small skin, but the drop
  // stays at a full pixel instead of 0.75 so that the shadow still shows.
  const Geometry g = hiRes ? Geometry{2.0, 5.0, 1.5} : Geometry{1.0, 2.5, 1.0};
  const char* suffix = hiRes ? "vga" : "qvga";
  bool ok = true;

  // Layouts 0 and 1 share one picture of double height, 480 x 360 or 240 x 180. The second is
  // shifted down by the y its definition gives, so that value has to agree with the picture's
  // height.
  Canvas standard(w, 2 * h);
  standard.Fill(0, 0, w, 2 * h, kBackground);
  DrawLayout(standard, kb, 0, 0, g);
  DrawLayout(standard, kb, 1, kb.definition.layouts[1].y, g);
  // A failed write clears ok but does not stop the remaining pictures from being made.
  ok &= Save(standard, folder, (std::string("skin_default_") + suffix + ".png").c_str());

  const struct {
    int layout;
    const char* name;
  } singles[] = {{2, "skin_calc_"}, {3, "skin_text_"}};
  for (const auto& single : singles) {
    Canvas canvas(w, h);
    canvas.Fill(0, 0, w, h, kBackground);
    DrawLayout(canvas, kb, single.layout, 0, g);
    ok &= Save(canvas, folder, (std::string(single.name) + suffix + ".png").c_str());
  }
  return ok;
}

bool MakeIcons(const std::string& folder, bool hiRes) {
  const int s = hiRes ? 32 : 16;
  const char* suffix = hiRes ? "vga" : "qvga";
  // Light glyphs on black for dark keys; the same glyphs in black on white for light keys.
  Canvas light(s * pictures::kIconCount, s);
  Canvas dark(s * pictures::kIconCount, s);
  // Icon i starts at column i * s, so a strip is 1280 x 32 or 640 x 16 pixels and a reader can
  // find an icon from its index alone.
  for (int i = 0; i < pictures::kIconCount; ++i) {
    pictures::DrawIconCell(light, i, i * s, s, 0xFFFFFF, 0x000000);
    pictures::DrawIconCell(dark, i, i * s, s, 0x000000, 0xFFFFFF);
  }
  // The single & evaluates both calls, so the dark strip is written even when the light one fails;
  // && would skip it.
  return Save(light, folder, (std::string("icons_light_") + suffix + ".png").c_str()) &
         Save(dark, folder, (std::string("icons_dark_") + suffix + ".png").c_str());
}

}  // namespace

// Every step runs even after an earlier one failed, so one run reports all problems. The exit code
// is 2 for a wrong argument count, 1 if any step failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tavorn-pictures OUTPUT_FOLDER VGA_DEFINITION QVGA_DEFINITION\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = MakeSkins(folder, argv[2], true);
  ok &= MakeSkins(folder, argv[3], false);
  ok &= MakeIcons(folder, true);
  ok &= MakeIcons(folder, false);
  return ok ? 0 : 1;
}
