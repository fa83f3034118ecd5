// The options of an installed keyboard: the lists show the user's own keyboards, skins and
// languages ($XDG_DATA_HOME/tavorn) with the installed ones, and the autostart entry names
// the installed launcher.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "options/option_controls.h"
#include "options/option_ids.h"
#include "options/option_lists.h"
#include "options/options_fixture.h"
#include "options/startup_shortcut.h"
#include "settings/globals.h"

namespace {

using Names = std::vector<QString>;

// Gives each test a second folder tree, the user's own, beside the install folder of the base
// fixture, so a name can exist in one tree or in both.
class InstalledOptionsTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    ASSERT_TRUE(dataHome.isValid());
    // The last argument replaces a value already in the environment, so the lists can't pick up
    // entries from the real data folder of whoever runs the tests.
    setenv("XDG_DATA_HOME", dataHome.path().toUtf8().constData(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    OptionsTest::TearDown();
  }

  // With `folder` set, the path itself is made as a folder. Otherwise its parent is made and an
  // empty file put there: "LANGUAGE/Mine.map" gives tavorn/LANGUAGE with Mine.map in it.
  void MakeOwn(const QString& path, bool folder) {
    const QString full = dataHome.filePath("tavorn/" + path);
    ASSERT_TRUE(QDir().mkpath(folder ? full : QFileInfo(full).path()));
    if (!folder) {
      QFile file(full);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }

  QTemporaryDir dataHome;
};

// Pad, Standard and German.map exist in both trees, so they would show twice if the two were
// simply joined.
TEST_F(InstalledOptionsTest, ListsShowTheUsersOwnEntriesWithTheInstalledOnesEachNameOnce) {
  MakeFolder("LAYOUT/VGA/Standard");
  MakeFolder("LAYOUT/VGA/Pad");
  MakeFile("LANGUAGE/German.map");
  MakeOwn("LAYOUT/VGA/Mine", true);
  MakeOwn("LAYOUT/VGA/Pad", true);
  MakeOwn("LAYOUT/VGA/Standard/Night", true);
  MakeOwn("LANGUAGE/German.map", false);
  MakeOwn("LANGUAGE/Mine.map", false);
  // Stored before the dialog opens, so that the selected keyboard is one that only the user's tree
  // has.
  StoreText(u"Keyboard", u"Mine");
  auto dialog = OpenDialog();
  QComboBox* keyboards = ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST);
  EXPECT_EQ(Entries(keyboards), (Names{"Mine", "Pad", "Standard"}));
  EXPECT_EQ(ListText(keyboards), "Mine");
  // The list is filled again for Standard because Mine is the selected keyboard. Night lies in the
  // user's tree only, under a keyboard that is also installed.
  FillSkinList(ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST), u"Standard", nullptr);
  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST)),
            (Names{"", "Default", "Night"}));
  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_LANGUAGE, IDC_PRIMARY_LANGUAGE)),
            (Names{"English", "German", "Mine"}));
}

TEST_F(InstalledOptionsTest, TheAutostartEntryNamesTheLauncherOfTheInstallation) {
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  ASSERT_TRUE(QDir().mkpath(prefix.filePath("lib/tavorn")));
  ASSERT_TRUE(QDir().mkpath(prefix.filePath("bin")));
  Globals.InstallDir =
      WString(reinterpret_cast<const char16_t*>(prefix.filePath("lib/tavorn").utf16()));
  EXPECT_EQ(QString::fromStdU16String(LauncherPath()), prefix.filePath("lib/tavorn/sipboot"))
      << "with no launcher anywhere, the one beside the module";

  QFile launcher(prefix.filePath("bin/sipboot"));
  ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
  launcher.close();
  EXPECT_EQ(QString::fromStdU16String(LauncherPath()), prefix.filePath("lib/tavorn/sipboot"))
      << "a file that is no program is no launcher";
  // Only the execute permission changes here, and it moves the answer from the module's folder to
  // bin.
  launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(QString::fromStdU16String(LauncherPath()), prefix.filePath("bin/sipboot"));

  Globals.StartUp = 1;
  UpdateStartupShortcut();
  QFile entry(QString::fromStdU16String(StartupShortcutPath()));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(entry.readAll().contains(
      ("\nExec=" + DesktopEntryExec(prefix.filePath("bin/sipboot").toStdString()) + "\n").c_str()));
}

}  // namespace
