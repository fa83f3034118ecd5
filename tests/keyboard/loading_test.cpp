// CKeyboard::Init, layouts and languages, and where the files are looked for.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "keyboard_fixture.h"

namespace {

TEST_F(KeyboardTest, InitUsesTheBuiltinDefinitionWithoutAKeyboardName) {
  InitKeyboard(false);
  EXPECT_EQ(kb->width, 240);
  // With false the coordinates are half of those with true: the same key is at 50, 84, 84, 116
  // there.
  EXPECT_EQ(kb->GetKey(0x41).rect, R(25, 42, 42, 58));
  EXPECT_EQ(Narrow(kb->currentLanguage), "English");
}

TEST_F(KeyboardTest, InitReadsTheNamedKeyboardAndMaps) {
  InstallSampleData();
  InitKeyboard(true, u"Pad", u"German");
  EXPECT_EQ(kb->definition.layoutCount, 2);
  EXPECT_EQ(kb->bitmapPerLayout, 1);
  EXPECT_EQ(kb->definitionType, 1);
  EXPECT_EQ(kb->width, 240);
  EXPECT_EQ(kb->height, 120);
  // The offsets are multiples of the layout height 120: 120 for index 1 and 240 for index 2,
  // although the definition has two layouts.
  EXPECT_EQ(kb->bitmapOffset[2], 240);
  // KEYOFFSET moves the key rows below the function row.
  EXPECT_EQ(kb->GetKey(0x67).rect, R(0, 20, 60, 53));
  EXPECT_EQ(kb->GetKey(VK_ESCAPE).rect, R(0, 0, 120, 20));
  // The current language is the name of the map as it was asked for, while the display name comes
  // from the DISP line inside the file.
  EXPECT_EQ(Narrow(kb->currentLanguage), "German");
  EXPECT_EQ(Narrow(kb->languageMaps[0].displayName), "DE");
  // SetLayout returns whether the size changed, not whether the switch worked, so false is the
  // expected result here.
  EXPECT_TRUE(kb->SetLayout(1) == false);  // same size
  EXPECT_EQ(kb->bitmapOffset[1], 120);
}

TEST_F(KeyboardTest, NamesThatAreNotOneFileNameNameNoFile) {
  InstallSampleData();
  // A definition and a map that a name with a path in it would reach.
  Put("LAYOUT/VGA/keyboard.def", "0 0x41 0 1 2 3 4\r\n");
  // The name "." would lead to the definition above and ".." to this one. Both put key 0x41 at 1 2
  // 3 4, so a look at its rectangle shows whether either was read.
  Put("LAYOUT/keyboard.def", "0 0x41 0 1 2 3 4\r\n");
  Put("LAYOUT/VGA/Pad/Evil.map", "DISP EVIL\r\n");
  // Seen from LANGUAGE, "../Evil" would reach this map, and the longer name below would reach the
  // one in the Pad folder.
  Put("Evil.map", "DISP EVIL\r\n");
  // "Pad/../Pad" would end at a keyboard that exists, so this case shows that the name itself is
  // refused and not just a missing file.
  for (const char16_t* name : {u".", u"..", u"../VGA", u"Pad/../Pad"}) {
    SCOPED_TRACE(Narrow(name));
    InitKeyboard(true, name, u"../Evil", u"../LAYOUT/VGA/Pad/Evil");
    EXPECT_EQ(kb->GetKey(0x41).rect, R(50, 84, 84, 116));  // the built-in definition
    EXPECT_EQ(kb->languageMaps[0].displayName[0], 0);
    EXPECT_EQ(kb->languageMaps[1].displayName[0], 0);
    EXPECT_EQ(kb->GetKey(0x41).normal, u'a');
  }
  // Each name is judged by itself: the two bad map names do not keep the Pad keyboard from
  // loading.
  InitKeyboard(true, u"Pad", u"..", u".");
  EXPECT_EQ(kb->definition.layoutCount, 2);
  EXPECT_EQ(kb->GetKey(0x67).rect, R(0, 20, 60, 53));
}

// Stored names of another case than their folder or file reach it, as on the handheld.
TEST_F(KeyboardTest, NamesOfAnyCaseFindTheirFiles) {
  InstallSampleData();
  namespace fs = std::filesystem;
  // The renames make both stored names differ in case from what is on disk, for the map even in
  // the extension. French.map keeps its name and is asked for as "FRENCH".
  fs::rename(dir / "LAYOUT/VGA/Pad", dir / "LAYOUT/VGA/PAD");
  fs::rename(dir / "LANGUAGE/German.map", dir / "LANGUAGE/German.MAP");
  Put("CustomText.TXT", std::string("\xFF\xFE") + std::string("x\0", 2));
  InitKeyboard(true, u"pad", u"german", u"FRENCH");
  EXPECT_EQ(kb->definition.layoutCount, 2);
  EXPECT_EQ(kb->GetKey(0x67).rect, R(0, 20, 60, 53));
  EXPECT_EQ(Narrow(kb->languageMaps[0].displayName), "DE");
  EXPECT_EQ(Narrow(kb->languageMaps[1].displayName), "FR");
  EXPECT_EQ(Narrow(kb->GetCustomText(0)), "x");
  kb->SetCustomText(1, u"y");  // written back into the file that was read
  // On a file system that distinguishes case, writing under the lower-case name would have left a
  // second file here.
  EXPECT_FALSE(Exists("customtext.txt"));
  EXPECT_TRUE(Exists("CustomText.TXT"));
}

TEST_F(KeyboardTest, SetLayoutChoosesAndReportsSizeChanges) {
  InitKeyboard(true);
  // One below the first layout wraps to the last, index 3 of four. The return value is false
  // because both have the same size.
  EXPECT_FALSE(kb->SetLayout(-1));
  EXPECT_EQ(kb->layoutIndex, 3);
  kb->SetLayout(4);
  EXPECT_EQ(kb->layoutIndex, 0);
  kb->SetLayout(2);
  // An index past the end goes to 0 and is not taken modulo the count: 7 modulo 4 would be 3.
  kb->SetLayout(7);
  EXPECT_EQ(kb->layoutIndex, 0);
  // The height is changed in the definition itself so that two layouts differ in size and
  // SetLayout has a change to report.
  kb->definition.layouts[2].height = 200;
  EXPECT_TRUE(kb->SetLayout(2));
  EXPECT_EQ(kb->height, 200);
  EXPECT_TRUE(kb->SetLayout(2) == false);  // the same layout again refreshes the sizes only
  EXPECT_TRUE(kb->SetLayout(0));
  EXPECT_EQ(kb->height, 180);
}

TEST_F(KeyboardTest, SetLayoutWithTwoLayoutsWrapsToZero) {
  // No LAYOUT line is given, yet two layouts result: below, 2 wraps to 0 and -1 wraps to 1.
  Put("LAYOUT/VGA/Two/keyboard.def", "0 0x41 0 1 2 3 4\r\n");
  InitKeyboard(true, u"Two");
  kb->SetLayout(2);
  EXPECT_EQ(kb->layoutIndex, 0);
  kb->SetLayout(-1);
  EXPECT_EQ(kb->layoutIndex, 1);
  EXPECT_EQ(kb->bitmapOffset[1], 180);
}

// Which painter resources a layout switch frees.
int fontsDeleted = -1;
// These are globals because the keyboard owns the counting object through a unique_ptr; the test
// reads the results here without keeping a pointer to it.
int bitmapsFreed = 0;
// DeleteFonts records the count of the latest call, while FreePictures adds up its calls, so the
// expected picture numbers below are running totals.
struct CountingPaintResources final : PaintResources {
  void DeleteFonts(int count) override { fontsDeleted = count; }
  void FreePictures() override { ++bitmapsFreed; }
};

TEST_F(KeyboardTest, LayoutSwitchFreesSkinOnlyWhenItChanges) {
  InitKeyboard(true);
  kb->paint = std::make_unique<CountingPaintResources>();
  // The counter outlives a single test run, so it has to start from zero again here.
  bitmapsFreed = 0;
  kb->SetLayout(1);  // both layouts are "DEFAULT": only fonts 0 to 6 go
  EXPECT_EQ(fontsDeleted, 7);
  EXPECT_EQ(bitmapsFreed, 0);
  kb->SetLayout(2);  // "CALC": everything is released
  EXPECT_EQ(fontsDeleted, 8);
  EXPECT_EQ(bitmapsFreed, 1);
  kb->SetLayout(3);
  EXPECT_EQ(bitmapsFreed, 2);
  // With a bitmap for each layout, the switch from 0 to 1 frees the pictures too, although both
  // layouts are "DEFAULT". The two switches below take the total from 2 to 4.
  kb->bitmapPerLayout = 1;
  kb->SetLayout(0);
  kb->SetLayout(1);
  EXPECT_EQ(bitmapsFreed, 4);
}

TEST_F(KeyboardTest, ChangeLanguageSwitchesMapsAndReleasesLatches) {
  InstallSampleData();
  InitKeyboard(true, u"", u"French");
  Latch(VK_SHIFT);
  // Leaving layout 0 first shows that ChangeLanguage keeps the current layout; the test returns to
  // 0 itself before it reads key 0x51.
  kb->SetLayout(1);
  kb->ChangeLanguage();
  EXPECT_EQ(kb->languageIndex, 1);
  EXPECT_EQ(Narrow(kb->currentLanguage), "English");  // no secondary: the built-in map
  EXPECT_EQ(kb->layoutIndex, 1);
  kb->SetLayout(0);
  EXPECT_FALSE(kb->IsShiftLatched());
  EXPECT_EQ(kb->GetKey(0x51).normal, u'q');
  // There are two languages, so the second change leads back to index 0 and the French letters.
  kb->ChangeLanguage();
  EXPECT_EQ(kb->languageIndex, 0);
  EXPECT_EQ(Narrow(kb->currentLanguage), "French");
  EXPECT_EQ(kb->GetKey(0x51).normal, u'a');
}

TEST_F(KeyboardTest, ReinitKeepsTheKeyboardWideSwitches) {
  InitKeyboard(true);
  kb->ansiMode = 1;
  kb->forceUpper = 1;
  kb->invertShift = 1;
  kb->pendingDeadKey = 0xB4;
  kb->textPage = 5;
  // Lowering the resolution makes the second Init visible: the width must drop to 240 while the
  // switches set above stay.
  kb->hiRes = 0;
  kb->Init();
  EXPECT_EQ(kb->width, 240);
  // Three switches at 1 add up to 3; if Init cleared one of them, the sum would be 2.
  EXPECT_EQ(kb->ansiMode + kb->forceUpper + kb->invertShift, 3);
  EXPECT_EQ(kb->pendingDeadKey, 0xB4);
  EXPECT_EQ(kb->textPage, 5);
}

}  // namespace

namespace {

// Decodes the log from UTF-16 with the low byte first and splits it at CR LF. Text after the last
// line end is left out, and a file that cannot be opened gives no lines.
std::vector<std::string> LogLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string text;
  // Starts at 2 to skip the byte order mark; the test of i + 1 drops a lone last byte.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    // Without the casts to uint8_t, a byte of 0x80 or more could be sign-extended and spoil the
    // other half: AC 20 has to become 0x20AC.
    text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
    lines.push_back(Narrow(text.substr(start, end - start).c_str()));
  }
  return lines;
}

// Compares whole lines, so an expected text that is merely the start of a longer line does not
// count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(KeyboardTest, DebugLogLines) {
  std::string state = (dir / "state").string();
  // The value is copied into a string because the setenv below may invalidate the pointer that
  // getenv returned.
  std::string saved = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  Globals.Debug = 1;
  InitKeyboard(true);
  kb->ChangeLanguage();
  kb->SetCustomText(1, u"x");
  kb->SaveCustomAlt();
  // With the acute accent pending, reading the E key composes 0x65 and 0xB4 into 0xE9, which
  // produces the DecodeChar line and the last GetChar line expected below.
  kb->pendingDeadKey = 0xB4;
  uint16_t flags;
  kb->GetChar(kb->GetKey(0x45), &flags);
  Globals.Debug = 0;
  setenv("XDG_STATE_HOME", saved.c_str(), 1);
  std::vector<std::string> lines = LogLines(dir / "state" / "tavorn" / "tavorn.txt");
  std::string folder = dir.string();
  // The hit list ends with a 0, so the expected KeyCount of layout 0 is counted from the keyboard
  // instead of being written down.
  int count0 = 0;
  while (kb->hitLists[0][count0] != 0)
    ++count0;
  // The lines are looked up one by one, so their order and any further lines in the log do not
  // matter.
  for (const std::string& line :
       {std::string("CKeyboard::Init - begin"),
        std::string("CKeyboard::Release - begin"),
        std::string("CKeyboard::Release - end"),
        std::string("CKeyboard::LoadKeyboard - begin"),
        "CKeyboard::LoadKeyboard - filename: " + folder + "/LAYOUT/VGA//keyboard.def",
        std::string("CKeyboard::LoadKeyboardDef - begin"),
        std::string("LAYOUT: 2 CALC CALC CALC"),
        std::string("CKeyboard::LoadKeyboardDef - end"),
        std::string("CKeyboard::LoadKeyboardMap - begin"),
        "CKeyboard::LoadKeyboard - Layout: 0  KeyCount: " + std::to_string(count0),
        std::string("CKeyboard::LoadKeyboard - Layout: 3  KeyCount: 31"),
        std::string("CKeyboard::LoadCustomAlt - begin"),
        std::string("CKeyboard::LoadCustomAlt - end"),
        std::string("CKeyboard::LoadCustomText - begin"),
        std::string("CKeyboard::LoadCustomText - end"),
        std::string("CKeyboard::LoadKeyboard - end"),
        std::string("CKeyboard::Init - end"),
        "CKeyboard::ChangeLanguage - Layout: 0  KeyCount: " + std::to_string(count0),
        std::string("CKeyboard::SaveCustomText - begin"),
        std::string("CKeyboard:SaveCustomText - end"),
        std::string("CKeyboard::SaveCustomAlt - begin"),
        std::string("CKeyboard::SaveCustomAlt - end"),
        std::string("GetChar - UC   : e 0065 (0000) 101"),
        std::string("GetChar        : 0065"),
        std::string("DecodeChar     : 0065 (00B4) -> 00E9"),
        std::string("GetChar        : 00E9 (00B4)")}) {
    EXPECT_TRUE(Has(lines, line)) << line;
  }
  // Without a map file, the map loader writes no end line.
  EXPECT_FALSE(Has(lines, "CKeyboard::LoadKeyboardMap - end"));
}

// The LAYOUT line shows the 8-bit name and its two wide copies alike: all three are read as
// code page 1252, where 0x80 is the euro sign and 0x9F is Y with diaeresis.
TEST_F(KeyboardTest, LayoutLogLineDecodesTheNameThroughTheCodePage) {
  // The name consists of three raw bytes that are not valid UTF-8, so it comes out right only
  // through the code page.
  Put("LAYOUT/VGA/Euro/keyboard.def",
      "LAYOUT 0x0 0 \x80\x9F\xE9 0 0 480 180 20 0 0\r\n"
      "0 0x41 0 1 2 3 4\r\n");
  std::string saved = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
  setenv("XDG_STATE_HOME", (dir / "state").string().c_str(), 1);
  Globals.Debug = 1;
  InitKeyboard(true, u"Euro");
  Globals.Debug = 0;
  setenv("XDG_STATE_HOME", saved.c_str(), 1);
  std::vector<std::string> lines = LogLines(dir / "state" / "tavorn" / "tavorn.txt");
  EXPECT_TRUE(Has(lines, "LAYOUT: 0 \u20AC\u0178\u00E9 \u20AC\u0178\u00E9 \u20AC\u0178\u00E9"));
  EXPECT_EQ(Narrow(kb->definition.layouts[0].name), "\u20AC\u0178\u00E9");
}

}  // namespace
