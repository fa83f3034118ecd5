// The table of stored settings.
#include "settings/settings_table.h"

#include "common/wformat.h"

namespace {

// Ties each stored value name to a field of GlobalSettings, a kind and a default, so that the
// settings can be walked as data. The constexpr helpers build one row each: they set the member
// pointer that matches the kind and leave the other two null, so a reader must look at the kind
// before using a pointer. The custom texts are not rows; FnTextValueName serves their names by
// slot from a second table.
constexpr SettingField Number32(const char16_t* name, int32_t GlobalSettings::*field, int32_t def) {
  return SettingField{name, SettingKind::Number32, field, nullptr, nullptr, def, false};
}

constexpr SettingField Number16(const char16_t* name, int16_t GlobalSettings::*field, int32_t def) {
  return SettingField{name, SettingKind::Number16, nullptr, field, nullptr, def, false};
}

// A row has no place for a default text; the 0 only fills the numeric member.
constexpr SettingField Text(const char16_t* name, WString GlobalSettings::*field) {
  return SettingField{name, SettingKind::Text, nullptr, nullptr, field, 0, false};
}

// Same kind as a Number16 row, but the flag says that the 0 is not the real default.
constexpr SettingField ScreenClass(const char16_t* name, int16_t GlobalSettings::*field) {
  return SettingField{name, SettingKind::Number16, nullptr, field, nullptr, 0, true};
}

using G = GlobalSettings;

}  // namespace

// constinit makes the compiler refuse a table that would need code at start-up, so static
// initialisers elsewhere can already use it.
constinit const SettingField kSettingFields[] = {
    Number32(u"GestShift", &G::GestShift, 1),
    Number32(u"GestAlt", &G::GestAlt, 1),
    Number32(u"GestCtrl", &G::GestCtrl, 1),
    Number32(u"GestBack", &G::GestBack, 1),
    Number32(u"GestSpace", &G::GestSpace, 1),
    Number32(u"GestEnter", &G::GestEnter, 1),
    Number32(u"GestSensitivity", &G::GestSensitivity, 15),
    Text(u"Keyboard", &G::Keyboard),
    Text(u"Skin", &G::Skin),
    Number16(u"DispShift", &G::DispShift, 1),
    Number16(u"DispCaps", &G::DispCaps, 1),
    Number16(u"DispAlt", &G::DispAlt, 1),
    Number16(u"DispIntnl", &G::DispIntnl, 1),
    Number16(u"DispGest", &G::DispGest, 1),
    Number16(u"DispAltChar", &G::DispAltChar, 1),
    Number16(u"DispShiftChar", &G::DispShiftChar, 1),
    Number16(u"DispLargeFonts", &G::DispLargeFonts, 0),
    Number16(u"DispClearType", &G::DispClearType, 0),
    Number16(u"DispFontSize", &G::DispFontSize, 17),
    Number16(u"DispFontBold", &G::DispFontBold, 1),
    Number16(u"DispNumFontSize", &G::DispNumFontSize, 20),
    Number16(u"DispNumFontBold", &G::DispNumFontBold, 1),
    Number16(u"DispCalcFontSize", &G::DispCalcFontSize, 20),
    Number16(u"DispCalcFontBold", &G::DispCalcFontBold, 1),
    Number16(u"DispTxtFontSize", &G::DispTxtFontSize, 13),
    Number16(u"DispTxtFontBold", &G::DispTxtFontBold, 1),
    Number16(u"DispAlphaFontSize", &G::DispAlphaFontSize, 17),
    Number16(u"DispAlphaFontBold", &G::DispAlphaFontBold, 1),
    Number16(u"DispAltFontSize", &G::DispAltFontSize, 13),
    Number16(u"DispAltFontBold", &G::DispAltFontBold, 1),
    Number16(u"DispLabelFontSize", &G::DispLabelFontSize, 13),
    Number16(u"DispLabelFontBold", &G::DispLabelFontBold, 1),
    Text(u"LangPrimary", &G::LangPrimary),
    Text(u"LangSecondary", &G::LangSecondary),
    Number16(u"LangCustomAlt", &G::LangCustomAlt, 1),
    Number16(u"KeySound", &G::KeySound, 0),
    Number16(u"KeyRepeatSound", &G::KeyRepeatSound, 0),
    Number16(u"FnVisible", &G::FnVisible, 0),
    Number32(u"Scale", &G::Scale, 0),
    Number16(u"Debug", &G::Debug, 0),
    ScreenClass(u"HiRes", &G::HiRes),
    Number16(u"StartUp", &G::StartUp, 1),
    Text(u"DateFormat", &G::DateFormat),
    Text(u"TimeFormat", &G::TimeFormat),
    Text(u"DateTimeFormat", &G::DateTimeFormat),
};

// The header declares the array without its size, so other files need this count; it follows the
// rows by itself.
constinit const int kSettingFieldCount = int(sizeof kSettingFields / sizeof kSettingFields[0]);

namespace {

struct FnTextNames {
  // Eight units hold the longest name, "Fn F12": six characters and the NUL.
  char16_t names[FN_TEXT_COUNT][8];

  FnTextNames() {
    for (int slot = 0; slot < FN_TEXT_FIRST_FKEY; ++slot) {
      FormatWide(names[slot], 8, u"Fn %c", char16_t(u'A' + slot));
    }
    for (int number = 1; number <= FN_TEXT_COUNT - FN_TEXT_FIRST_FKEY; ++number) {
      // number starts at 1, hence the - 1: "Fn F1" lands in slot FN_TEXT_FIRST_FKEY and "Fn F12"
      // in slot 37.
      FormatWide(names[FN_TEXT_FIRST_FKEY - 1 + number], 8, u"Fn F%d", number);
    }
  }
};

}  // namespace

// The names are formatted once, on the first call, and a returned pointer stays valid because the
// table is static. A slot out of range gives null.
const char16_t* FnTextValueName(int slot) {
  static const FnTextNames table;
  return slot >= 0 && slot < FN_TEXT_COUNT ? table.names[slot] : nullptr;
}
