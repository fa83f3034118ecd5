// Stored values of the wrong type or size read safely, by the rules of RegKey.
#include <string>
#include <vector>

#include "settings/globals.h"
#include "settings/reg_key.h"
#include "settings_fixture.h"

namespace {

using ValuesTest = SettingsFixture;

// The stored number is cut to 16 bits and read as signed: 0x00010011 leaves 0x0011, which is 17,
// and 0xFFFF becomes -1.
TEST_F(ValuesTest, SixteenBitFieldsKeepTheLowBitsSigned) {
  StoreNumber(u"DispFontSize", 0x00010011);
  StoreNumber(u"DispAltFontSize", 0xFFFF);
  StoreNumber(u"GestSensitivity", 0x12345678);
  ReadGlobals();
  EXPECT_EQ(Globals.DispFontSize, 17);
  EXPECT_EQ(Globals.DispAltFontSize, -1);
  EXPECT_EQ(Globals.GestSensitivity, 0x12345678) << "32-bit fields keep every bit";
  // Writing widens the fields back to 32 bits with their sign, so -1 is listed as 4294967295, and
  // the high half of 0x00010011 is gone from the store.
  WriteGlobals(0);
  auto values = ListedValues();
  EXPECT_EQ(values["DispAltFontSize"].data, "4294967295");
  EXPECT_EQ(values["DispFontSize"].data, "17");
}

// The size of the data decides, not its type. Up to four bytes are read lowest byte first, with
// absent bytes as zero, so 34 12 gives 0x1234 and no data gives 0. Anything longer yields the
// default, which also replaces the stored value as a REG_DWORD.
TEST_F(ValuesTest, NumbersTakeAnyDataUpToFourBytes) {
  StoreRaw(u"DispFontSize", REG_SZ, TextBytes(u"abc"));   // 8 bytes: replaced
  StoreRaw(u"DispNumFontSize", REG_SZ, TextBytes(u"1"));  // 4 bytes: the number 0x31
  StoreRaw(u"DispCalcFontSize", REG_BINARY, {0x34, 0x12});
  StoreRaw(u"DispTxtFontSize", REG_BINARY, {});
  StoreRaw(u"GestShift", REG_BINARY, std::vector<BYTE>(100000, 0xAB));
  ReadGlobals();
  EXPECT_EQ(Globals.DispFontSize, 17);
  EXPECT_EQ(Globals.DispNumFontSize, 0x31);
  EXPECT_EQ(Globals.DispCalcFontSize, 0x1234);
  EXPECT_EQ(Globals.DispTxtFontSize, 0);
  EXPECT_EQ(Globals.GestShift, 1);
  auto values = ListedValues();
  EXPECT_EQ(values["DispFontSize"], (Listed{"REG_DWORD", "17"}));
  EXPECT_EQ(values["GestShift"], (Listed{"REG_DWORD", "1"}));
  EXPECT_EQ(values["DispNumFontSize"], (Listed{"REG_SZ", "1"})) << "a readable value is kept";
  EXPECT_EQ(values["DispCalcFontSize"].type, "REG_BINARY");
}

TEST_F(ValuesTest, TextsTakeAnyTypeUpToTheFirstNul) {
  // These four bytes hold two characters and no terminator, so the end of the data has to end the
  // text.
  StoreRaw(u"Keyboard", REG_DWORD, {'A', 0, 'B', 0});
  // The zero unit after "Sk" ends the text, and the x behind it is dropped.
  StoreRaw(u"Skin", REG_BINARY, {'S', 0, 'k', 0, 0, 0, 'x', 0, 0, 0});
  StoreRaw(u"LangPrimary", REG_SZ, {'D', 0, 'e'});  // odd size: the half unit reads as 'e'
  StoreRaw(u"LangSecondary", REG_SZ, {});
  StoreRaw(u"DateFormat", REG_SZ, {0x00, 0xD8, 'x', 0});  // a broken surrogate is kept as is
  ReadGlobals();
  EXPECT_EQ(std::u16string(Globals.Keyboard.Text()), u"AB");
  EXPECT_EQ(std::u16string(Globals.Skin.Text()), u"Sk");
  EXPECT_EQ(std::u16string(Globals.LangPrimary.Text()), u"De");
  EXPECT_TRUE(Globals.LangSecondary.IsEmpty());
  EXPECT_EQ(Globals.DateFormat.Length(), 2);
  EXPECT_EQ(Globals.DateFormat.CharAt(0), char16_t(0xD800));
}

TEST_F(ValuesTest, HugeTextsReadWhole) {
  std::u16string huge(1 << 20, u'x');
  // A different last character makes a cut or shifted tail show up in the comparison, not just in
  // the length.
  huge.back() = u'!';
  StoreRaw(u"Fn F5", REG_SZ, TextBytes(huge));
  ReadGlobals();
  ASSERT_EQ(Globals.FnText[30].Length(), int(huge.size()));
  EXPECT_EQ(std::u16string(Globals.FnText[30].Text()), huge);
}

TEST_F(ValuesTest, RegKeyReadsAndWritesByItsRules) {
  RegKey key(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN");
  ASSERT_TRUE(key.IsOpen());
  // RegNoDefault comes back as the result when the value is missing, and it turns off the storing
  // of defaults that the next read shows.
  EXPECT_EQ(key.ReadDword(u"Missing", RegNoDefault), RegNoDefault);
  EXPECT_EQ(ListedValues().count("Missing"), 0u) << "RegNoDefault creates nothing";
  // Reading a missing number with an ordinary default has a side effect: the default is written to
  // the store.
  EXPECT_EQ(key.ReadDword(u"Created", 5), 5u);
  EXPECT_EQ(ListedValues()["Created"], (Listed{"REG_DWORD", "5"}));
  // Text defaults are only returned. The second read of the same name is still empty, and the list
  // has no such value.
  EXPECT_EQ(std::u16string(key.ReadString(u"NoText", u"fallback").Text()), u"fallback");
  EXPECT_TRUE(key.ReadString(u"NoText").IsEmpty());
  EXPECT_EQ(ListedValues().count("NoText"), 0u);
  EXPECT_FALSE(key.WriteString(nullptr, u"x"));
  EXPECT_FALSE(key.WriteString(u"x", nullptr));
  EXPECT_TRUE(key.WriteString(u"Text", u"abc"));
  // Asking with no buffer returns just the stored size: three characters and the terminator at two
  // bytes each make 8.
  DWORD size = 0;
  HKEY raw = SettingsKey();
  RegQueryValueExW(raw, u"Text", nullptr, nullptr, nullptr, &size);
  EXPECT_EQ(size, 8u);
  RegCloseKey(raw);

  // /proc/version is a plain file, so nothing can be created beneath it and the open must fail. A
  // RegKey that is not open still answers reads, with the caller's default or empty text, and
  // reports false for writes.
  platform::SetRegistryPathForTest("/proc/version/registry.sqlite3");
  RegKey broken(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN");
  EXPECT_FALSE(broken.IsOpen());
  EXPECT_EQ(broken.ReadDword(u"x", 7), 7u);
  EXPECT_FALSE(broken.WriteDword(u"x", 7));
  EXPECT_TRUE(broken.ReadString(u"x").IsEmpty());
}

}  // namespace
