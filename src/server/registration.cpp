/*
 * Writes and deletes the registry entries of the input method class, both under the key name that
 * ClassKeyName builds. Registering succeeds once the class key is open: a value or subkey that
 * cannot be written is passed over and does not change the result. The subkeys are created through
 * the open class key, so that one is closed last.
 */
#include "server/registration.h"

#include "common/wstring.h"
#include "contract/module_exports.h"
#include "platform/registry/registry.h"

namespace {

constexpr char16_t kDisplayName[] = u"Keyboard - TAVORN";

WString ClassKeyName() {
  WString name;
  name.Format(u"CLSID\\%s", kTavornClassIdText);
  return name;
}

// A REG_SZ default value of (characters + 1) * 2 bytes.
void SetDefaultText(HKEY key, const char16_t* text) {
  // The size is in bytes and includes the NUL: u"1" takes (1 + 1) * 2 = 4.
  DWORD size = DWORD(WideLength(text) + 1) * 2;
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

void WriteSubkey(HKEY classKey, const char16_t* name, const char16_t* text) {
  HKEY subkey = nullptr;
  if (RegCreateKeyExW(classKey, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &subkey, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  SetDefaultText(subkey, text);
  RegCloseKey(subkey);
}

}  // namespace

HRESULT RegisterInputMethodClass(const char16_t* modulePath) {
  WString keyName = ClassKeyName();
  HKEY classKey = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classKey,
                      nullptr) != ERROR_SUCCESS) {
    return E_FAIL;
  }
  SetDefaultText(classKey, kDisplayName);
  WriteSubkey(classKey, u"InProcServer32", modulePath);
  WString iconPath(modulePath);
  // A DefaultIcon value is a file and an icon index, here index 0 in the module itself.
  iconPath.Append(u",0");
  WriteSubkey(classKey, u"DefaultIcon", iconPath);
  WriteSubkey(classKey, u"IsSIPInputMethod", u"1");
  RegCloseKey(classKey);
  return S_OK;
}

HRESULT UnregisterInputMethodClass() {
  WString keyName = ClassKeyName();
  return RegDeleteKeyW(HKEY_CLASSES_ROOT, keyName) == ERROR_SUCCESS ? S_OK : E_FAIL;
}
