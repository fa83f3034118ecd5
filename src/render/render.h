#pragma once
// Key painting: the fonts of the eight font numbers, the repaint of one window area and
// the drawing of one key.
#include <cstdint>

#include "common/rect.h"
#include "keyboard/keyboard.h"
#include "platform/system/types.h"

// That font, created from the font settings on first use; nullptr for a number outside 0-7.
HFONT GetKeyFont(CKeyboard& keyboard, int number);
// Frees that font and empties its place; numbers outside 0-7 are ignored.
void DeleteKeyFont(CKeyboard& keyboard, int number);

// Composes `area` (window coordinates) off screen, skin first and then every key of the
// current layout, and copies it to `target` in one transfer. Nothing happens without an area.
void DrawBitmap(CKeyboard& keyboard, HDC target, const RECT* area);

// Draws key `id` of the current layout into `offscreen`, which covers `area`; `skin` is the
// device context holding the skin picture, or nullptr when there is none.
void PaintKey(CKeyboard& keyboard, uint16_t id, HDC offscreen, const RECT& area, HDC skin);
