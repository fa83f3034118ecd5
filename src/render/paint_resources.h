#pragma once
// The fonts and skin pictures of one keyboard, made by painting on first use and held by
// the keyboard (CKeyboard::paint), which frees them in CKeyboard::Release.
#include <cstdint>

#include "keyboard/keyboard.h"
#include "keyboard/paint_resources.h"
#include "platform/system/types.h"

struct KeyboardPaintResources final : PaintResources {
  HBITMAP skinBitmap = nullptr;  // the skin picture of the current layout, or none
  HBITMAP lightIcons = nullptr;  // key-icon strip with light glyphs
  HBITMAP darkIcons = nullptr;   // key-icon strip with dark glyphs
  uint16_t skinLoaded = 0;       // the three pictures were loaded since they were last freed
  HFONT fonts[KEYBOARD_FONTS] = {};

  KeyboardPaintResources() = default;
  KeyboardPaintResources(const KeyboardPaintResources&) = delete;
  KeyboardPaintResources& operator=(const KeyboardPaintResources&) = delete;
  ~KeyboardPaintResources() override;

  void DeleteFonts(int count) override;
  void FreePictures() override;
};

// The keyboard's fonts and pictures; the record is made when painting first asks for it.
KeyboardPaintResources& PaintResourcesOf(CKeyboard& keyboard);
