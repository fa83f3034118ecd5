// sipboot: run once at start-up. Unless the keyboard's StartUp setting is 0, it makes
// Tavorn's input method the current one of the input panel. It reads no arguments, has
// no window and always ends with exit code 0.
#include "contract/module_exports.h"
#include "platform/control/sip.h"
#include "platform/registry/registry.h"

namespace {

// The StartUp setting as a 32-bit number; a missing key or an unreadable value counts as
// enabled. All 32 bits count, so 65536 enables although the keyboard reads it as 0.
DWORD StartUpEnabled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tavorn", 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS) {
    return 1;
  }
  DWORD enable = 1;
  BYTE buffer[4] = {0, 0, 0, 0};
  DWORD size = sizeof buffer;
  if (RegQueryValueExW(key, u"StartUp", nullptr, nullptr, buffer, &size) == ERROR_SUCCESS) {
    enable =
        DWORD(buffer[0]) | DWORD(buffer[1]) << 8 | DWORD(buffer[2]) << 16 | DWORD(buffer[3]) << 24;
  }
  RegCloseKey(key);
  return enable;
}

}  // namespace

int main() {
  if (StartUpEnabled() == 0) {
    return 0;
  }
  CLSID clsid = CLSID_TavornInputMethod;
  SipSetCurrentIM(&clsid);
  return 0;
}
