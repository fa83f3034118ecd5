#pragma once
// Skin pictures and icon strips: finding them, decoding them and keeping them per layout.
#include "keyboard/keyboard.h"
#include "platform/system/types.h"

// Built-in pictures (resource type "PNG").
constexpr int PICTURE_LIGHT_ICONS_QVGA = 904;
constexpr int PICTURE_DARK_ICONS_QVGA = 905;
constexpr int PICTURE_LIGHT_ICONS_VGA = 906;
constexpr int PICTURE_DARK_ICONS_VGA = 907;
constexpr int PICTURE_SKIN_DEFAULT_QVGA = 908;
constexpr int PICTURE_SKIN_DEFAULT_VGA = 911;
constexpr int PICTURE_SKIN_CALC_QVGA = 919;
constexpr int PICTURE_SKIN_TEXT_QVGA = 920;
constexpr int PICTURE_SKIN_CALC_VGA = 921;
constexpr int PICTURE_SKIN_TEXT_VGA = 922;

// Loads the current layout's skin and both icon strips into the keyboard's paint resources
// unless they were loaded since the last free (reload frees them first); returns the skin
// or nullptr. Logged as CKeyboard::LoadKeyboardBitmap.
HBITMAP LoadKeyboardBitmap(CKeyboard& keyboard, bool reload);
// Frees the skin and the icon strips (logged as CKeyboard::FreeKeyboardBitmap).
void FreeKeyboardBitmap(CKeyboard& keyboard);
// The skin when loaded, otherwise the result of LoadKeyboardBitmap(keyboard, false).
HBITMAP GetSkinBitmap(CKeyboard& keyboard);

// A new display-compatible bitmap of the picture in the file / of the "PNG" resource;
// nullptr when it cannot be decoded.
HBITMAP LoadImageFile(const char16_t* path);
HBITMAP LoadImageResource(HMODULE module, int id);
