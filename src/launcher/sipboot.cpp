// sipboot: run once at start-up. Unless the keyboard's StartUp setting is 0, it makes
// Tavorn's input method the current one of the input panel. Run without arguments (as the
// autostart entry does) it has no window and always ends with exit code 0; --help and
// --version only print, anything else is a usage error.
#include <cstdio>
#include <cstring>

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

constexpr char kUsage[] =
    "usage: sipboot\n"
    "       sipboot --help | --version\n"
    "Makes Tavorn the current input method (unless its StartUp setting is 0), starting\n"
    "siphost when none runs. The autostart entry that \"Set as default\" writes runs it.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("sipboot (Tavorn) %s\n", TAVORN_VERSION_TEXT);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (StartUpEnabled() == 0) {
    return 0;
  }
  CLSID clsid = CLSID_TavornInputMethod;
  SipSetCurrentIM(&clsid);
  return 0;
}
