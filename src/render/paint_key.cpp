// PaintKey: what one key shows, in colours chosen against its own background.
#include "calc/calculator.h"
#include "platform/gdi/gdi.h"
#include "platform/system/text.h"
#include "render/paint_resources.h"
#include "render/render.h"
#include "settings/debug_log.h"
#include "settings/globals.h"

namespace {

// Sits just above the 24 colour bits, so a cached black (0x01000000) differs from a key whose
// background has not been read yet (0).
constexpr uint32_t kBackColorValid = 0x01000000;
constexpr int kLightThreshold = 144;
// A COLORREF keeps red in its low byte, so this is red, not blue.
constexpr COLORREF kLockMark = 0x0000FF;

constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kLeft = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kTopLeft = DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kBottomLeft = DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kTopRight = DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kBottomRight = DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kMultiLine = DT_EXPANDTABS | DT_NOPREFIX;
constexpr UINT kMultiLineCentred = DT_EXPANDTABS | DT_NOPREFIX | DT_VCENTER;

constexpr int kFontPlain = 0;
constexpr int kFontLetter = 1;
constexpr int kFontShifted = 2;
constexpr int kFontAlt = 3;
constexpr int kFontLabel = 5;
constexpr int kFontDisplay = 6;
constexpr int kFontText = 7;

// Everything one key's painting shares.
struct KeyPaint {
  CKeyboard& keyboard;
  KeyInfo& key;
  HDC dc;
  HDC skin;
  const RECT& area;
  int shift;  // the Fn-row shift
  RECT u;     // the key's union rectangle, off-screen coordinates
  int mx;
  int my;
  // Both colours are set by ChooseColours; `second` is for the shifted and Alt characters.
  COLORREF text = 0;
  COLORREF second = 0;
};

bool IsTextKeyCode(uint16_t code) {
  return code >= ID_TEXT_FIRST && code <= ID_TEXT_LAST;
}

bool Printable(char16_t ch, uint16_t flags) {
  return ch >= 0x20 && (flags & CHAR_SHOWN) != 0;
}

// Takes layout coordinates to off-screen ones. With area.top 100 and a shift of 20, a key top of
// 150 becomes 30.
RECT ToOffscreen(const KeyPaint& p, const RECT& r) {
  RECT out = r;
  OffsetRect(out, -p.area.left, -p.area.top - p.shift);
  return out;
}

// When there is no font, the one selected before stays in use, so text still appears.
void UseFont(KeyPaint& p, int number) {
  HFONT font = GetKeyFont(p.keyboard, number);
  if (font != nullptr) {
    SelectObject(p.dc, font);
  }
}

void Draw(KeyPaint& p, const char16_t* text, int count, RECT rect, UINT format) {
  DrawTextW(p.dc, text, count, &rect, format);
}

// The character is passed without a terminator, hence the explicit count of 1.
void DrawChar(KeyPaint& p, char16_t ch, int font, const RECT& rect, UINT format) {
  p.keyboard.paintChar = ch;
  UseFont(p, font);
  Draw(p, &p.keyboard.paintChar, 1, rect, format);
}

// Keys that show no characters: the NUMERIC and CALC pages of old-style definitions carry
// their captions in the skin.
bool CharactersFromSkin(const KeyPaint& p) {
  const int layout = p.keyboard.layoutIndex;
  return p.keyboard.definitionType < 2 && (layout == LAYOUT_NUMERIC || layout == LAYOUT_CALC);
}

// Offsets 2 and 3 lead from a key's place to its pressed picture in the skin. The two rectangles
// are copied separately, so the corner that an L-shaped key leaves free keeps what is already
// there.
void PaintPressedImage(KeyPaint& p) {
  const int dx = p.keyboard.bitmapOffset[2];
  const int dy = p.keyboard.bitmapOffset[3];
  for (const RECT* r : {&p.key.rect, &p.key.rect2}) {
    if (IsRectEmpty(*r)) {
      continue;
    }
    const RECT target = ToOffscreen(p, *r);
    BitBlt(p.dc, target.left, target.top, r->right - r->left, r->bottom - r->top, p.skin,
           r->left + dx, r->top + dy - p.shift, SRCCOPY);
  }
}

void PaintPlainFrame(KeyPaint& p) {
  if (IsRectEmpty(p.key.rect2)) {
    const RECT r = ToOffscreen(p, p.key.rect);
    Rectangle(p.dc, r.left, r.top, r.right, r.bottom);
    return;
  }
  const RECT a = ToOffscreen(p, p.key.rect);
  const RECT b = ToOffscreen(p, p.key.rect2);
  HBRUSH white = GetStockObject(WHITE_BRUSH);
  // FillRect draws no border, so no line appears where the two parts meet; the outline is added
  // afterwards.
  FillRect(p.dc, &a, white);
  FillRect(p.dc, &b, white);
  // Walks round the joined shape, which works when `rect` lies directly above `rect2`: a.bottom -
  // 1 and b.top - 1 are then the same row. The -1 is there because right and bottom edges are
  // exclusive, and the last point repeats the first because Polyline does not close a figure.
  const POINT outline[9] = {
      {a.left, a.top},
      {a.left, a.bottom - 1},
      {b.left, b.top - 1},
      {b.left, b.bottom - 1},
      {b.right - 1, b.bottom - 1},
      {b.right - 1, b.top - 1},
      {a.right - 1, a.bottom - 1},
      {a.right - 1, a.top},
      {a.left, a.top},
  };
  Polyline(p.dc, outline, 9);
}

// The key's background: cached, or read at the centre of the key. A centre outside the
// composed area cannot be read there; the skin (or the white plain frame) stands in, uncached.
COLORREF Background(KeyPaint& p) {
  if (p.key.backColor & kBackColorValid) {
    return p.key.backColor & 0xFFFFFF;
  }
  const int cx = (p.u.left + p.u.right) / 2;
  const int cy = (p.u.top + p.u.bottom) / 2;
  // Reads what is already composed, so this has to run before any character is drawn on the key.
  const COLORREF sampled = GetPixel(p.dc, cx, cy);
  if (sampled != CLR_INVALID) {
    p.key.backColor = sampled + kBackColorValid;
    return sampled;
  }
  if (p.skin == nullptr) {
    return RGB(255, 255, 255);
  }
  // Adding the area's origin and the shift undoes ToOffscreen; offsets 0 and 1 then lead to the
  // normal picture in the skin.
  const COLORREF fromSkin = GetPixel(p.skin, cx + p.area.left + p.keyboard.bitmapOffset[0],
                                     cy + p.area.top + p.shift + p.keyboard.bitmapOffset[1]);
  return fromSkin == CLR_INVALID ? RGB(255, 255, 255) : fromSkin;
}

// The main colour is black or white, and the second is the background moved 128 towards it and
// clamped. Background (200,180,100) averages 160, so text is black and the second colour
// (72,52,0); (40,60,200) averages 100, giving white and (168,188,255).
void ChooseColours(KeyPaint& p) {
  const COLORREF back = Background(p);
  const int r = GetRValue(back);
  const int g = GetGValue(back);
  const int b = GetBValue(back);
  if ((r + g + b) / 3 > kLightThreshold) {
    p.text = RGB(0, 0, 0);
    p.second = RGB(r >= 128 ? r - 128 : 0, g >= 128 ? g - 128 : 0, b >= 128 ? b - 128 : 0);
  } else {
    p.text = RGB(255, 255, 255);
    p.second = RGB(r > 127 ? 255 : r + 128, g > 127 ? 255 : g + 128, b > 127 ? 255 : b + 128);
  }
}

void PaintLanguageName(KeyPaint& p) {
  const CKeyboard& kb = p.keyboard;
  const int index = kb.languageIndex > 0 ? 1 : 0;
  const char16_t* display = kb.languageMaps[index].displayName;
  if (display[0] != 0) {
    Draw(p, display, -1, p.u, kCentred);
    return;
  }
  // Used when the map has no display name: the first two characters of the current language in
  // upper case, so "de" shows DE, or EN when no language is set.
  char16_t shortName[3] = {u'E', u'N', 0};
  if (!kb.currentLanguage.IsEmpty()) {
    shortName[0] = CharUpperUnit(kb.currentLanguage.CharAt(0));
    shortName[1] = CharUpperUnit(kb.currentLanguage.CharAt(1));
  }
  Draw(p, shortName, -1, p.u, kCentred);
}

void PaintCustomText(KeyPaint& p) {
  // Text keys come in pages of 16: the third key on page 2 shows text 2 + 32 = 34.
  const int number = p.key.code - ID_TEXT_FIRST + 16 * p.keyboard.textPage;
  const char16_t* text = p.keyboard.GetCustomText(uint16_t(number));
  WString shown(text != nullptr ? text : u"");
  RECT r = p.u;
  r.left += p.mx;
  r.right -= p.mx;
  if (p.keyboard.hiRes) {
    r.top += p.my;
    r.bottom -= p.my;
    Draw(p, shown, shown.Length(), r, kMultiLine);
    return;
  }
  // One line on the small screen, whichever line ends the text uses.
  shown.Replace(u"\r\n", u" ");
  // The pair is replaced first; otherwise each "\r\n" would leave two spaces.
  shown.Replace(u"\n", u" ");
  shown.Replace(u"\r", u" ");
  Draw(p, shown, shown.Length(), r, kMultiLineCentred);
}

void PaintLabel(KeyPaint& p) {
  const CKeyboard& kb = p.keyboard;
  const uint16_t id = p.key.id;
  UseFont(p, IsTextKeyCode(p.key.code) ? kFontText : kFontLabel);
  const bool locked = (id == VK_CAPITAL && kb.forceUpper) ||
                      (id == VK_SHIFT && kb.invertShift && kb.hiRes) ||
                      (id == ID_LANGUAGE && kb.ansiMode);
  // The colour must change before the branches below draw; it applies to whichever of them runs.
  if (locked) {
    SetTextColor(p.dc, kLockMark);
  }
  if (id == ID_LANGUAGE) {
    PaintLanguageName(p);
  } else if (IsTextKeyCode(p.key.code)) {
    PaintCustomText(p);
  } else if (p.key.label[0] == u'\'') {
    // A leading apostrophe asks for left alignment and is not drawn itself.
    RECT r = p.u;
    r.left += p.mx;
    r.right -= p.mx;
    Draw(p, p.key.label + 1, -1, r, kLeft);
  } else {
    Draw(p, p.key.label, -1, p.u, kCentred);
  }
}

// Asks only that more than one pixel of the key be visible in the area in both directions, not
// that a whole icon fits. `u` already contains the shift, so adding the area's origin gives window
// coordinates.
bool IconFits(const KeyPaint& p) {
  RECT window = p.u;
  OffsetRect(window, p.area.left, p.area.top);
  RECT visible;
  if (!IntersectRect(visible, window, p.area)) {
    return false;
  }
  return visible.right - visible.left > 1 && visible.bottom - visible.top > 1;
}

void PaintIcon(KeyPaint& p, int icon) {
  HDC strip = CreateCompatibleDC(p.dc);
  if (strip == nullptr) {
    return;
  }
  const bool light = p.text == RGB(255, 255, 255);
  const KeyboardPaintResources& pictures = PaintResourcesOf(p.keyboard);
  // White text means a dark background, which needs the light glyphs. A null result means the
  // strip could not be selected, and nothing is drawn.
  HGDIOBJ old = SelectObject(strip, light ? pictures.lightIcons : pictures.darkIcons);
  if (old != nullptr) {
    const int s = p.keyboard.hiRes ? 32 : 16;
    const RECT r = ToOffscreen(p, p.key.rect);
    // Centres the icon in the first rectangle only, not in the union. On a key smaller than the
    // icon the start falls outside and is cropped: with s = 32, left 100 and right 120, x becomes
    // 94, so the source moves 6 pixels right, x returns to 100 and the width is 20.
    int x = r.left + (r.right - s - r.left) / 2;
    int y = r.top + (r.bottom - s - r.top) / 2;
    int sourceX = icon * s;
    int sourceY = 0;
    if (x < r.left) {
      sourceX += r.left - x;
      x = r.left;
    }
    if (y < r.top) {
      sourceY = r.top - y;
      y = r.top;
    }
    const int w = std::min(r.right - x, s);
    const int h = std::min(r.bottom - y, s);
    // The strip's pixel (1,1) supplies the transparent colour, so it must be background in both
    // strips. The copy below leaves out a one-pixel border all round.
    const COLORREF transparent = GetPixel(strip, 1, 1);
    TransparentImage(p.dc, x + 1, y + 1, w - 2, h - 2, strip, sourceX + 1, sourceY + 1, w - 2,
                     h - 2, transparent);
    // A bitmap can be selected into only one device context at a time, so the strip is released
    // here for the next key.
    SelectObject(strip, old);
  }
  DeleteDC(strip);
}

// A held key shows the single character GetChar reports, in place of the corner characters.
void PaintHeldChar(KeyPaint& p) {
  if (CharactersFromSkin(p)) {
    return;
  }
  uint16_t flags = 0;
  const char16_t ch = p.keyboard.GetChar(p.key, &flags);
  if (Printable(ch, flags)) {
    DrawChar(p, ch, kFontLetter, p.u, kCentred);
  }
}

// Plane 1 goes on the left, plane 2 at the top right and plane 3 at the bottom right. A letter, or
// a character equal to its shifted one, sits top left in the letter font; otherwise plane 1 moves
// to the bottom left, as with 1 below a shifted !.
void PaintSeveralChars(KeyPaint& p) {
  CKeyboard& kb = p.keyboard;
  const RECT& u = p.u;
  uint16_t f1 = 0;
  const char16_t c1 = kb.GetPlaneChar(1, p.key, &f1);
  if (Globals.DispShiftChar) {
    uint16_t f2 = 0;
    const char16_t c2 = kb.GetPlaneChar(2, p.key, &f2);
    if (Printable(c1, f1)) {
      if ((f1 & CHAR_LETTER) || c1 == c2) {
        DrawChar(p, c1, kFontLetter, RECT{u.left + p.mx, u.top + p.my, u.right, u.bottom},
                 kTopLeft);
      } else {
        DrawChar(p, c1, kFontPlain, RECT{u.left + p.mx, u.top, u.right, u.bottom - p.my},
                 kBottomLeft);
      }
    }
    // An equal plane 2 character is skipped, as plane 1 has already shown it.
    if (c2 != c1 && Printable(c2, f2)) {
      SetTextColor(p.dc, p.second);
      DrawChar(p, c2, kFontShifted, RECT{u.left, u.top + p.my, u.right - p.mx, u.bottom},
               kTopRight);
    }
  } else if (Printable(c1, f1)) {
    DrawChar(p, c1, kFontLetter, RECT{u.left + p.mx, u.top + p.my, u.right, u.bottom}, kTopLeft);
  }
  if (Globals.DispAltChar) {
    // Set again here because the plane 2 branch may not have run.
    SetTextColor(p.dc, p.second);
    uint16_t f3 = 0;
    const char16_t c3 = kb.GetPlaneChar(3, p.key, &f3);
    if (Printable(c3, f3)) {
      DrawChar(p, c3, kFontAlt, RECT{u.left, u.top, u.right - p.mx, u.bottom - p.my}, kBottomRight);
    }
  }
}

void PaintPlaneChar(KeyPaint& p) {
  if (CharactersFromSkin(p)) {
    return;
  }
  uint16_t flags = 0;
  const char16_t ch = p.keyboard.GetPlaneChar(1, p.key, &flags);
  if (Printable(ch, flags)) {
    DrawChar(p, ch, (flags & CHAR_LETTER) ? kFontLetter : kFontPlain, p.u, kCentred);
  }
}

// The first match wins: label, icon, held character, corner characters, single character. Language
// and text keys take the label path even with an empty label, since their text comes from
// elsewhere.
void PaintContent(KeyPaint& p) {
  CKeyboard& kb = p.keyboard;
  const KeyInfo& key = p.key;
  if (key.label[0] != 0 || key.code == ID_LANGUAGE || IsTextKeyCode(key.code)) {
    PaintLabel(p);
    return;
  }
  const int icon = CKeyboard::GetKeySymbol(key);
  const KeyboardPaintResources& pictures = PaintResourcesOf(kb);
  if (pictures.lightIcons != nullptr && pictures.darkIcons != nullptr && kb.definitionType >= 2 &&
      icon >= 0 && IconFits(p)) {
    PaintIcon(p, icon);
    return;
  }
  if (key.state & KEY_SHOWN_DOWN) {
    PaintHeldChar(p);
    return;
  }
  if (kb.hiRes && kb.layoutIndex == LAYOUT_DEFAULT &&
      (Globals.DispShiftChar || Globals.DispAltChar)) {
    PaintSeveralChars(p);
    return;
  }
  PaintPlaneChar(p);
}

void PaintCalculatorDisplay(KeyPaint& p) {
  Calculator& calc = p.keyboard.calculator;
  RECT u = p.u;
  UseFont(p, kFontLabel);
  Draw(p, MemoryText(calc), -1, RECT{u.left + p.mx, u.top + p.my, u.right, u.bottom}, kTopLeft);
  u.right -= p.mx;
  // The bottom margin is 9 pixels in high resolution (3 * 3) and 3 in low (3 * 2 / 2).
  u.bottom -= p.keyboard.hiRes ? 3 * p.my : 3 * p.my / 2;
  UseFont(p, kFontDisplay);
  Draw(p, PaintText(calc), -1, u, kBottomRight);
}

// Inverts whatever is on the key, characters included, so it must come last. Two overlapping parts
// would be inverted twice and look unpressed where they meet.
void InvertPressed(KeyPaint& p) {
  for (const RECT* r : {&p.key.rect, &p.key.rect2}) {
    if (!IsRectEmpty(*r)) {
      const RECT target = ToOffscreen(p, *r);
      PatBlt(p.dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
             DSTINVERT);
    }
  }
}

}  // namespace

// Skips keys that are absent, hidden or outside the area, then builds the key in layers: pressed
// picture or plain frame, colours, content, calculator display, inversion.
void PaintKey(CKeyboard& keyboard, uint16_t id, HDC offscreen, const RECT& area, HDC skin) {
  KeyInfo& key = keyboard.GetKey(id);
  if (id == 0 || key.id == 0 || (key.state & KEY_HIDDEN)) {
    return;
  }
  RECT u = key.rect;
  if (!IsRectEmpty(key.rect2)) {
    UnionRect(u, key.rect, key.rect2);
  }
  // With the Fn row hidden, the whole layout moves up by that row's height.
  const int shift = keyboard.fnRowVisible ? 0 : keyboard.fnRowHeight;
  RECT onWindow = u;
  OffsetRect(onWindow, 0, -shift);
  RECT overlap;
  if (IsRectEmpty(u) || !IntersectRect(overlap, onWindow, area)) {
    return;
  }
  // From here `u` is in off-screen coordinates, and the log's keyrect shows it that way.
  OffsetRect(u, -area.left, -area.top - shift);
  DebugPrint(
      u"%-15.15s: %04X ref:%04X rsh:%04X flag:%04X keyrect:(%3d,%3d,%3d,%3d) "
      u"rect:(%3d,%3d,%3d,%3d)",
      u"PaintKey", unsigned(key.id), unsigned(key.ref), unsigned(key.shiftAlternate),
      unsigned(key.state), int(u.left), int(u.top), int(u.right), int(u.bottom), int(area.left),
      int(area.top), int(area.right), int(area.bottom));

  const bool hiRes = keyboard.hiRes != 0;
  KeyPaint p{keyboard, key, offscreen, skin, area, shift, u, hiRes ? 5 : 3, hiRes ? 3 : 2};
  const bool held = (key.state & KEY_SHOWN_DOWN) != 0;
  const bool pressedImage = keyboard.bitmapOffset[2] != 0 || keyboard.bitmapOffset[3] != 0;
  if (held && skin != nullptr && pressedImage) {
    PaintPressedImage(p);
  }
  if (skin == nullptr) {
    PaintPlainFrame(p);
  }
  // Comes after the pressed picture and the frame, because it samples the background they leave.
  ChooseColours(p);
  SetTextColor(offscreen, p.text);
  UseFont(p, kFontPlain);
  PaintContent(p);
  if (keyboard.layoutIndex == LAYOUT_CALC && key.code == ID_CALC_DISPLAY) {
    PaintCalculatorDisplay(p);
  }
  // Inversion marks a held key only when the skin defines no pressed offsets.
  if (held && !pressedImage) {
    InvertPressed(p);
  }
}
