// The debug log's file: where, when, and exactly which bytes.
#include "settings/debug_log.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/globals.h"
#include "settings_fixture.h"

namespace {

// Points the state folder at the scratch folder for each test, so that the log starts out missing
// and the user's own is not touched.
class DebugLogTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    const char* old = std::getenv("XDG_STATE_HOME");
    // Copied at once, because setenv may invalidate the pointer. An unset and an empty variable
    // both become "", and TearDown then unsets it.
    oldState_ = old != nullptr ? old : "";
    setenv("XDG_STATE_HOME", (Scratch() + "/state").c_str(), 1);
  }

  void TearDown() override {
    oldState_.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", oldState_.c_str(), 1);
    SettingsFixture::TearDown();
  }

  std::string LogFile() const { return Scratch() + "/state/tavorn/tavorn.txt"; }

  // A missing file reads as an empty string.
  std::string LogBytes() const {
    std::ifstream in(LogFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // UTF-16LE bytes of an ASCII text followed by CR LF.
  static std::string Line(const std::string& text) {
    std::string bytes;
    for (char c : text + "\r\n") {
      bytes.push_back(c);
      bytes.push_back('\0');
    }
    return bytes;
  }

  // Contains no zero byte, so std::string(kBom) has exactly its two bytes.
  static constexpr const char* kBom = "\xFF\xFE";

 private:
  std::string oldState_;
};

TEST_F(DebugLogTest, NothingIsWrittenWhileDebugIsOff) {
  DebugPrint(u"CKeyboard::Init - begin");
  ReadGlobals();
  // Not even the folder may be created while tracing is off.
  EXPECT_FALSE(std::filesystem::exists(Scratch() + "/state"));
}

TEST_F(DebugLogTest, LinesAreUtf16WithOneByteOrderMark) {
  Globals.Debug = 1;
  DebugPrint(u"CKeyboard::Init - begin");
  EXPECT_EQ(LogBytes(), std::string(kBom) + Line("CKeyboard::Init - begin"));
  DebugPrint(u"%-15.15s: %04X (%04X)", u"GetChar", 0x20AC, 0x45);
  DebugPrint(u"%-15.15s: %c", u"SendCharEventsLonger", u'\u20AC');
  // %-15.15s pads and cuts to 15 characters: "GetChar" gets 8 spaces, "SendCharEventsLonger" ends
  // after its L.
  std::string expected = std::string(kBom) + Line("CKeyboard::Init - begin") +
                         Line("GetChar        : 20AC (0045)") + Line("SendCharEventsL: ");
  // CR LF takes the last 4 bytes. U+20AC has its low byte first, and Line could not produce it
  // from a char.
  expected.insert(expected.size() - 4, "\xAC\x20", 2);  // the euro sign before CR LF
  EXPECT_EQ(LogBytes(), expected);
}

TEST_F(DebugLogTest, LongMessagesAreCutTo1023Characters) {
  Globals.Debug = 1;
  std::u16string text(2000, u'x');
  DebugPrint(u"%s", text.c_str());
  // The limit applies to the message alone; the line end still follows in full.
  EXPECT_EQ(LogBytes(), std::string(kBom) + Line(std::string(1023, 'x')));
}

TEST_F(DebugLogTest, FileIsPrivateAndComesBackAfterDeletion) {
  Globals.Debug = 1;
  DebugPrint(u"Showing");
  struct stat info {};
  ASSERT_EQ(stat(LogFile().c_str(), &info), 0);
  // The mask drops the file type bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::filesystem::remove(LogFile());
  DebugPrint(u"Hiding");
  // The new file begins with its own byte order mark.
  EXPECT_EQ(LogBytes(), std::string(kBom) + Line("Hiding"));
}

TEST_F(DebugLogTest, TracingFollowsTheLoadedSetting) {
  StoreNumber(u"Debug", 1);
  ReadGlobals();  // Debug is still 0 when the load begins
  // The setting takes effect during the load, so the end is logged but not the beginning.
  EXPECT_EQ(LogBytes(), std::string(kBom) + Line("ReadGlobals - end"));
  StoreNumber(u"Debug", 0);
  ReadGlobals();
  // The reverse on switching off: the beginning is logged under the old value 1, the end no
  // longer.
  EXPECT_EQ(LogBytes(),
            std::string(kBom) + Line("ReadGlobals - end") + Line("ReadGlobals - begin"));
}

TEST_F(DebugLogTest, AnUnwritableLogDropsTheMessage) {
  Globals.Debug = 1;
  std::filesystem::create_directories(Scratch() + "/state");
  // The file takes the name of the log's folder, so that folder cannot be created. The temporary
  // stream is closed at the end of the statement.
  std::ofstream(Scratch() + "/state/tavorn") << "a file where the folder should be";
  DebugPrint(u"Select ok");
  EXPECT_FALSE(std::filesystem::is_directory(Scratch() + "/state/tavorn"));
}

}  // namespace
