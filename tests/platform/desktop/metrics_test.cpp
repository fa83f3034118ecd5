// Screen metrics and version: the seam, the headless default, and the Qt screen.
#include "platform/desktop/metrics.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace {

// The fixed metrics are state of the whole process, so they are cleared after each test; otherwise
// the tests of the real version and screen would read the numbers set here.
class MetricsTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearMetricsForTest(); }
};

TEST_F(MetricsTest, SeamFixesScreenAndVersion) {
  platform::SetScreenMetricsForTest(480, 640, 26);
  platform::SetOsMajorVersionForTest(4);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 26);
  // An index with no metric behind it reads as 0.
  EXPECT_EQ(GetSystemMetrics(12345), 0);
  OSVERSIONINFOW version{};
  // The size must be filled in before the call; a wrong one makes it fail, as the headless test
  // shows with 4.
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExW(&version));
  EXPECT_EQ(version.dwMajorVersion, 4u);
}

TEST_F(MetricsTest, WithoutTheSeamTheVersionIsTheKernels) {
  utsname name{};
  ASSERT_EQ(uname(&name), 0);
  unsigned major = 0, minor = 0, build = 0;
  // Reads the leading numbers and ignores any suffix: "6.8.0-45-generic" gives 6, 8 and 0. Parts
  // that are absent keep their 0.
  std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExW(&version));
  EXPECT_EQ(version.dwMajorVersion, major) << name.release;
  EXPECT_EQ(version.dwMinorVersion, minor) << name.release;
  EXPECT_EQ(version.dwBuildNumber, build) << name.release;
}

TEST_F(MetricsTest, WithoutAnApplicationTheScreenIsTheDefault) {
  // The default applies only while no application object exists, so this stops the test if one is
  // already there.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 0);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExW(&version));
  EXPECT_GE(version.dwMajorVersion, 2u) << "the kernel's version";
  version.dwOSVersionInfoSize = 4;
  EXPECT_FALSE(GetVersionExW(&version));
  EXPECT_FALSE(GetVersionExW(nullptr));
}

TEST_F(MetricsTest, WithAnApplicationThePrimaryScreenCounts) {
  // The last argument, 0, keeps a platform the environment has already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt keeps references to argc and argv, so they are declared before app and outlive it.
  int argc = 1;
  char name[] = "metrics_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen->geometry().width());
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen->geometry().height());
  // The menu height is the strip at the bottom of the screen that is not available to windows:
  // with last rows 599 and 573 it would be 26.
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU),
            screen->geometry().bottom() - screen->availableGeometry().bottom());
}

}  // namespace
