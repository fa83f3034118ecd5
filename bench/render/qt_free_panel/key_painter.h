#pragma once
// The keyboard's picture without the GDI layer: the skin, then every key of the current
// layout as the keyboard window paints it (labels, the characters of each plane in colours
// chosen against the key's own background, icons from the icon strips, held keys inverted),
// into a pixman canvas.
#include <cstdint>

#include "canvas.h"
#include "key_text.h"
#include "keyboard/keyboard.h"

class KeyPainter {
 public:
  explicit KeyPainter(CKeyboard& keyboard) : keyboard_(keyboard) {}

  // Opens the face and adopts the built-in skin and icon strips of the current layout;
  // false (with the reason on stderr) when one is missing.
  bool Prepare();
  // Composes `area` (window coordinates) off screen and copies it into `window`, which
  // covers the whole window.
  void Paint(Canvas& window, const RECT& area);

 private:
  struct Key;
  static RECT ToOffscreen(const Key& k, const RECT& r);
  void PaintKey(Canvas& canvas, uint16_t id, const RECT& area);
  void PaintContent(Key& k);
  void PaintLabel(Key& k);
  void PaintSeveralChars(Key& k);
  void PaintIcon(Key& k, int icon);
  void DrawChar(Key& k, char16_t ch, int font, const RECT& r, unsigned format, uint32_t colour);
  int FontFor(int number);

  CKeyboard& keyboard_;
  KeyText text_;
  int fonts_[KEYBOARD_FONTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
  Canvas skin_;
  Canvas lightIcons_;
  Canvas darkIcons_;
  bool hasSkin_ = false;
};
