// The user's own files beside the installed ones: what the keyboard writes goes below
// $XDG_DATA_HOME/tavorn, and each file is read from there first, then from the install folder.
#include <sys/stat.h>

#include "keyboard_fixture.h"

namespace {

// A customtext.txt holding these texts.
std::string TextFile(const std::u16string& texts) {
  // Builds the byte order mark, then each unit with its low byte first, and a single line end
  // after the whole text: "in" gives 2 + 4 * 2 = 10 bytes.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : texts + u"\r\n") {
    bytes += char(unit & 0xFF);
    bytes += char(unit >> 8);
  }
  return bytes;
}

class UserFilesTest : public KeyboardTest {
 protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    // `dir` stays the user's folder; the installation gets a folder of its own.
    install = base / "install";
    std::filesystem::create_directories(install);
    // The folder is removed so that a test can tell whether the keyboard created it.
    std::filesystem::remove_all(dir);
    kb->installDir = Wide(install.string()).c_str();
  }

  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the keyboard reads it.
  void PutInstalled(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories((install / relative).parent_path());
    std::ofstream(install / relative, std::ios::binary) << bytes;
  }

  std::string ReadInstalled(const std::string& relative) {
    std::ifstream in(install / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path install;
};

TEST_F(UserFilesTest, AFirstStartCopiesNothingAndSavesLeaveTheInstallFolderAlone) {
  PutInstalled("customtext.txt", TextFile(u"in"));
  InitKeyboard(true);
  EXPECT_EQ(Narrow(kb->GetCustomText(0)), "in");
  EXPECT_FALSE(std::filesystem::exists(dir)) << "loading wrote into the user's folder";

  kb->SetCustomText(1, u"mine");
  kb->customAlt[0x41] = CustomAltEntry{0x105, 0x104, 3};
  kb->SaveCustomAlt();
  struct stat info;
  // An assertion that stops the test, because info holds nothing usable if stat fails.
  ASSERT_EQ(::stat(dir.c_str(), &info), 0);
  // The mask removes the file type bits, leaving the permissions: access for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // 256 lines after the 2-byte mark, each character and each line end unit taking 2 bytes: 8 bytes
  // for "in", 12 for "mine" and 4 for each of the 254 empty ones, 1038 in all.
  EXPECT_EQ(Read("customtext.txt").size(), 2u + (2 * 2 + 4) + (2 * 4 + 4) + 254 * 4);
  EXPECT_EQ(Read("customalt.dat").size(), 1536u);
  EXPECT_EQ(ReadInstalled("customtext.txt"), TextFile(u"in"));
  EXPECT_FALSE(std::filesystem::exists(install / "customalt.dat"));
}

TEST_F(UserFilesTest, EachFileComesFromTheUsersFolderFirstThenFromTheInstallFolder) {
  std::string installedAlt(1536, '\0');
  // An entry takes 6 bytes, and 256 of them make 1536. 6 * 0x41 = 390 is the low byte of the first
  // field, alt, and its high byte stays 0.
  installedAlt[6 * 0x41] = 'x';
  PutInstalled("customalt.dat", installedAlt);
  PutInstalled("customtext.txt", TextFile(u"installed"));
  Put("customtext.txt", TextFile(u"user"));
  InitKeyboard(true);
  EXPECT_EQ(kb->customAlt[0x41].alt, u'x') << "the user has no customalt.dat of their own";
  EXPECT_EQ(Narrow(kb->GetCustomText(0)), "user");
}

TEST_F(UserFilesTest, TheUsersMapsAndDefinitionsAddToAndOverrideTheInstalledOnes) {
  PutInstalled("LANGUAGE/German.map", "0 0x059 0x059 0x007A 0x005A 0x03 0x0000 0x0000 0x00\n");
  PutInstalled("LANGUAGE/French.map", "0 0x041 0x041 0x0071 0x0051 0x03 0x0000 0x0000 0x00\n");
  // Both folders have a German map, and they differ for key 0x59: 'y' (0x79) shows that the user's
  // was read, 'z' (0x7A) would mean the installed one.
  Put("LANGUAGE/German.map", "0 0x059 0x059 0x0079 0x0059 0x03 0x0000 0x0000 0x00\n");
  Put("LANGUAGE/Mine.map", "0 0x041 0x041 0x00E6 0x00C6 0x03 0x0000 0x0000 0x00\n");
  InitKeyboard(true, u"", u"German", u"Mine");
  EXPECT_EQ(kb->GetKey(0x59).normal, u'y');
  kb->ChangeLanguage();
  EXPECT_EQ(kb->GetKey(0x41).normal, u'\u00e6');
  InitKeyboard(true, u"", u"French");
  EXPECT_EQ(kb->GetKey(0x41).normal, u'q') << "an installed map the user has not replaced";

  // A keyboard of the user's own (the sample Pad keyboard) in place of the built-in one.
  std::filesystem::create_directories(dir / "LAYOUT/VGA/Mine");
  // copy_file does not create folders, so the target folder has to be made first.
  std::filesystem::copy_file(
      std::filesystem::path(TAVORN_SOURCE_DIR) / "data/LAYOUT/VGA/Pad/keyboard.def",
      dir / "LAYOUT/VGA/Mine/keyboard.def");
  InitKeyboard(true, u"Mine");
  // This is where the Pad definition puts key 0x67, which shows that the copy under the name Mine
  // was loaded.
  EXPECT_EQ(kb->GetKey(0x67).rect, R(0, 20, 60, 53));
}

}  // namespace
