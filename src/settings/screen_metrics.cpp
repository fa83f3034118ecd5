// InitScreenMetrics: the values that come from the device rather than from the user.
#include "platform/desktop/metrics.h"
#include "platform/system/module.h"
#include "settings/globals.h"

namespace {

constexpr const char16_t* kSipKeyPath = u"\\ControlPanel\\Sip";
constexpr const char16_t* kMenuBarHeightName = u"MenuBarHeight";
constexpr int32_t kHiResWidth = 480;

// The folder of the module this code is linked into (libtavorn.so in a real run).
WString ModuleInstallDir() {
  HMODULE self = platform::ModuleFromAddress(reinterpret_cast<const void*>(&InitScreenMetrics));
  return WString(platform::ModuleFolder(self).c_str());
}

int32_t OsMajorVersion() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExW(&version) ? int32_t(version.dwMajorVersion) : 0;
}

}  // namespace

void InitScreenMetrics() {
  Globals.InstallDir = ModuleInstallDir();
  Globals.OsMajorVersion = OsMajorVersion();
  Globals.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  Globals.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  Globals.SystemMenuHeight = GetSystemMetrics(SM_CYMENU);

  RegKey sip(HKEY_CURRENT_USER, kSipKeyPath);
  DWORD read = sip.ReadDword(kMenuBarHeightName, RegNoDefault);
  bool present = read != RegNoDefault && read != 0;
  int32_t stored = int32_t(read);
  Globals.MenuBarHeight = present ? stored : Globals.SystemMenuHeight;

  if (Globals.ScreenWidth >= kHiResWidth) {
    Globals.HiResScreen = 1;
  }
  // Older systems stored the height in doubled units.
  if (Globals.OsMajorVersion < 5 && present && stored > 32 &&
      stored >= 2 * Globals.SystemMenuHeight) {
    Globals.MenuBarHeight = stored / 2;
  }
}
