// InitScreenMetrics: install folder, screen class and the menu bar height.
#include <string>

#include "settings/globals.h"
#include "settings_fixture.h"

namespace {

using ScreenMetricsTest = SettingsFixture;

// InstallDir takes the folder override as it is, and with no stored value MenuBarHeight equals the
// system menu height.
TEST_F(ScreenMetricsTest, DeviceValuesComeFromThePlatform) {
  platform::SetScreenMetricsForTest(480, 640, 26);
  platform::SetOsMajorVersionForTest(5);
  platform::SetModuleFolderForTest(u"/usr/lib/tavorn");
  InitScreenMetrics();
  EXPECT_EQ(std::u16string(Globals.InstallDir.Text()), u"/usr/lib/tavorn");
  EXPECT_EQ(Globals.ScreenWidth, 480);
  EXPECT_EQ(Globals.ScreenHeight, 640);
  EXPECT_EQ(Globals.SystemMenuHeight, 26);
  EXPECT_EQ(Globals.MenuBarHeight, 26);
  EXPECT_EQ(Globals.OsMajorVersion, 5);
  // Passing nullptr drops the override, so the second InitScreenMetrics has to find the folder of
  // the real module, which is the build's bin folder.
  platform::SetModuleFolderForTest(nullptr);
  InitScreenMetrics();
  std::string bin = std::string(TAVORN_BINARY_DIR) + "/bin";
  EXPECT_EQ(std::u16string(Globals.InstallDir.Text()), std::u16string(bin.begin(), bin.end()))
      << "the folder of the binary the settings code is linked into";
}

TEST_F(ScreenMetricsTest, MenuBarHeightFromTheStoreAndOlderSystems) {
  struct Case {
    int os;
    int stored;  // -1: missing
    int expected;
  };
  // On system 4 a stored 52 gives the system height 26, yet 40 and 30 are taken as stored, and on
  // 5 the same 52 stands. A missing value and a stored 0 both fall back to 26.
  const Case cases[] = {
      {4, 52, 26}, {4, 40, 40}, {4, 30, 30}, {5, 52, 52}, {4, -1, 26}, {4, 0, 26}, {6, 70, 70},
  };
  for (const Case& c : cases) {
    // Without this the missing-value row would read the 52 left by the row before it.
    RegDeleteKeyW(HKEY_CURRENT_USER, u"ControlPanel");
    if (c.stored >= 0) {
      StoreNumber(u"MenuBarHeight", DWORD(c.stored), HKEY_CURRENT_USER, u"\\ControlPanel\\Sip");
    }
    platform::SetScreenMetricsForTest(240, 320, 26);
    platform::SetOsMajorVersionForTest(c.os);
    InitScreenMetrics();
    EXPECT_EQ(Globals.MenuBarHeight, c.expected) << "os " << c.os << " stored " << c.stored;
  }
  // The last row left 70 stored, so it is removed before checking that a read adds nothing.
  // ListedValues also expects the tool to succeed, so the key itself must exist by then, just
  // without values.
  RegDeleteKeyW(HKEY_CURRENT_USER, u"ControlPanel");
  InitScreenMetrics();
  EXPECT_TRUE(ListedValues("HKCU\\ControlPanel\\Sip").empty()) << "reading creates no value";
}

TEST_F(ScreenMetricsTest, ScreenClassFollowsTheWidestScreenSeen) {
  platform::SetScreenMetricsForTest(320, 240, 26);
  InitScreenMetrics();
  EXPECT_EQ(Globals.HiResScreen, 0);
  ReadGlobals();
  EXPECT_EQ(Globals.HiRes, 0);
  EXPECT_EQ(ListedValues()["HiRes"].data, "0");

  // The first ReadGlobals stored HiRes as 0. That value has to go, or the next ReadGlobals would
  // find it instead of deriving HiRes from HiResScreen.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE");
  platform::SetScreenMetricsForTest(480, 640, 26);
  InitScreenMetrics();
  EXPECT_EQ(Globals.HiResScreen, 1);
  ReadGlobals();
  EXPECT_EQ(Globals.HiRes, 1);
  EXPECT_EQ(ListedValues()["HiRes"].data, "1");

  // Globals is not reset between the steps, so the order matters: the narrow screen must come
  // after the wide one to show that the flag sticks.
  platform::SetScreenMetricsForTest(320, 240, 26);
  InitScreenMetrics();
  EXPECT_EQ(Globals.HiResScreen, 1) << "never set back";
}

}  // namespace
