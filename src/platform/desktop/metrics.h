#pragma once
// Screen metrics and the operating system version.
//
// The screen is the primary screen of the running Qt application; SM_CYMENU is the band
// the desktop reserves at the bottom of that screen (its geometry less its available
// geometry), 0 when there is none. Without an application the screen is 800 x 600 with
// no band. A host may fix the screen itself (HostServices::Screen). The version is the
// kernel's (uname).
#include "platform/system/types.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYMENU = 15;

// The metric by index; 0 for an index not listed above.
int GetSystemMetrics(int index);

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;  // set by the caller to sizeof(OSVERSIONINFOW)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};

// Fills the version; FALSE when `info` is null or its size field is too small.
BOOL GetVersionExW(OSVERSIONINFOW* info);

namespace platform {

// Test seams: fixed values in place of the real screen and version until cleared.
void SetScreenMetricsForTest(int width, int height, int menuHeight);
void SetOsMajorVersionForTest(int major);
void ClearMetricsForTest();

}  // namespace platform
