/*
 * Deletes a keyboard's GDI fonts and pictures and hands out the record that holds them. Deletion
 * goes through one helper that also nulls the handle, so freeing twice, or freeing before the
 * destructor runs, does no harm. PaintResourcesOf creates the record when the keyboard has none of
 * this type.
 */
#include "render/paint_resources.h"

#include <memory>

#include "platform/gdi/gdi.h"
#include "settings/debug_log.h"

namespace {

template <typename Handle>
void DeleteHandle(Handle& handle) {
  if (handle != nullptr) {
    DeleteObject(handle);
    handle = nullptr;
  }
}

}  // namespace

KeyboardPaintResources::~KeyboardPaintResources() {
  for (HFONT& font : fonts) {
    DeleteHandle(font);
  }
  DeleteHandle(skinBitmap);
  DeleteHandle(lightIcons);
  DeleteHandle(darkIcons);
}

void KeyboardPaintResources::DeleteFonts(int count) {
  for (int i = 0; i < count && i < KEYBOARD_FONTS; ++i) {
    DeleteHandle(fonts[i]);
  }
}

void KeyboardPaintResources::FreePictures() {
  DebugPrint(u"CKeyboard::FreeKeyboardBitmap - begin");
  DeleteHandle(skinBitmap);
  DeleteHandle(lightIcons);
  DeleteHandle(darkIcons);
  // Cleared so that the next request loads the pictures again instead of returning the null skin.
  skinLoaded = 0;
  DebugPrint(u"CKeyboard::FreeKeyboardBitmap - end");
}

KeyboardPaintResources& PaintResourcesOf(CKeyboard& keyboard) {
  auto* resources = dynamic_cast<KeyboardPaintResources*>(keyboard.paint.get());
  if (resources == nullptr) {
    auto made = std::make_unique<KeyboardPaintResources>();
    resources = made.get();
    keyboard.paint = std::move(made);
  }
  return *resources;
}
