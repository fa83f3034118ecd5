/*
 * Fills in two text values under one machine-wide key, creating the key if needed, and reports
 * whether both are present afterwards.
 */
#include "host/install_defaults.h"

#include <string>

#include "platform/registry/registry.h"

namespace {

bool SetTextIfMissing(HKEY key, const char16_t* name, const std::u16string& value) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS)
    return true;
  // The size counts the terminating null: "Standard" takes (8 + 1) * 2 = 18 bytes.
  DWORD bytes = DWORD((value.size() + 1) * sizeof(char16_t));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        bytes) == ERROR_SUCCESS;
}

}  // namespace

bool WriteInstallDefaults() {
  HKEY key;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return false;
  }
  bool ok = SetTextIfMissing(key, u"Keyboard", u"Standard");
  // Called before ok is tested, so the skin is still tried when the keyboard failed.
  ok = SetTextIfMissing(key, u"Skin", u"Default") && ok;
  RegCloseKey(key);
  return ok;
}
