// The settings record: defaults, loading from and storing to the registry.
#include "settings/globals.h"

#include <cstdint>
#include <vector>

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

// A stored value in the form WriteGlobals gives it: its type and bytes.
struct StoredForm {
  bool known = false;  // false: never read or written here, or the store did not answer
  DWORD type = REG_NONE;
  std::vector<uint8_t> bytes;

  bool operator==(const StoredForm&) const = default;
};

// Values 0 to kSettingFieldCount - 1 are the table's settings, then the custom texts.
int StoredValueCount() {
  return kSettingFieldCount + FN_TEXT_COUNT;
}

// What this process knows of a value since it last read or wrote it: the value as stored
// then, and the form the record had right after (the two differ for a value that was
// missing, or stored as another type or with other high bits).
struct KnownValue {
  StoredForm stored;
  StoredForm inRecord;
};

// WriteGlobals stores only the values whose form in the record differs from what it knows,
// so a value that another process changed meanwhile, and this one did not, keeps that
// change.
std::vector<KnownValue>& Known() {
  static std::vector<KnownValue> known(static_cast<size_t>(StoredValueCount()));
  return known;
}

const char16_t* StoredValueName(int index) {
  return index < kSettingFieldCount ? kSettingFields[index].name
                                    : FnTextValueName(index - kSettingFieldCount);
}

const WString* TextOf(const GlobalSettings& record, int index) {
  if (index >= kSettingFieldCount) {
    return &record.FnText[index - kSettingFieldCount];
  }
  const SettingField& field = kSettingFields[index];
  return field.kind == SettingKind::Text ? &(record.*field.text) : nullptr;
}

StoredForm FormInRecord(const GlobalSettings& record, int index) {
  StoredForm form;
  form.known = true;
  if (const WString* text = TextOf(record, index)) {
    form.type = REG_SZ;
    for (int i = 0; i <= text->Length(); ++i) {
      char16_t unit = text->CharAt(i);  // 0 past the end: the terminating NUL
      form.bytes.push_back(uint8_t(unit & 0xFF));
      form.bytes.push_back(uint8_t(unit >> 8));
    }
    return form;
  }
  DWORD value = NumberOf(record, kSettingFields[index]);
  form.type = REG_DWORD;
  form.bytes = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  return form;
}

StoredForm ReadStoredForm(RegKey& key, int index) {
  StoredForm form;
  LONG rc = key.ReadStored(StoredValueName(index), form.type, form.bytes);
  // A missing value is known to be missing: its form differs from every written one.
  form.known = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  if (rc != ERROR_SUCCESS) {
    form.type = REG_NONE;
    form.bytes.clear();
  }
  return form;
}

void RememberStored(RegKey& key, const GlobalSettings& record, int index) {
  KnownValue& known = Known()[size_t(index)];
  known.stored = ReadStoredForm(key, index);
  known.inRecord = FormInRecord(record, index);
}

void ForgetStored() {
  for (KnownValue& known : Known()) {
    known = KnownValue{};
  }
}

void ReadSettings(RegKey& key, GlobalSettings& record) {
  for (int i = 0; i < kSettingFieldCount; ++i) {
    const SettingField& field = kSettingFields[i];
    if (field.kind == SettingKind::Text) {
      record.*field.text = key.ReadString(field.name);
    } else {
      StoreNumber(record, field, key.ReadDword(field.name, DefaultOf(field, record)));
    }
    RememberStored(key, record, i);
  }
  for (int slot = 0; slot < FN_TEXT_COUNT; ++slot) {
    record.FnText[slot] = key.ReadString(FnTextValueName(slot));
    RememberStored(key, record, kSettingFieldCount + slot);
  }
}

bool WriteValue(RegKey& key, const GlobalSettings& record, int index) {
  if (const WString* text = TextOf(record, index)) {
    return key.WriteString(StoredValueName(index), text->Text());
  }
  return key.WriteDword(StoredValueName(index), NumberOf(record, kSettingFields[index]));
}

// Whether WriteGlobals stores value `index`: always when this process changed it; when
// only its stored form differs from the record's (missing, another type), only while no
// other process has changed it since.
bool NeedsWrite(RegKey& key, const KnownValue& known, const StoredForm& form, int index) {
  if (known.stored == form) {
    return false;
  }
  if (!known.stored.known || !(known.inRecord == form)) {
    return true;
  }
  return ReadStoredForm(key, index) == known.stored;
}

// Writes the values NeedsWrite picks; the indexes of those written go to `written`.
void WriteChangedSettings(RegKey& key, const GlobalSettings& record, std::vector<int>& written) {
  std::vector<KnownValue>& known = Known();
  for (int i = 0; i < StoredValueCount(); ++i) {
    StoredForm form = FormInRecord(record, i);
    if (!NeedsWrite(key, known[size_t(i)], form, i)) {
      continue;
    }
    // Individual write failures are ignored; the value is written again next time.
    if (WriteValue(key, record, i)) {
      known[size_t(i)] = KnownValue{form, form};
      written.push_back(i);
    } else {
      known[size_t(i)] = KnownValue{};
    }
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
  ForgetStored();
}

int ReadGlobals() {
  DebugPrint(u"ReadGlobals - begin");
  {
    // One transaction: the settings come from one moment of the store, never half of
    // another process's WriteGlobals, and no other reader takes the same RefreshFlag.
    platform::RegistryBatch batch;
    RegKey key(HKEY_LOCAL_MACHINE, Globals.SettingsKey);
    // Read, then reset at once: each change signal is consumed by the first reader.
    Globals.RefreshFlag = int32_t(key.ReadDword(kRefreshFlagName, RegNoDefault));
    key.WriteDword(kRefreshFlagName, 0);
    ReadSettings(key, Globals);
    if (!batch.Commit()) {
      // Nothing read was created, and the flag was not consumed.
      ForgetStored();
    }
  }
  Globals.DocumentsDir = FindDocumentsDir();
  DebugPrint(u"ReadGlobals - end");
  return 1;
}

int WriteGlobals(int32_t refreshFlag) {
  // One transaction: another process sees RefreshFlag only together with the values, and
  // a crash on the way leaves the old settings whole.
  platform::RegistryBatch batch;
  std::vector<int> written;
  {
    RegKey key(HKEY_LOCAL_MACHINE, Globals.SettingsKey);
    Globals.RefreshFlag = refreshFlag;
    key.WriteDword(kRefreshFlagName, DWORD(refreshFlag));
    WriteChangedSettings(key, Globals, written);
  }
  if (!batch.Commit()) {
    for (int index : written) {
      Known()[size_t(index)] = KnownValue{};
    }
  }
  return 1;
}
