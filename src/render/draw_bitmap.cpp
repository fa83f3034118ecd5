// DrawBitmap: one window area composed off screen and copied out in one transfer.
#include "platform/gdi/gdi.h"
#include "render/render.h"
#include "render/skin.h"
#include "settings/debug_log.h"

// Composes the area in a memory context, background first and keys over it, then copies it to the
// target in one blit, so half-drawn states never show there. The skin, or plain gray without one,
// forms the background, and its context is also passed on to the key painting.
void DrawBitmap(CKeyboard& keyboard, HDC target, const RECT* area) {
  if (area == nullptr || IsRectEmpty(*area)) {
    return;
  }
  const int w = area->right - area->left;
  const int h = area->bottom - area->top;
  // With the Fn row hidden, the skin is read that much lower: a row height of 30 and an area top
  // of 10 start at skin row 40, plus the offset.
  const int shift = keyboard.fnRowVisible ? 0 : keyboard.fnRowHeight;
  const int sourceX = area->left + keyboard.bitmapOffset[0];
  const int sourceY = area->top + shift + keyboard.bitmapOffset[1];

  HDC offscreen = CreateCompatibleDC(target);
  if (offscreen == nullptr) {
    return;
  }
  HBITMAP canvas = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldCanvas = canvas != nullptr ? SelectObject(offscreen, canvas) : nullptr;

  HDC skinDc = nullptr;
  HGDIOBJ oldSkin = nullptr;
  if (HBITMAP skin = GetSkinBitmap(keyboard); skin != nullptr) {
    skinDc = CreateCompatibleDC(target);
    oldSkin = skinDc != nullptr ? SelectObject(skinDc, skin) : nullptr;
    DebugPrint(u"%-15.15s: %d %d %d %d", u"DrawBitmap", w, h, sourceX, sourceY);
    if (oldSkin != nullptr) {
      BitBlt(offscreen, 0, 0, w, h, skinDc, sourceX, sourceY, SRCCOPY);
    } else if (skinDc != nullptr) {
      DeleteDC(skinDc);
      skinDc = nullptr;
    }
  } else {
    RECT all{0, 0, w, h};
    FillRect(offscreen, &all, GetStockObject(GRAY_BRUSH));
  }

  SetBkMode(offscreen, TRANSPARENT);
  SetTextColor(offscreen, RGB(0, 0, 0));
  if (HFONT font = GetKeyFont(keyboard, 0); font != nullptr) {
    HGDIOBJ oldFont = SelectObject(offscreen, font);
    // Slot 0 is skipped; each key gets the area to place itself in.
    for (int id = 1; id < KEYBOARD_SLOTS; ++id) {
      PaintKey(keyboard, uint16_t(id), offscreen, *area, skinDc);
    }
    SelectObject(offscreen, oldFont);
  }

  BitBlt(target, area->left, area->top, w, h, offscreen, 0, 0, SRCCOPY);
  // Only the context is deleted; the skin bitmap itself is left alone.
  if (skinDc != nullptr) {
    SelectObject(skinDc, oldSkin);
    DeleteDC(skinDc);
  }
  if (canvas != nullptr) {
    SelectObject(offscreen, oldCanvas);
    DeleteObject(canvas);
  }
  DeleteDC(offscreen);
}
