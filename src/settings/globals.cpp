// The settings record: defaults, loading from and storing to the registry.
#include "settings/globals.h"

#include "platform/system/files.h"
#include "platform/system/module.h"
#include "settings/debug_log.h"
#include "settings/settings_table.h"

namespace {

constexpr const char16_t* kSettingsKeyPath = u"\\SOFTWARE\\TAVORN";
constexpr const char16_t* kShellFoldersKeyPath = u"\\Explorer\\Shell Folders";
constexpr const char16_t* kDocumentsValueName = u"My Documents";
constexpr const char16_t* kRefreshFlagName = u"RefreshFlag";

// A stored number as the record keeps it: 16-bit fields take the low 16 bits, signed.
void StoreNumber(GlobalSettings& record, const SettingField& field, DWORD value) {
  if (field.kind == SettingKind::Number32) {
    record.*field.number32 = int32_t(value);
  } else {
    record.*field.number16 = int16_t(uint16_t(value & 0xFFFF));
  }
}

// The record's number as it is stored: 16-bit fields sign-extended to 32 bits.
DWORD NumberOf(const GlobalSettings& record, const SettingField& field) {
  if (field.kind == SettingKind::Number32) {
    return DWORD(record.*field.number32);
  }
  return DWORD(int32_t(record.*field.number16));
}

DWORD DefaultOf(const SettingField& field, const GlobalSettings& record) {
  return field.defaultsToHiResScreen ? DWORD(record.HiResScreen) : DWORD(field.defaultValue);
}

GlobalSettings DefaultGlobals() {
  GlobalSettings record{};
  record.SettingsKey = kSettingsKeyPath;
  for (int i = 0; i < kSettingFieldCount; ++i) {
    const SettingField& field = kSettingFields[i];
    if (field.kind != SettingKind::Text) {
      StoreNumber(record, field, DefaultOf(field, record));
    }
  }
  return record;
}

void ReadSettings(RegKey& key, GlobalSettings& record) {
  for (int i = 0; i < kSettingFieldCount; ++i) {
    const SettingField& field = kSettingFields[i];
    if (field.kind == SettingKind::Text) {
      record.*field.text = key.ReadString(field.name);
    } else {
      StoreNumber(record, field, key.ReadDword(field.name, DefaultOf(field, record)));
    }
  }
  for (int slot = 0; slot < FN_TEXT_COUNT; ++slot) {
    record.FnText[slot] = key.ReadString(FnTextValueName(slot));
  }
}

void WriteSettings(RegKey& key, const GlobalSettings& record) {
  for (int i = 0; i < kSettingFieldCount; ++i) {
    const SettingField& field = kSettingFields[i];
    if (field.kind == SettingKind::Text) {
      key.WriteString(field.name, (record.*field.text).Text());
    } else {
      key.WriteDword(field.name, NumberOf(record, field));
    }
  }
  for (int slot = 0; slot < FN_TEXT_COUNT; ++slot) {
    key.WriteString(FnTextValueName(slot), record.FnText[slot].Text());
  }
}

// The documents folder when it exists, else the shell folders' "My Documents" value, else
// the documents folder all the same (the first screenshot creates it). A value that is not
// an absolute path would name a folder below whatever the working folder happens to be, so
// it counts as missing.
WString FindDocumentsDir() {
  std::u16string documents = platform::DocumentsFolder();
  if (platform::FolderExists(documents.c_str())) {
    return WString(documents.c_str());
  }
  RegKey shellFolders(HKEY_LOCAL_MACHINE, kShellFoldersKeyPath);
  WString value = shellFolders.ReadString(kDocumentsValueName);
  if (value.CharAt(0) == u'/') {
    return value;
  }
  return WString(documents.c_str());
}

}  // namespace

GlobalSettings Globals = DefaultGlobals();

void ResetGlobals() {
  Globals = DefaultGlobals();
}

int ReadGlobals() {
  DebugPrint(u"ReadGlobals - begin");
  {
    RegKey key(HKEY_LOCAL_MACHINE, Globals.SettingsKey);
    // Read, then reset at once: each change signal is consumed by the first reader.
    Globals.RefreshFlag = int32_t(key.ReadDword(kRefreshFlagName, RegNoDefault));
    key.WriteDword(kRefreshFlagName, 0);
    ReadSettings(key, Globals);
  }
  Globals.DocumentsDir = FindDocumentsDir();
  DebugPrint(u"ReadGlobals - end");
  return 1;
}

int WriteGlobals(int32_t refreshFlag) {
  RegKey key(HKEY_LOCAL_MACHINE, Globals.SettingsKey);
  Globals.RefreshFlag = refreshFlag;
  key.WriteDword(kRefreshFlagName, DWORD(refreshFlag));
  WriteSettings(key, Globals);
  return 1;
}
