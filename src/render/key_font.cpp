// The eight key fonts: what each number means on each layout, and their creation.
#include <cstring>

#include "platform/gdi/gdi.h"
#include "render/paint_resources.h"
#include "render/render.h"
#include "settings/globals.h"

namespace {

// Chooses, creates and caches a keyboard's fonts by number. Layout and number pick a setting from
// the table, the setting gives size and weight, and the finished font stays in the keyboard's
// paint resources until it is deleted there. A changed setting, layout or resolution therefore
// shows only after the cached font has been deleted and asked for again.
enum class FontSetting { Default, Num, Calc, Txt, Alpha, Alt, Label, Display };

// By layout (DEFAULT and TEXT share a row) and font number.
constexpr FontSetting kFontTable[3][KEYBOARD_FONTS] = {
    {FontSetting::Default, FontSetting::Alpha, FontSetting::Alt, FontSetting::Alt,
     FontSetting::Default, FontSetting::Label, FontSetting::Default, FontSetting::Txt},
    {FontSetting::Num, FontSetting::Num, FontSetting::Num, FontSetting::Num, FontSetting::Num,
     FontSetting::Label, FontSetting::Num, FontSetting::Num},
    {FontSetting::Calc, FontSetting::Calc, FontSetting::Calc, FontSetting::Calc, FontSetting::Calc,
     FontSetting::Calc, FontSetting::Display, FontSetting::Calc},
};

// The one setting whose size and bold weight do not come from Globals.
constexpr int kDisplayFontVga = 26;
constexpr int kDisplayFontQvga = 19;

struct SizeAndBold {
  int size;
  bool bold;
};

// Any layout other than 1 and 2 falls back to row 0. The number is not checked here; GetKeyFont
// has done so.
FontSetting SettingFor(int16_t layout, int number) {
  const int row = layout == 1 ? 1 : layout == 2 ? 2 : 0;
  return kFontTable[row][number];
}

SizeAndBold Lookup(FontSetting setting, bool hiRes) {
  switch (setting) {
    case FontSetting::Default:
      return {Globals.DispFontSize, Globals.DispFontBold != 0};
    case FontSetting::Num:
      return {Globals.DispNumFontSize, Globals.DispNumFontBold != 0};
    case FontSetting::Calc:
      return {Globals.DispCalcFontSize, Globals.DispCalcFontBold != 0};
    case FontSetting::Txt:
      return {Globals.DispTxtFontSize, Globals.DispTxtFontBold != 0};
    case FontSetting::Alpha:
      return {Globals.DispAlphaFontSize, Globals.DispAlphaFontBold != 0};
    case FontSetting::Alt:
      return {Globals.DispAltFontSize, Globals.DispAltFontBold != 0};
    case FontSetting::Label:
      return {Globals.DispLabelFontSize, Globals.DispLabelFontBold != 0};
    case FontSetting::Display:
      return {hiRes ? kDisplayFontVga : kDisplayFontQvga, true};
  }
  return {0, false};
}

}  // namespace

HFONT GetKeyFont(CKeyboard& keyboard, int number) {
  if (number < 0 || number >= KEYBOARD_FONTS) {
    return nullptr;
  }
  // A reference, so the assignment at the end fills the cache. If creation fails the slot stays
  // null and the next call tries again.
  HFONT& slot = PaintResourcesOf(keyboard).fonts[number];
  if (slot != nullptr) {
    return slot;
  }
  const bool hiRes = keyboard.hiRes != 0;
  const SizeAndBold chosen = Lookup(SettingFor(keyboard.layoutIndex, number), hiRes);
  LOGFONTW font{};
  // Sizes are meant for high resolution; otherwise two thirds are used, rounded down: 20 becomes
  // 40 / 3 = 13.
  font.lfHeight = hiRes ? chosen.size : chosen.size * 2 / 3;
  font.lfWeight = chosen.bold ? FW_BOLD : FW_NORMAL;
  font.lfQuality = keyboard.clearType ? CLEARTYPE_QUALITY : DEFAULT_QUALITY;
  font.lfPitchAndFamily = FF_SWISS | DEFAULT_PITCH;
  const char16_t face[] = u"Tahoma";
  // The size includes the terminating zero.
  std::memcpy(font.lfFaceName, face, sizeof(face));
  slot = CreateFontIndirectW(&font);
  return slot;
}

void DeleteKeyFont(CKeyboard& keyboard, int number) {
  // Without paint resources no font has been cached, so there is nothing to delete.
  if (number < 0 || number >= KEYBOARD_FONTS || keyboard.paint == nullptr) {
    return;
  }
  HFONT& slot = PaintResourcesOf(keyboard).fonts[number];
  if (slot != nullptr) {
    DeleteObject(slot);
    // An empty slot makes the next GetKeyFont build the font from the current settings.
    slot = nullptr;
  }
}
