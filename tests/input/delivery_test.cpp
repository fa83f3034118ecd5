// Key delivery: strings, the key-sound request, the shown state of keys and their log lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "input/key_delivery.h"
#include "input_fixture.h"
#include "platform/system/sysstring.h"
#include "settings/globals.h"

namespace tavorn_test {
namespace {

using Lines = std::vector<std::string>;

// Adds reading the debug log to the shared fixture. The log lies outside the fixture's temporary
// folder and outlives a test, so a test that compares lines calls StartLog first and LogLines
// last.
class DeliveryTest : public InputTest {
 protected:
  // HOME must be set when XDG_STATE_HOME is not, because its value goes straight into a
  // std::string.
  std::string LogPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base =
        state != nullptr ? state : std::string(std::getenv("HOME")) + "/.local/state";
    return base + "/tavorn/tavorn.txt";
  }
  void StartLog() {
    // The old log goes before logging is switched on, so the file holds only what follows this
    // call.
    std::filesystem::remove(LogPath());
    Globals.Debug = 1;
  }
  // The log's lines, without the byte-order mark and line ends.
  std::vector<std::u16string> LogLines() {
    // Logging stops before the file is read; a test that wants more lines has to call StartLog
    // again.
    Globals.Debug = 0;
    std::ifstream file(LogPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string text;
    // Starts after the two-byte mark and joins low byte and high byte, E9 00 becoming 00E9. The
    // uint8_t casts keep bytes from 80 up from being sign-extended.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    }
    std::vector<std::u16string> lines;
    size_t start = 0;
    // Text after the last line end is not returned, so a line counts only once its CR LF is
    // written.
    for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
      std::u16string line = text.substr(start, end - start);
      // Character resolution writes its own lines; these tests look at delivery's.
      if (line.rfind(u"GetChar", 0) != 0 && line.rfind(u"DecodeChar", 0) != 0) {
        lines.push_back(line);
      }
    }
    return lines;
  }
};

TEST_F(DeliveryTest, SendTextDropsLineFeedsAndHandsTheStringOver) {
  // The recording host frees each string it receives, so an equal count means that one was
  // allocated and one freed, with no second free by the sender.
  long before = platform::LiveSystemStringCount();
  SendText(u"a\r\nb");
  EXPECT_EQ(Take(), (Lines{STR(u"a\rb")}));
  EXPECT_EQ(platform::LiveSystemStringCount(), before);  // the host freed it
}

TEST_F(DeliveryTest, WithoutAHostNothingIsSentOrAllocated) {
  ActiveCallback = nullptr;
  // With no host to free it, a string allocated here would leave the count one higher.
  long before = platform::LiveSystemStringCount();
  SendText(u"text");
  EXPECT_EQ(SendVirtualKey(0x41, 4), 0);
  EXPECT_EQ(UpdateImInfo(&SharedImInfo), 0);
  EXPECT_EQ(platform::LiveSystemStringCount(), before);
}

TEST_F(DeliveryTest, VirtualKeysWithoutALowByteAreNeverSent) {
  SendVirtualKey(ID_ALTGR, 4);
  SendVirtualKey(0, 0);
  // Only the low byte reaches the host: 0x141 arrives as 0x41, while the two calls before it have
  // nothing left to send.
  SendVirtualKey(0x141, 4);
  EXPECT_EQ(Take(), (Lines{VK(0x41, 4)}));
}

TEST_F(DeliveryTest, KeyShownStateChangesOnceAndIsLogged) {
  StartLog();
  SetKeyDown(0x41);
  // The repeated call finds the key already shown down and neither logs nor repaints, so five
  // calls leave only four lines. The flag field holds the state before the change: 0000 going
  // down, 0001 going up.
  SetKeyDown(0x41);
  EXPECT_EQ(keyboard->GetKey(0x41).state & KEY_SHOWN_DOWN, KEY_SHOWN_DOWN);
  SetKeyUp(0x41);
  SetKeyUp(0x41);
  SetKeyUp(0x1FF);  // no such key
  EXPECT_EQ(keyboard->GetKey(0x41).state & KEY_SHOWN_DOWN, 0);
  EXPECT_EQ(LogLines(), (std::vector<std::u16string>{
                            u"SetKeyDown     : 0041 0041  flag:0000",
                            u"InvalidateKey  : 0041 ( 80, 80,120,120)",
                            u"SetKeyUp       : 0041 0041  flag:0001",
                            u"InvalidateKey  : 0041 ( 80, 80,120,120)",
                        }));
}

TEST_F(DeliveryTest, InvalidateKeyMovesUpWithTheFunctionRowHidden) {
  keyboard->fnRowVisible = 0;
  StartLog();
  // The key 1 lies at (0, 40)-(40, 80); with the 40-pixel function row hidden it is repainted at
  // (0, 0)-(40, 40).
  InvalidateKey(0x31);
  EXPECT_EQ(LogLines(), (std::vector<std::u16string>{u"InvalidateKey  : 0031 (  0,  0, 40, 40)"}));
}

TEST_F(DeliveryTest, InvalidateKeyCoversBothRectanglesOfAnLShapedKey) {
  // Return's own rectangle is (200, 80)-(240, 120). The smallest rectangle around both parts is
  // (180, 80)-(240, 160).
  keyboard->GetKey(VK_RETURN).rect2 = RECT{180, 120, 220, 160};
  StartLog();
  InvalidateKey(VK_RETURN);
  EXPECT_EQ(LogLines(), (std::vector<std::u16string>{u"InvalidateKey  : 000D (180, 80,240,160)"}));
}

TEST_F(DeliveryTest, TapLogLinesAndTheKeySoundRequest) {
  Globals.KeySound = 1;
  StartLog();
  Tap(0xE9);
  // Set only after the tap, so the direct call below checks that the character still arrives as
  // 00E9 in this mode.
  keyboard->ansiMode = 1;
  UINT shift[1] = {0x80};
  UINT ch[1] = {0xE9};
  SendCharEvents(0xE9, 0x80, 1, shift, ch);
  std::vector<std::u16string> lines = LogLines();
  // The key sound is requested after the release as a virtual key of 0. It appears in the log, but
  // its low byte is zero, so the transcript below has no line for it.
  EXPECT_EQ(lines, (std::vector<std::u16string>{
                       u"SetKeyDown     : 00E9 00E9  flag:0000",
                       u"InvalidateKey  : 00E9 (240, 80,280,120)",
                       u"SetKeyPress    : 00E9 down",
                       u"SendCharEvents : 00E9 0080 : 0080 00E9",
                       u"SetKeyPress    : 00E9 up",
                       u"SetKeyUp       : 00E9 00E9  flag:0003",
                       u"InvalidateKey  : 00E9 (240, 80,280,120)",
                       u"SendCharEvents : 00E9 10040 : 10040 00E9",
                       u"SendVirtualKey : 0000 0000",
                       u"SendCharEvents : 00E9 0080 : 0080 00E9",
                   }));
  EXPECT_EQ(Take(), (Lines{CH(0xE9, 0x80, 0xE9), CH(0xE9, 0x10040, 0xE9), CH(0xE9, 0x80, 0xE9)}));
}

}  // namespace
}  // namespace tavorn_test
