// The skin of the current layout and the icon strips: where they are looked for and when.
#include "render/skin.h"

#include "platform/gdi/gdi.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "render/paint_resources.h"
#include "render/render.h"
#include "settings/debug_log.h"

namespace {

// Also the order of preference: a .bmp hides a .png of the same name.
const char16_t* const kExtensions[] = {u".bmp", u".jpg", u".gif", u".png"};

struct BuiltInSkin {
  const char16_t* layoutName;
  int vga;
  int qvga;
};

constexpr BuiltInSkin kBuiltInSkins[] = {
    {u"DEFAULT", PICTURE_SKIN_DEFAULT_VGA, PICTURE_SKIN_DEFAULT_QVGA},
    {u"CALC", PICTURE_SKIN_CALC_VGA, PICTURE_SKIN_CALC_QVGA},
    {u"TEXT", PICTURE_SKIN_TEXT_VGA, PICTURE_SKIN_TEXT_QVGA},
};

// A name from the settings or the definition may stand in a path only as one plain part;
// an empty one leaves its place empty.
bool UsableInPath(const char16_t* name) {
  return name[0] == 0 || platform::IsSinglePathComponent(name);
}

void DeleteBitmap(HBITMAP& bitmap) {
  if (bitmap != nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
}

// For a high-resolution keyboard STANDARD with skin DEFAULT and layout CALC, the first try is
// LAYOUT/VGA/STANDARD/DEFAULT/CALC.bmp. The first file that exists decides: if it cannot be
// decoded, the other extensions are not tried.
HBITMAP SkinFromFolder(const CKeyboard& keyboard, const char16_t* layoutName) {
  const bool usable = UsableInPath(keyboard.keyboardName) && UsableInPath(keyboard.skinName) &&
                      UsableInPath(layoutName);
  for (const char16_t* extension : kExtensions) {
    WString relative;
    relative.Format(u"LAYOUT/%s/%s/%s/%s%s", keyboard.hiRes ? u"VGA" : u"QVGA",
                    keyboard.keyboardName.Text(), keyboard.skinName.Text(), layoutName, extension);
    const WString path(platform::FindDataFile(keyboard.installDir, relative).c_str());
    // A name that is not a plain path part fails here before the file check, yet every attempt is
    // still logged.
    const bool exists = usable && platform::FileExists(path);
    DebugPrint(u"Bitmap exists %s : %s", path.Text(), exists ? u"true" : u"false");
    if (exists) {
      return LoadImageFile(path);
    }
  }
  return nullptr;
}

// The built-in skins stand in only for skin DEFAULT of the standard keyboard, whose name may also
// be empty. Layouts not in the table get none.
HBITMAP BuiltInSkinFor(const CKeyboard& keyboard, const char16_t* layoutName) {
  const bool standard =
      keyboard.keyboardName.IsEmpty() || keyboard.keyboardName.Equals(u"STANDARD");
  if (!standard || !keyboard.skinName.Equals(u"DEFAULT")) {
    return nullptr;
  }
  const WString name(layoutName);
  for (const BuiltInSkin& skin : kBuiltInSkins) {
    if (name.Equals(skin.layoutName)) {
      return LoadImageResource(keyboard.instance, keyboard.hiRes ? skin.vga : skin.qvga);
    }
  }
  return nullptr;
}

}  // namespace

HBITMAP LoadKeyboardBitmap(CKeyboard& keyboard, bool reload) {
  DebugPrint(u"CKeyboard::LoadKeyboardBitmap - begin");
  KeyboardPaintResources& pictures = PaintResourcesOf(keyboard);
  if (reload) {
    pictures.FreePictures();
  }
  // Tests the flag and not the bitmap, so a layout without a skin is not searched for again at
  // each paint. The flag does not record which layout was loaded: after a layout change the
  // pictures must be freed or `reload` passed, or the former skin is returned.
  if (pictures.skinLoaded) {
    return pictures.skinBitmap;
  }
  const int16_t layout = keyboard.layoutIndex;
  // An index out of range gives an empty name, which matches no built-in skin.
  const char16_t* layoutName =
      layout >= 0 && layout < KEYBOARD_LAYOUTS ? keyboard.definition.layouts[layout].name : u"";
  DebugPrint(u"%d - %s", int(layout), layoutName);
  DeleteBitmap(pictures.skinBitmap);
  pictures.skinBitmap = SkinFromFolder(keyboard, layoutName);
  if (pictures.skinBitmap == nullptr) {
    pictures.skinBitmap = BuiltInSkinFor(keyboard, layoutName);
  }
  // The icon strips do not depend on the layout, only on the resolution, but they are loaded and
  // freed together with the skin.
  DeleteBitmap(pictures.lightIcons);
  DeleteBitmap(pictures.darkIcons);
  const bool hiRes = keyboard.hiRes != 0;
  pictures.lightIcons = LoadImageResource(
      keyboard.instance, hiRes ? PICTURE_LIGHT_ICONS_VGA : PICTURE_LIGHT_ICONS_QVGA);
  pictures.darkIcons = LoadImageResource(keyboard.instance,
                                         hiRes ? PICTURE_DARK_ICONS_VGA : PICTURE_DARK_ICONS_QVGA);
  DebugPrint(u"CKeyboard::LoadKeyboardBitmap - end");
  // Set even when nothing was found; a failed load is retried only after FreePictures clears it.
  pictures.skinLoaded = 1;
  return pictures.skinBitmap;
}

HBITMAP GetSkinBitmap(CKeyboard& keyboard) {
  KeyboardPaintResources& pictures = PaintResourcesOf(keyboard);
  return pictures.skinLoaded ? pictures.skinBitmap : LoadKeyboardBitmap(keyboard, false);
}

void FreeKeyboardBitmap(CKeyboard& keyboard) {
  PaintResourcesOf(keyboard).FreePictures();
}
