#pragma once
// The stored settings as data: value name, kind, field of the record and default, in the
// order they are read and written. The custom texts follow the table ("Fn A".."Fn F12").
#include "settings/globals.h"

enum class SettingKind { Number32, Number16, Text };

struct SettingField {
  const char16_t* name;
  SettingKind kind;
  int32_t GlobalSettings::*number32;
  int16_t GlobalSettings::*number16;
  WString GlobalSettings::*text;
  int32_t defaultValue;
  bool defaultsToHiResScreen;  // HiRes: the default is the screen class seen so far
};

extern const SettingField kSettingFields[];
extern const int kSettingFieldCount;

// The value name of custom-text slot 0-37.
const char16_t* FnTextValueName(int slot);
