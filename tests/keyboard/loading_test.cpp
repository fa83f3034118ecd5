// CKeyboard::Init, layouts and languages, and where the files are looked for.
#include "keyboard_fixture.h"

namespace {

TEST_F(KeyboardTest, InitUsesTheBuiltinDefinitionWithoutAKeyboardName) {
  InitKeyboard(false);
  EXPECT_EQ(kb->width, 240);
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
  EXPECT_EQ(kb->bitmapOffset[2], 240);
  // KEYOFFSET moves the key rows below the function row.
  EXPECT_EQ(kb->GetKey(0x67).rect, R(0, 20, 60, 53));
  EXPECT_EQ(kb->GetKey(VK_ESCAPE).rect, R(0, 0, 120, 20));
  EXPECT_EQ(Narrow(kb->currentLanguage), "German");
  EXPECT_EQ(Narrow(kb->languageMaps[0].displayName), "DE");
  EXPECT_TRUE(kb->SetLayout(1) == false);  // same size
  EXPECT_EQ(kb->bitmapOffset[1], 120);
}

TEST_F(KeyboardTest, NamesThatAreNotOneFileNameNameNoFile) {
  InstallSampleData();
  // A definition and a map that a name with a path in it would reach.
  Put("LAYOUT/VGA/keyboard.def", "0 0x41 0 1 2 3 4\r\n");
  Put("LAYOUT/keyboard.def", "0 0x41 0 1 2 3 4\r\n");
  Put("LAYOUT/VGA/Pad/Evil.map", "DISP EVIL\r\n");
  Put("Evil.map", "DISP EVIL\r\n");
  for (const char16_t* name : {u".", u"..", u"../VGA", u"Pad/../Pad"}) {
    SCOPED_TRACE(Narrow(name));
    InitKeyboard(true, name, u"../Evil", u"../LAYOUT/VGA/Pad/Evil");
    EXPECT_EQ(kb->GetKey(0x41).rect, R(50, 84, 84, 116));  // the built-in definition
    EXPECT_EQ(kb->languageMaps[0].displayName[0], 0);
    EXPECT_EQ(kb->languageMaps[1].displayName[0], 0);
    EXPECT_EQ(kb->GetKey(0x41).normal, u'a');
  }
  InitKeyboard(true, u"Pad", u"..", u".");
  EXPECT_EQ(kb->definition.layoutCount, 2);
  EXPECT_EQ(kb->GetKey(0x67).rect, R(0, 20, 60, 53));
}

TEST_F(KeyboardTest, SetLayoutChoosesAndReportsSizeChanges) {
  InitKeyboard(true);
  EXPECT_FALSE(kb->SetLayout(-1));
  EXPECT_EQ(kb->layoutIndex, 3);
  kb->SetLayout(4);
  EXPECT_EQ(kb->layoutIndex, 0);
  kb->SetLayout(2);
  kb->SetLayout(7);
  EXPECT_EQ(kb->layoutIndex, 0);
  kb->definition.layouts[2].height = 200;
  EXPECT_TRUE(kb->SetLayout(2));
  EXPECT_EQ(kb->height, 200);
  EXPECT_TRUE(kb->SetLayout(2) == false);  // the same layout again refreshes the sizes only
  EXPECT_TRUE(kb->SetLayout(0));
  EXPECT_EQ(kb->height, 180);
}

TEST_F(KeyboardTest, SetLayoutWithTwoLayoutsWrapsToZero) {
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
int bitmapsFreed = 0;
void CountFonts(CKeyboard&, int count) {
  fontsDeleted = count;
}
void CountBitmaps(CKeyboard&) {
  ++bitmapsFreed;
}

TEST_F(KeyboardTest, LayoutSwitchFreesSkinOnlyWhenItChanges) {
  InitKeyboard(true);
  SetKeyboardPaintHooks({&CountFonts, &CountBitmaps});
  bitmapsFreed = 0;
  kb->SetLayout(1);  // both layouts are "DEFAULT": only fonts 0 to 6 go
  EXPECT_EQ(fontsDeleted, 7);
  EXPECT_EQ(bitmapsFreed, 0);
  kb->SetLayout(2);  // "CALC": everything is released
  EXPECT_EQ(fontsDeleted, 8);
  EXPECT_EQ(bitmapsFreed, 1);
  kb->SetLayout(3);
  EXPECT_EQ(bitmapsFreed, 2);
  kb->bitmapPerLayout = 1;
  kb->SetLayout(0);
  kb->SetLayout(1);
  EXPECT_EQ(bitmapsFreed, 4);
  SetKeyboardPaintHooks({nullptr, nullptr});
}

TEST_F(KeyboardTest, ChangeLanguageSwitchesMapsAndReleasesLatches) {
  InstallSampleData();
  InitKeyboard(true, u"", u"French");
  Latch(VK_SHIFT);
  kb->SetLayout(1);
  kb->ChangeLanguage();
  EXPECT_EQ(kb->languageIndex, 1);
  EXPECT_EQ(Narrow(kb->currentLanguage), "English");  // no secondary: the built-in map
  EXPECT_EQ(kb->layoutIndex, 1);
  kb->SetLayout(0);
  EXPECT_FALSE(kb->IsShiftLatched());
  EXPECT_EQ(kb->GetKey(0x51).normal, u'q');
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
  kb->hiRes = 0;
  kb->Init();
  EXPECT_EQ(kb->width, 240);
  EXPECT_EQ(kb->ansiMode + kb->forceUpper + kb->invertShift, 3);
  EXPECT_EQ(kb->pendingDeadKey, 0xB4);
  EXPECT_EQ(kb->textPage, 5);
}

}  // namespace
