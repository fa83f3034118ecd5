// customalt.dat and customtext.txt.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <system_error>
#include <utility>

#include "keyboard_fixture.h"

namespace {

// Checks how the user's texts and custom AltGr entries move between memory and disk. SetCustomText
// stores a text and rewrites the whole text file at once, whereas changes to customAlt wait for
// SaveCustomAlt. The text file is UTF-16 with a byte order mark and 256 CR LF lines; the other
// holds 256 records of 6 bytes. Tests plant or read raw bytes in the fixture's folder, which
// serves as both install and data folder. This helper writes the low byte first and adds no mark,
// so callers put FF FE in front themselves.
std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += char(unit & 0xFF);
    bytes += char(unit >> 8);
  }
  return bytes;
}

TEST_F(KeyboardTest, CustomTextAccessors) {
  EXPECT_STREQ(Narrow(kb->GetCustomText(256)).c_str(), "");
  EXPECT_STREQ(Narrow(kb->GetCustomText(7)).c_str(), "");
  // Slots run from 0 to 255; a write beyond them is dropped and does not even create the file.
  kb->SetCustomText(300, u"lost");
  EXPECT_FALSE(Exists("customtext.txt"));
  kb->SetCustomText(5, u"five");
  kb->SetCustomText(6, u"six\u00e9");
  EXPECT_EQ(Narrow(kb->GetCustomText(5)), "five");
  kb->SetCustomText(5, u"");
  EXPECT_EQ(Narrow(kb->GetCustomText(5)), "");
  kb->SetCustomText(6, nullptr);
  EXPECT_FALSE(kb->customText[6].HasBuffer());
}

TEST_F(KeyboardTest, CustomTextFileLayout) {
  kb->SetCustomText(1, u"ab");
  kb->SetCustomText(255, u"\u20ac");
  kb->SetCustomText(5, u"x");
  kb->SetCustomText(5, u"");  // the sixth line is empty again
  std::string expected = "\xFF\xFE";
  for (int i = 0; i < 256; ++i) {
    expected += Utf16(i == 1 ? u"ab" : i == 255 ? u"\u20ac" : u"") + Utf16(u"\r\n");
  }
  std::string written = Read("customtext.txt");
  // The mark takes 2 bytes, 256 line ends take 4 each, "ab" takes 4 and the euro sign 2, 1032 in
  // all.
  EXPECT_EQ(written.size(), 2u + 256 * 4 + 2 * 2 + 2 * 1);
  EXPECT_EQ(written, expected);
}

TEST_F(KeyboardTest, CustomTextWithLineBreaksKeepsTheLaterTextsInPlace) {
  // A line ends only at CR LF, so the line feed is dropped and the carriage return kept. Stored
  // unchanged, this text would fill two lines and push "after" from slot 2 to slot 3.
  kb->SetCustomText(1, u"two\r\nlines");
  kb->SetCustomText(2, u"after");
  kb->SetCustomText(3, u"\n");
  EXPECT_EQ(Narrow(kb->GetCustomText(1)), "two\rlines");
  EXPECT_FALSE(kb->customText[3].HasBuffer());
  // Emptied in memory only, so "after" can come back only from the file.
  kb->customText[2] = WString();
  EXPECT_TRUE(kb->LoadCustomText());
  EXPECT_EQ(Narrow(kb->GetCustomText(1)), "two\rlines");
  EXPECT_EQ(Narrow(kb->GetCustomText(2)), "after");
}

TEST_F(KeyboardTest, CustomTextLoadKeepsTextsPastTheLastLine) {
  kb->customText[3] = u"kept";
  kb->customText[0] = u"replaced";
  // The last line has no CR LF and still counts. The file has three lines, so slot 3 is not
  // touched.
  Put("customtext.txt", "\xFF\xFE" + Utf16(u"zero\r\n\r\ntwo"));
  EXPECT_TRUE(kb->LoadCustomText());
  EXPECT_EQ(Narrow(kb->GetCustomText(0)), "zero");
  EXPECT_EQ(Narrow(kb->GetCustomText(1)), "");
  EXPECT_EQ(Narrow(kb->GetCustomText(2)), "two");
  EXPECT_EQ(Narrow(kb->GetCustomText(3)), "kept");

  // More than 256 lines: the rest are ignored.
  std::u16string many;
  for (int i = 0; i < 300; ++i)
    many += u"L" + Wide(std::to_string(i)) + u"\r\n";
  Put("customtext.txt", "\xFF\xFE" + Utf16(many));
  EXPECT_TRUE(kb->LoadCustomText());
  EXPECT_EQ(Narrow(kb->GetCustomText(255)), "L255");

  std::filesystem::remove(dir / "customtext.txt");
  // A missing file reports false and leaves the loaded texts alone.
  EXPECT_FALSE(kb->LoadCustomText());
  EXPECT_EQ(Narrow(kb->GetCustomText(255)), "L255");
}

TEST_F(KeyboardTest, HandMadeEightBitCustomTextIsReadAsWindows1252) {
  // Without a byte order mark the bytes are read as 8-bit text: 0xE9 becomes U+00E9, which is C3
  // A9 in UTF-8.
  Put("customtext.txt", "caf\xE9\r\nsecond\r\n");
  EXPECT_TRUE(kb->LoadCustomText());
  EXPECT_EQ(Narrow(kb->GetCustomText(0)), "caf\xC3\xA9");
  EXPECT_EQ(Narrow(kb->GetCustomText(1)), "second");
}

TEST_F(KeyboardTest, CustomAltSurvivesSaveAndReload) {
  kb->customAlt[0x41] = CustomAltEntry{0x105, 0x104, 3};
  EXPECT_TRUE(kb->SaveCustomAlt());
  std::string bytes = Read("customalt.dat");
  ASSERT_EQ(bytes.size(), 1536u);
  // A record is three 16-bit values, low byte first: 0x105 is stored as 05 01. Key 0x41 starts at
  // byte 6 * 65 = 390. The explicit length keeps the final zero byte in the expected string.
  EXPECT_EQ(bytes.substr(6 * 0x41, 6), std::string("\x05\x01\x04\x01\x03\x00", 6));
  auto other = std::make_unique<CKeyboard>(TestModule(), nullptr);
  other->installDir = kb->installDir;
  EXPECT_TRUE(other->LoadCustomAlt());
  EXPECT_EQ(std::memcmp(other->customAlt, kb->customAlt, sizeof kb->customAlt), 0);
}

TEST_F(KeyboardTest, ShortCustomAltFileReplacesOnlyWhatItCovers) {
  for (auto& entry : kb->customAlt)
    entry = CustomAltEntry{0x1111, 0x2222, 1};
  std::string bytes;
  // 100 records make 600 bytes, so entry 99 is the last one replaced and entry 100 keeps its old
  // values.
  for (int i = 0; i < 100; ++i)
    bytes += std::string("\x01\x00\x02\x00\x03\x00", 6);
  Put("customalt.dat", bytes);
  EXPECT_TRUE(kb->LoadCustomAlt());
  EXPECT_EQ(kb->customAlt[99].alt, 1);
  EXPECT_EQ(kb->customAlt[99].flags, 3);
  EXPECT_EQ(kb->customAlt[100].alt, 0x1111);
  EXPECT_EQ(kb->customAlt[255].altShifted, 0x2222);
  // A longer file gives its first 1536 bytes.
  Put("customalt.dat", std::string(1536, '\0') + "garbage");
  EXPECT_TRUE(kb->LoadCustomAlt());
  EXPECT_EQ(kb->customAlt[255].alt, 0);
  std::filesystem::remove(dir / "customalt.dat");
  kb->customAlt[1].alt = 9;
  EXPECT_FALSE(kb->LoadCustomAlt());
  EXPECT_EQ(kb->customAlt[1].alt, 9);
}

// Saves replace the file as a whole: a save that fails half way (here: a file size limit,
// as a full disk would) leaves the previous file whole and no temporary file behind.
TEST_F(KeyboardTest, FailedSavesLeaveThePreviousFileWhole) {
  kb->SetCustomText(0, u"first");
  std::string before = Read("customtext.txt");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error instead.
  auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // Both files need more than 64 bytes: the text file at least 1026, the other 1536.
  tiny.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  kb->SetCustomText(0, u"second");
  kb->customAlt[2].alt = 7;
  // The result is true although no file appears, so it does not tell whether the data reached the
  // disk.
  EXPECT_TRUE(kb->SaveCustomAlt());
  // The limit and handler belong to the whole process and are put back before later writes. The
  // check above is an EXPECT, so its failure cannot skip this.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(Read("customtext.txt"), before);
  EXPECT_FALSE(Exists("customalt.dat"));
  EXPECT_EQ(Narrow(kb->GetCustomText(0)), "second");  // memory keeps the new value
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename(), "customtext.txt");
  }
  // The next save that can be written brings the file up to date.
  kb->SetCustomText(1, u"x");
  EXPECT_NE(Read("customtext.txt"), before);
  // A second object knows only what is on disk. It finds "second" in slot 0 because saving slot 1
  // wrote all the texts.
  auto reread = std::make_unique<CKeyboard>(TestModule(), nullptr);
  reread->installDir = kb->installDir;
  reread->LoadCustomText();
  EXPECT_EQ(Narrow(reread->GetCustomText(0)), "second");
}

TEST_F(KeyboardTest, LoadKeyboardReadsBothCustomFiles) {
  kb->customAlt[0x41] = CustomAltEntry{0x105, 0x104, 3};
  kb->SaveCustomAlt();
  kb->SetCustomText(17, u"hello");
  auto fresh = std::make_unique<CKeyboard>(TestModule(), nullptr);
  fresh->installDir = kb->installDir;
  fresh->hiRes = 1;
  // Init alone has to read both files; no load is called here.
  fresh->Init();
  EXPECT_EQ(fresh->customAlt[0x41].alt, 0x105);
  EXPECT_EQ(Narrow(fresh->GetCustomText(17)), "hello");
}

// Whether a file existed, and when it was last written.
class RootFile {
 public:
  // State() reads path_, so path_ must stay declared ahead of before_: members are initialised in
  // declaration order.
  explicit RootFile(const char* path) : path_(path), before_(State()) {}
  bool Untouched() const { return State() == before_; }

 private:
  std::pair<bool, std::filesystem::file_time_type> State() const {
    std::error_code error;
    auto time = std::filesystem::last_write_time(path_, error);
    // A missing file gets a fixed time, so two looks at an absent file compare equal.
    return {!error, error ? std::filesystem::file_time_type{} : time};
  }
  std::filesystem::path path_;
  std::pair<bool, std::filesystem::file_time_type> before_;
};

// Without an install folder the user files are nowhere: saves write nothing (neither at the
// root nor in the working folder) and loads find nothing.
TEST_F(KeyboardTest, WithoutAnInstallFolderThereAreNoCustomFiles) {
  // Other programs on the machine may have left such files at the root: they must stay as
  // they are.
  const RootFile rootText("/customtext.txt");
  const RootFile rootAlt("/customalt.dat");
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // These decoys lie in the working folder under the real names; a load that fell back to a bare
  // file name would pick them up and change slot 0 and entry 0x41.
  Put("customtext.txt", "in the working folder\r\n");
  Put("customalt.dat", std::string(1536, '\x01'));
  kb->installDir = WString();
  kb->SetCustomText(0, u"kept in memory");
  kb->customAlt[0x41] = CustomAltEntry{0x105, 0x104, 3};
  EXPECT_TRUE(kb->SaveCustomAlt());
  kb->customAlt[0x41] = CustomAltEntry{};
  EXPECT_FALSE(kb->LoadCustomAlt());
  EXPECT_FALSE(kb->LoadCustomText());
  // Restored before TearDown deletes the folder, which would otherwise still be the working folder
  // of later tests.
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(kb->customAlt[0x41].alt, 0);
  EXPECT_EQ(Narrow(kb->GetCustomText(0)), "kept in memory");
  EXPECT_TRUE(rootText.Untouched());
  EXPECT_TRUE(rootAlt.Untouched());
  EXPECT_EQ(Read("customtext.txt"), "in the working folder\r\n");
  EXPECT_EQ(Read("customalt.dat"), std::string(1536, '\x01'));
}

}  // namespace
