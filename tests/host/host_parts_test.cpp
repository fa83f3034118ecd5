// The host's parts on their own: the text pad's editing and the keysym tables.
#include <gtest/gtest.h>

#include <QApplication>

#include "host/text_pad.h"
#include "host/vk_keysyms.h"
#include "platform/desktop/clipboard.h"
#include "platform/system/host_services.h"

namespace {

class TextPadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "host_parts_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
      new QApplication(argc, argv);
  }
  void Tap(BYTE vk) {
    pad.VirtualKey(vk, true);
    pad.VirtualKey(vk, false);
  }
  void Type(char16_t ch) {
    pad.Character(0x41, 0x80, ch);
    pad.Character(0x41, 0x10040, ch);
  }
  // Copies stay in the test, as in a scripted session.
  struct PrivateClipboard final : platform::HostServices {
    std::optional<std::u16string>* OwnClipboard() override { return &text; }
    std::optional<std::u16string> text;
  } clipboard;
  platform::HostServicesScope installed{clipboard};
  TextPad pad;
};

TEST_F(TextPadTest, CharactersTextsAndEditingKeys) {
  Type(u'a');
  Type(u'b');
  pad.Text(u"c\rd");
  EXPECT_EQ(pad.Text(), QStringLiteral("abc\nd"));
  Tap(0x08);  // Backspace
  Tap(0x25);  // Left
  Tap(0x25);
  Tap(0x2E);  // Delete removes the "c"
  Tap(0x24);  // Home
  Type(u'>');
  Tap(0x23);  // End
  Tap(0x09);  // Tab
  Tap(0x0D);  // Enter
  Type(u'\r');
  EXPECT_EQ(pad.Text(), QStringLiteral(">ab\t\n\n\n"));
}

TEST_F(TextPadTest, ShiftedArrowsSelectAndCtrlShortcutsUseTheClipboard) {
  pad.Text(u"hello");
  pad.VirtualKey(0x10, true);
  Tap(0x25);
  Tap(0x25);
  pad.VirtualKey(0x10, false);
  pad.VirtualKey(0x11, true);
  Tap(0x58);  // cut "lo"
  pad.VirtualKey(0x11, false);
  EXPECT_EQ(pad.Text(), QStringLiteral("hel"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(std::u16string(GetClipboardData(CF_UNICODETEXT)), u"lo");
  CloseClipboard();
  pad.VirtualKey(0x11, true);
  Tap(0x56);  // paste
  Tap(0x56);
  Tap(0x41);  // select all, then copy
  Tap(0x43);
  pad.VirtualKey(0x11, false);
  Type(u'!');  // replaces the selection
  EXPECT_EQ(pad.Text(), QStringLiteral("!"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(std::u16string(GetClipboardData(CF_UNICODETEXT)), u"hellolo");
  CloseClipboard();
}

TEST_F(TextPadTest, AReleaseOrAKeyWithAltTypesNothing) {
  pad.Character(0x41, 0x10040, u'a');
  pad.VirtualKey(0x12, true);
  Tap(0x41);
  pad.VirtualKey(0x12, false);
  Tap(0x41);                        // a letter sent as a key: the plain keyboard's letter
  pad.Character(0x24, 0x10080, 0);  // a key event without a character: the key (Home)
  Type(u'1');
  EXPECT_EQ(pad.Text(), QStringLiteral("1a"));
}

TEST(Keysyms, VirtualKeysAndCharactersMapToTheirKeysyms) {
  struct Case {
    uint8_t vk;
    unsigned long keysym;
  };
  const Case keys[] = {{0x41, 0x61},   {0x5A, 0x7A},   {0x30, 0x30},   {0x0D, 0xFF0D},
                       {0x10, 0xFFE1}, {0x11, 0xFFE3}, {0x25, 0xFF51}, {0x70, 0xFFBE},
                       {0x87, 0xFFD5}, {0xBC, 0x2C},   {0x07, 0}};
  for (const Case& c : keys)
    EXPECT_EQ(KeysymForVirtualKey(c.vk), c.keysym) << int(c.vk);
  EXPECT_EQ(KeysymForCharacter(U'a'), 0x61u);
  EXPECT_EQ(KeysymForCharacter(U'\u00E9'), 0xE9u);
  EXPECT_EQ(KeysymForCharacter(U'\u20AC'), 0x10020ACu);
  EXPECT_EQ(KeysymForCharacter(U'\r'), 0xFF0Du);
  EXPECT_EQ(KeysymForCharacter(0x01), 0u);
  // 8-bit mode: code page 1252 bytes (the ellipsis, the Euro sign); unassigned ones type nothing.
  EXPECT_EQ(KeysymForCharacter(0x85), 0x1002026u);
  EXPECT_EQ(KeysymForCharacter(0x80), 0x10020ACu);
  EXPECT_EQ(KeysymForCharacter(0x9C), 0x1000153u);
  EXPECT_EQ(KeysymForCharacter(0x81), 0u);
  EXPECT_TRUE(IsModifierKey(0x11));
  EXPECT_FALSE(IsModifierKey(0x41));
}

}  // namespace
