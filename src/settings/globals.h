#pragma once
// The settings record of the process, mirrored in the registry under
// HKEY_LOCAL_MACHINE\SOFTWARE\TAVORN (each field under its value name), and the operations
// that load and store it.
#include <cstdint>

#include "common/wstring.h"
#include "settings/reg_key.h"

// Custom texts: "Fn A".."Fn Z" in slots 0-25, "Fn F1".."Fn F12" in slots 26-37.
constexpr int FN_TEXT_COUNT = 38;
constexpr int FN_TEXT_FIRST_FKEY = 26;

struct GlobalSettings {
  WString SettingsKey;  // "\SOFTWARE\TAVORN"

  // Stored settings. 16-bit fields keep the low 16 bits of the stored number, signed.
  int32_t RefreshFlag;
  int32_t GestShift;
  int32_t GestAlt;
  int32_t GestCtrl;
  int32_t GestBack;
  int32_t GestSpace;
  int32_t GestEnter;
  int32_t GestSensitivity;
  WString Keyboard;
  WString Skin;
  int16_t DispShift;
  int16_t DispCaps;
  int16_t DispAlt;
  int16_t DispIntnl;
  int16_t DispGest;
  int16_t DispAltChar;
  int16_t DispShiftChar;
  int16_t DispLargeFonts;
  int16_t DispClearType;
  int16_t DispFontSize;
  int16_t DispFontBold;
  int16_t DispNumFontSize;
  int16_t DispNumFontBold;
  int16_t DispCalcFontSize;
  int16_t DispCalcFontBold;
  int16_t DispTxtFontSize;
  int16_t DispTxtFontBold;
  int16_t DispAlphaFontSize;
  int16_t DispAlphaFontBold;
  int16_t DispAltFontSize;
  int16_t DispAltFontBold;
  int16_t DispLabelFontSize;
  int16_t DispLabelFontBold;
  WString LangPrimary;
  WString LangSecondary;
  int16_t LangCustomAlt;
  int16_t KeySound;
  int16_t KeyRepeatSound;
  int16_t FnVisible;
  // Size of the panel on the screen in hundredths (150: one pixel of the keyboard is 1.5
  // screen pixels); 0: as wide as the screen, within comfortable key heights. Read by the
  // host; the keyboard's own coordinates never change with it.
  int32_t Scale;
  int16_t Debug;
  int16_t HiRes;
  int16_t StartUp;
  WString DateFormat;
  WString TimeFormat;
  WString DateTimeFormat;
  WString FnText[FN_TEXT_COUNT];

  // Derived, never stored.
  WString InstallDir;    // folder of the module file, no trailing '/'
  WString DocumentsDir;  // the user's documents folder (may not exist yet), or empty
  int32_t ScreenWidth;
  int32_t ScreenHeight;
  int32_t SystemMenuHeight;
  int32_t MenuBarHeight;
  int32_t OsMajorVersion;
  int32_t HiResScreen;  // 1 once a screen at least 480 pixels wide was seen; default of HiRes
};

// The one record of the process; it starts with every setting at its default.
extern GlobalSettings Globals;

// Install folder, OS version, screen size and menu bar height from the device.
void InitScreenMetrics();
// Loads every setting (creating missing numbers with their defaults) and consumes
// RefreshFlag: the record keeps the value read, the registry gets 0. Returns 1.
int ReadGlobals();
// Stores every setting with RefreshFlag = refreshFlag. Returns 1.
int WriteGlobals(int32_t refreshFlag);
// Puts every field of the record back to its default (tests and fresh starts).
void ResetGlobals();
