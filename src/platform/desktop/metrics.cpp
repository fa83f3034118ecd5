// Screen metrics from the host or the primary screen, the version from the kernel, and their
// test seam.
#include "platform/desktop/metrics.h"

#include <sys/utsname.h>

#include <QGuiApplication>
#include <QScreen>
#include <charconv>
#include <cstring>
#include <mutex>

#include "platform/system/host_services.h"

namespace {

struct ScreenValues {
  int width;
  int height;
  int menuHeight;
};

// Stands in when there is no GUI application or it has no primary screen.
constexpr ScreenValues kHeadlessScreen{800, 600, 0};

// Test overrides shared by all readers; the mutex guards every field, and a value counts only
// while its flag is set.
struct Seam {
  std::mutex mutex;
  bool hasScreen = false;
  ScreenValues screen{};
  bool hasMajor = false;
  int major = 0;
};

Seam& TheSeam() {
  static Seam seam;
  return seam;
}

ScreenValues PrimaryScreen() {
  // The cast gives nullptr for no application and for a plain QCoreApplication, so primaryScreen()
  // is asked only when a GUI application exists.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  QScreen* screen = app != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  if (screen == nullptr) {
    return kHeadlessScreen;
  }
  QRect all = screen->geometry();
  QRect available = screen->availableGeometry();
  // With the screen's bottom at 1079 and the available bottom at 1039 the band is 40. A bar at the
  // top or side leaves both bottoms equal and gives 0.
  int band = all.bottom() - available.bottom();
  return ScreenValues{all.width(), all.height(), band > 0 ? band : 0};
}

// Test values win over the host's, and the host's over Qt's. The lock ends with the inner block,
// so the host and Qt are called without it held.
ScreenValues CurrentScreen() {
  Seam& seam = TheSeam();
  {
    std::lock_guard<std::mutex> lock(seam.mutex);
    if (seam.hasScreen) {
      return seam.screen;
    }
  }
  if (platform::HostServices* host = platform::InstalledHostServices()) {
    if (std::optional<platform::ScreenSize> size = host->Screen())
      return ScreenValues{size->width, size->height, size->menuBarHeight};
  }
  return PrimaryScreen();
}

void KernelVersion(DWORD& major, DWORD& minor, DWORD& build) {
  major = minor = build = 0;
  utsname name{};
  if (uname(&name) == 0) {
    // "6.1.0-13-amd64": the numbers up to the first part that is none. (Parsed here rather
    // than with sscanf, whose engine is otherwise not needed while the panel starts.)
    const char* at = name.release;
    const char* const end = at + std::strlen(at);
    // For the release above, from_chars reads 6, 1 and 0 in turn and stops at '-'. Parts not
    // reached keep the 0 set at the start.
    for (DWORD* part : {&major, &minor, &build}) {
      unsigned value = 0;
      const auto [next, problem] = std::from_chars(at, end, value);
      if (problem != std::errc())
        break;
      *part = value;
      if (next == end || *next != '.')
        break;
      at = next + 1;
    }
  }
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return CurrentScreen().width;
    case SM_CYSCREEN:
      return CurrentScreen().height;
    case SM_CYMENU:
      return CurrentScreen().menuHeight;
    default:
      return 0;
  }
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    return FALSE;
  }
  KernelVersion(info->dwMajorVersion, info->dwMinorVersion, info->dwBuildNumber);
  info->dwPlatformId = 0;
  info->szCSDVersion[0] = 0;
  Seam& seam = TheSeam();
  std::lock_guard<std::mutex> lock(seam.mutex);
  // The override replaces the major number alone; minor and build stay the kernel's.
  if (seam.hasMajor) {
    info->dwMajorVersion = DWORD(seam.major);
  }
  return TRUE;
}

namespace platform {

void SetScreenMetricsForTest(int width, int height, int menuHeight) {
  Seam& seam = TheSeam();
  std::lock_guard<std::mutex> lock(seam.mutex);
  seam.hasScreen = true;
  seam.screen = ScreenValues{width, height, menuHeight};
}

void SetOsMajorVersionForTest(int major) {
  Seam& seam = TheSeam();
  std::lock_guard<std::mutex> lock(seam.mutex);
  seam.hasMajor = true;
  seam.major = major;
}

// Dropping the flags is enough, as the stored values are read only behind them.
void ClearMetricsForTest() {
  Seam& seam = TheSeam();
  std::lock_guard<std::mutex> lock(seam.mutex);
  seam.hasScreen = false;
  seam.hasMajor = false;
}

}  // namespace platform
