// ReadGlobals and WriteGlobals against the store, checked through tavorn-reg.
#include "settings/globals.h"

#include <filesystem>
#include <string>

#include "settings_fixture.h"

namespace {

using GlobalsTest = SettingsFixture;

// Every numeric setting with its default (HiRes follows a 480-pixel screen).
const std::map<std::string, SettingsFixture::Listed> kNumericDefaults = [] {
  const std::pair<const char*, int> defaults[] = {
      {"RefreshFlag", 0},
      {"GestShift", 1},
      {"GestAlt", 1},
      {"GestCtrl", 1},
      {"GestBack", 1},
      {"GestSpace", 1},
      {"GestEnter", 1},
      {"GestSensitivity", 15},
      {"DispShift", 1},
      {"DispCaps", 1},
      {"DispAlt", 1},
      {"DispIntnl", 1},
      {"DispGest", 1},
      {"DispAltChar", 1},
      {"DispShiftChar", 1},
      {"DispLargeFonts", 0},
      {"DispClearType", 0},
      {"DispFontSize", 17},
      {"DispFontBold", 1},
      {"DispNumFontSize", 20},
      {"DispNumFontBold", 1},
      {"DispCalcFontSize", 20},
      {"DispCalcFontBold", 1},
      {"DispTxtFontSize", 13},
      {"DispTxtFontBold", 1},
      {"DispAlphaFontSize", 17},
      {"DispAlphaFontBold", 1},
      {"DispAltFontSize", 13},
      {"DispAltFontBold", 1},
      {"DispLabelFontSize", 13},
      {"DispLabelFontBold", 1},
      {"LangCustomAlt", 1},
      {"KeySound", 0},
      {"KeyRepeatSound", 0},
      {"FnVisible", 0},
      {"Scale", 0},
      {"Debug", 0},
      {"HiRes", 1},
      {"StartUp", 1},
  };
  std::map<std::string, SettingsFixture::Listed> values;
  for (const auto& [name, value] : defaults) {
    // The listing shows numbers as decimal text, so the defaults are turned into the same form.
    values[name] = SettingsFixture::Listed{"REG_DWORD", std::to_string(value)};
  }
  return values;
}();

// The texts besides the "Fn" ones. They have no default: reading does not create them, only
// writing does.
const char* const kTextSettings[] = {"Keyboard",   "Skin",       "LangPrimary",   "LangSecondary",
                                     "DateFormat", "TimeFormat", "DateTimeFormat"};

TEST_F(GlobalsTest, FirstReadOnAnEmptyStoreCreatesEveryNumberAndNoText) {
  // Must come before the read: HiRes gets its default from the screen, and without a known screen
  // it would be 0 instead of 1.
  InitScreenMetrics();
  EXPECT_EQ(ReadGlobals(), 1);
  // Compares the whole list, which also proves that no text was created.
  EXPECT_EQ(ListedValues(), kNumericDefaults);
  // Memory and store differ here: the store receives 0, the record keeps the marker for a missing
  // value.
  EXPECT_EQ(Globals.RefreshFlag, int32_t(RegNoDefault)) << "a missing flag counts as set";
}

TEST_F(GlobalsTest, FirstWriteAddsEveryText) {
  InitScreenMetrics();
  ReadGlobals();
  Globals.Keyboard = u"Standard";
  Globals.FnText[0] = u"Best regards";
  // The argument becomes the RefreshFlag, so it stays 0 in the expected list.
  EXPECT_EQ(WriteGlobals(0), 1);
  auto expected = kNumericDefaults;
  for (const char* name : kTextSettings) {
    expected[name] = Listed{"REG_SZ", ""};
  }
  // 26 letters and 12 function keys make the 38 slots of FnText, "Fn A" in slot 0 and "Fn F12" in
  // slot 37.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    expected[std::string("Fn ") + letter] = Listed{"REG_SZ", ""};
  }
  for (int n = 1; n <= 12; ++n) {
    expected["Fn F" + std::to_string(n)] = Listed{"REG_SZ", ""};
  }
  expected["Keyboard"].data = "Standard";
  expected["Fn A"].data = "Best regards";
  EXPECT_EQ(ListedValues(), expected);
  // Texts are stored with their NUL: (length + 1) * 2 bytes.
  std::string out;
  RunTool("export 'HKLM\\SOFTWARE\\TAVORN' -", &out);
  EXPECT_NE(out.find("\"Skin\"=\"\"\n"), std::string::npos);
}

// Another process's change to a setting this process did not touch survives its write;
// what this process changed wins; stored forms that differ from the record's are mended.
TEST_F(GlobalsTest, WriteKeepsWhatAnotherProcessChangedMeanwhile) {
  InitScreenMetrics();
  StoreNumber(u"DispCaps", 0x10001);  // reads as 1, and is written back as 1
  ReadGlobals();
  // Runs between this process's read and its write, playing the other process.
  ASSERT_EQ(RunTool("set --dword 'HKLM\\SOFTWARE\\TAVORN' DispFontSize 30"), 0);
  ASSERT_EQ(RunTool("set 'HKLM\\SOFTWARE\\TAVORN' Skin Theirs"), 0);
  ASSERT_EQ(RunTool("set --dword 'HKLM\\SOFTWARE\\TAVORN' GestSensitivity 40"), 0);
  // Changed on both sides, 40 in the store and 80 here; the write must leave 80.
  Globals.GestSensitivity = 80;
  Globals.FnText[1] = u"mine";
  WriteGlobals(0);
  auto values = ListedValues();
  // The record still has the 17 it loaded, so this process has not changed it and the 30 in the
  // store is kept.
  EXPECT_EQ(values["DispFontSize"].data, "30");
  EXPECT_EQ(values["Skin"].data, "Theirs");
  EXPECT_EQ(values["GestSensitivity"].data, "80");
  EXPECT_EQ(values["Fn B"].data, "mine");
  EXPECT_EQ(values["DispCaps"].data, "1");
  EXPECT_EQ(values["Keyboard"], (Listed{"REG_SZ", ""})) << "missing texts are added";
  // The record still holds 17: the next read takes the other process's value.
  ReadGlobals();
  EXPECT_EQ(Globals.DispFontSize, 30);
}

TEST_F(GlobalsTest, RefreshFlagIsReadThenResetInTheStore) {
  StoreNumber(u"RefreshFlag", 1);
  ReadGlobals();
  EXPECT_EQ(Globals.RefreshFlag, 1);
  // The same read that delivers the 1 resets it in the store, so a request is seen once: the
  // second read gives 0.
  EXPECT_EQ(ListedValues()["RefreshFlag"].data, "0");
  ReadGlobals();
  EXPECT_EQ(Globals.RefreshFlag, 0);
  EXPECT_EQ(ListedValues()["RefreshFlag"].data, "0");
  WriteGlobals(1);
  // The argument is put into this process's record as well as into the store.
  EXPECT_EQ(Globals.RefreshFlag, 1);
  EXPECT_EQ(ListedValues()["RefreshFlag"].data, "1");
}

TEST_F(GlobalsTest, WrittenSettingsReadBackTheSame) {
  Globals.GestSensitivity = 70;
  // A negative size is stored as an unsigned number of 32 bits: -1 becomes 2^32 - 1 = 4294967295
  // and must come back as -1.
  Globals.DispFontSize = -1;
  Globals.DispClearType = 1;
  Globals.Debug = 0;
  Globals.HiRes = 0;
  Globals.LangPrimary = u"German";
  Globals.LangSecondary = u"Fran\u00E7ais";
  Globals.DateTimeFormat = u"dd.MM.yyyy HH:mm";
  // The last slot, which is checked as index 37 below.
  Globals.FnText[FN_TEXT_COUNT - 1] = u"F12 text";
  WriteGlobals(0);
  EXPECT_EQ(ListedValues()["DispFontSize"].data, "4294967295") << "sign-extended";
  // Clears the record, so that the values compared below can only come from the store.
  ResetGlobals();
  ReadGlobals();
  EXPECT_EQ(Globals.GestSensitivity, 70);
  EXPECT_EQ(Globals.DispFontSize, -1);
  EXPECT_EQ(Globals.DispClearType, 1);
  EXPECT_EQ(Globals.HiRes, 0);
  EXPECT_EQ(std::u16string(Globals.LangSecondary.Text()), u"Fran\u00E7ais");
  EXPECT_EQ(std::u16string(Globals.DateTimeFormat.Text()), u"dd.MM.yyyy HH:mm");
  EXPECT_EQ(std::u16string(Globals.FnText[37].Text()), u"F12 text");
}

TEST_F(GlobalsTest, CustomTextsLandInTheirSlots) {
  // The first and last slot of each group, where an error in the slot arithmetic would show. Each
  // value holds its own name, so a text in the wrong slot is recognised.
  const std::pair<const char16_t*, int> slots[] = {
      {u"Fn A", 0}, {u"Fn Z", 25}, {u"Fn F1", 26}, {u"Fn F12", 37}};
  for (const auto& [name, slot] : slots) {
    StoreRaw(name, REG_SZ, TextBytes(name));
  }
  ReadGlobals();
  for (const auto& [name, slot] : slots) {
    EXPECT_EQ(std::u16string(Globals.FnText[slot].Text()), name) << slot;
  }
  // "Fn B" was not stored, so its slot stays empty.
  EXPECT_TRUE(Globals.FnText[1].IsEmpty());
}

TEST_F(GlobalsTest, DefaultsHoldBeforeTheFirstLoad) {
  // No load has run yet; these are the values the record starts with.
  EXPECT_EQ(std::u16string(Globals.SettingsKey.Text()), u"\\SOFTWARE\\TAVORN");
  EXPECT_EQ(Globals.Debug, 0);
  EXPECT_EQ(Globals.GestSensitivity, 15);
  EXPECT_EQ(Globals.DispNumFontSize, 20);
  EXPECT_EQ(Globals.StartUp, 1);
  EXPECT_EQ(Globals.HiRes, 0) << "no screen seen yet";
  EXPECT_TRUE(Globals.Keyboard.IsEmpty());
}

TEST_F(GlobalsTest, DocumentsFolderOrTheShellFoldersValue) {
  std::string docs = Scratch() + "/Documents";
  // Widens each char on its own, which is correct only while the scratch path is ASCII.
  const std::u16string docs16(docs.begin(), docs.end());
  const char* old = std::getenv("XDG_DOCUMENTS_DIR");
  // Copied before setenv, which may invalidate the pointer. Later `old` is only compared with
  // null, to tell an unset variable from an empty one.
  std::string oldValue = old != nullptr ? old : "";
  setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  ReadGlobals();
  // The folder does not exist at this point; its name is used all the same, as the store offers no
  // other.
  EXPECT_EQ(std::u16string(Globals.DocumentsDir.Text()), docs16) << "created when first needed";
  // A relative value would name a folder below the working folder.
  StoreRaw(u"My Documents", REG_SZ, TextBytes(u"\\My Documents"), HKEY_LOCAL_MACHINE,
           u"\\Explorer\\Shell Folders");
  ReadGlobals();
  EXPECT_EQ(std::u16string(Globals.DocumentsDir.Text()), docs16);
  StoreRaw(u"My Documents", REG_SZ, TextBytes(u"/media/card/Documents"), HKEY_LOCAL_MACHINE,
           u"\\Explorer\\Shell Folders");
  ReadGlobals();
  // An absolute path in the store wins while the folder from the environment is missing.
  EXPECT_EQ(std::u16string(Globals.DocumentsDir.Text()), u"/media/card/Documents");
  // Once that folder exists it takes precedence again, although the store still names the other
  // one.
  std::filesystem::create_directories(docs);
  ReadGlobals();
  EXPECT_EQ(std::u16string(Globals.DocumentsDir.Text()), docs16);
  old != nullptr ? setenv("XDG_DOCUMENTS_DIR", oldValue.c_str(), 1) : unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(GlobalsTest, AnUnusableStoreGivesDefaultsAndStopsNothing) {
  // /proc/version is a file, so neither a folder nor a database can be created below it.
  platform::SetRegistryPathForTest("/proc/version/registry.sqlite3");
  // Differs from the default 17, which shows that the read replaces old values even when the store
  // cannot be opened.
  Globals.DispFontSize = 30;
  EXPECT_EQ(ReadGlobals(), 1);
  EXPECT_EQ(Globals.DispFontSize, 17);
  EXPECT_EQ(Globals.RefreshFlag, int32_t(RegNoDefault));
  // Writing reports 1 as well, so a caller cannot tell from the result that nothing was stored.
  EXPECT_EQ(WriteGlobals(1), 1);
}

}  // namespace
