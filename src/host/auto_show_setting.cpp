// The AutoShow setting, read apart from libatspi (whose GLib headers define TRUE and FALSE).
#include "host/auto_show.h"
#include "platform/control/sip.h"
#include "platform/registry/registry.h"

bool AutoShowWanted(int option) {
  if (option == 0 || option == 1)
    return option == 1;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, platform::kSipSettingsKey, 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return true;
  DWORD value = 1, size = sizeof value, type = REG_NONE;
  LONG result =
      RegQueryValueExW(key, u"AutoShow", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return result != ERROR_SUCCESS || type != REG_DWORD || value != 0;
}
