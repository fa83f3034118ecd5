// keyboard.def grammar and the line reader under it.
#include <string>
#include <vector>

#include "keyboard/text_reader.h"
#include "keyboard_fixture.h"

namespace {

// Tests the line reader first and then the definition parser that works on its lines. TextReader
// takes bytes, a file or a built-in resource and hands out lines until it returns null.
// LoadKeyboardDef resets the definition, applies the lines in order and falls back to the built-in
// text when the file is absent. The definition tests write a small file through Load or LoadBytes
// and inspect the fields it leaves in kb. This helper collects all 8-bit lines, or one marker
// entry when the reader refuses the data.
std::vector<std::string> Lines(const std::string& bytes) {
  TextReader reader;
  std::vector<std::string> lines;
  if (!reader.OpenData(reinterpret_cast<const unsigned char*>(bytes.data()),
                       uint32_t(bytes.size()))) {
    return {"<no data>"};
  }
  while (const char* line = reader.NextLine())
    lines.push_back(line);
  return lines;
}

TEST(TextReaderTest, LinesEndOnlyAtCrLf) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines("abc\r\ndef\r\n"), (V{"abc", "def"}));
  EXPECT_EQ(Lines("abc\r\ndef"), (V{"abc", "def"}));
  EXPECT_EQ(Lines("abc\r\n\r\ndef\r\n"), (V{"abc", "", "def"}));
  // A lone CR or LF inside a line is ordinary text.
  EXPECT_EQ(Lines("ab\ncd\ref\r\n"), (V{"ab\ncd\ref"}));
  // A single CR at the very end is dropped, unlike one in the middle.
  EXPECT_EQ(Lines("abcd\r"), (V{"abcd"}));
  // Three bytes are too few to count as data; the four bytes of the next case are enough.
  EXPECT_EQ(Lines("abc"), (V{"<no data>"}));
  EXPECT_EQ(Lines("\r\n\r\n"), (V{"", ""}));
}

TEST(TextReaderTest, WideModeAfterTheByteOrderMark) {
  // The literal is split after the mark because 'a' is a hex digit and would otherwise join the
  // \xFE escape. The length is given because the text holds zero bytes.
  std::string bytes(
      "\xFF\xFE"
      "a\0\r\0\n\0"
      "b\0\r\0",
      12);
  TextReader reader;
  ASSERT_TRUE(reader.OpenData(reinterpret_cast<const unsigned char*>(bytes.data()), 12));
  EXPECT_TRUE(reader.IsWide());
  // Counts 16-bit units with the mark included: 12 bytes make 6.
  EXPECT_EQ(reader.Length(), 6u);
  EXPECT_EQ(reader.NextLine(), nullptr);  // no 8-bit lines in wide mode
  EXPECT_EQ(std::u16string(reader.NextWideLine()), u"a");
  EXPECT_EQ(std::u16string(reader.NextWideLine()), u"b");
  EXPECT_EQ(reader.NextWideLine(), nullptr);
}

TEST(TextReaderTest, UtfEightMarkIsPartOfTheFirstLine) {
  // There is no UTF-8 mode, so the three mark bytes stay in front of the keyword.
  EXPECT_EQ(Lines("\xEF\xBB\xBFTYPE 1\r\n")[0], "\xEF\xBB\xBFTYPE 1");
}

TEST_F(KeyboardTest, FolderOrMissingFileFallsBackToTheResource) {
  TextReader reader;
  std::filesystem::create_directories(dir / "folder");
  // A folder cannot be read as a file. With no resource named the open fails; with one, the next
  // call reads that instead.
  EXPECT_FALSE(reader.Open(Wide((dir / "folder").string()).c_str()));
  EXPECT_TRUE(reader.Open(Wide((dir / "folder").string()).c_str(), TestModule(), 915));
  EXPECT_STREQ(reader.NextLine(), "TYPE 2");
  EXPECT_FALSE(reader.Open(nullptr, TestModule(), 917));
}

class DefinitionTest : public KeyboardTest {
 protected:
  // Loads a definition text (CR LF added after every line given).
  bool Load(const std::vector<std::string>& lines, bool hiRes = true) {
    std::string text;
    for (const std::string& line : lines)
      text += line + "\r\n";
    return LoadBytes(text, hiRes);
  }
  bool LoadBytes(const std::string& bytes, bool hiRes = true) {
    kb->hiRes = hiRes;
    // Switched on before each load, so a 0 found afterwards comes from the definition text.
    kb->fnRowVisible = 1;
    std::u16string path = Put("keyboard.def", bytes);
    return kb->LoadKeyboardDef(path.c_str());
  }
  const KeyDef& Def(int layout, int id) { return kb->definition.keyDefs[layout][id]; }
};

TEST_F(DefinitionTest, KeyLineWithLabelsOffsetsAndDuplicates) {
  ASSERT_TRUE(
      Load({"LAYOUT 0x1 7 NUM 0 180 480 180 20 3 4", "1 0x1009 0 0 20 34 52 0 0 0 0 'Tab",
            "1 0x150 0 0 20 34 52", "5 0x41 0 0 20 34 52", "KEYOFFSET 10 5",
            "0 0x41 0 1 2 3 4 0 0 0 0 NineChars Alt", "0 0x42 0 1 2 3 4 5 6 7 8",
            "0 0x10 0 0 0 0 0 0 0 0 0 '\xC4Shift", "0 0x43 0", "0 012 0x0 -1 +2 0x0A 010"}));
  // Written ids from 0x1000 map to slots from 0x140, so 0x1009 lands in 0x149.
  EXPECT_EQ(Def(1, 0x149).ref, 0x149);
  // The last two numbers of the LAYOUT line, 3 and 4, move the written 0 20 34 52 to 3 24 37 56.
  EXPECT_EQ(Def(1, 0x149).rect, R(3, 24, 37, 56));  // the layout's key offset
  EXPECT_EQ(Narrow(Def(1, 0x149).label), "'Tab");
  EXPECT_EQ(Def(1, 0x150).ref, 0);  // beyond the table after mapping: ignored
  // KEYOFFSET 10 5 moves 1 2 3 4 to 11 7 13 9 on layout 0, while the key of layout 1 keeps its own
  // offset.
  EXPECT_EQ(Def(0, 0x41).rect, R(11, 7, 13, 9));
  EXPECT_EQ(Def(0, 0x41).rect2, R(0, 0, 0, 0));  // an empty rectangle does not move
  // Labels are cut to eight characters.
  EXPECT_EQ(Narrow(Def(0, 0x41).label), "NineChar");
  EXPECT_EQ(Narrow(Def(0, 0x41).alternateLabel), "Alt");
  EXPECT_EQ(Def(0, 0x42).rect2, R(15, 11, 17, 13));
  EXPECT_EQ(Narrow(Def(0, 0x10).label), "'\xC3\x84Shift");  // Windows-1252 to wide
  EXPECT_EQ(Def(0, 0x43).ref, 0x43);                        // a key without area
  EXPECT_TRUE(IsRectEmpty(Def(0, 0x43).rect));
  // The id 012 is octal for 10. The numbers -1 +2 0x0A 010 read as -1 2 10 8, and the offset 10 5
  // then gives 9 7 20 13.
  EXPECT_EQ(Def(0, 012).rect, R(9, 7, 20, 13));  // octal, signed and hex numbers
}

TEST_F(DefinitionTest, ShiftAlternateStaysHiddenThroughLaterLines) {
  ASSERT_TRUE(Load(
      {"0 0x101 0x123 0 148 34 180 0 0 0 0 Next Prev", "0 0x123 0 1 149 35 181 0 0 0 0 Other"}));
  const KeyDef& alternate = Def(0, 0x123);
  // The line for 0x101 marks 0x123 as its hidden alternate, and the later line for 0x123 itself
  // does not clear those flags.
  EXPECT_EQ(alternate.defFlags, KEY_HIDDEN | KEY_NO_SHIFT);
  EXPECT_EQ(alternate.rect, R(1, 149, 35, 181));  // the later line overwrote the rest
  EXPECT_EQ(Narrow(alternate.label), "Other");
  // Loaded without the second line to show what the alternate inherits: the same rectangle, a link
  // back to 0x101 and the two labels swapped.
  ASSERT_TRUE(Load({"0 0x101 0x123 0 148 34 180 0 0 0 0 Next Prev"}));
  EXPECT_EQ(Def(0, 0x123).shiftAlternate, 0x101);
  EXPECT_EQ(Def(0, 0x123).rect, R(0, 148, 34, 180));
  EXPECT_EQ(Narrow(Def(0, 0x123).label), "Prev");
  EXPECT_EQ(Narrow(Def(0, 0x123).alternateLabel), "Next");
}

TEST_F(DefinitionTest, KeywordLines) {
  ASSERT_TRUE(Load({"SIZE 300 100 0", "TYPE -3", "BMPOFFSET 1 2 3 4 5 6 7 8", "BMPSEPARATE 1",
                    "LAYOUTS 0x3 9"}));
  EXPECT_EQ(kb->width, 300);
  EXPECT_EQ(kb->height, 100);
  EXPECT_EQ(kb->fnRowHeight, 0);
  EXPECT_EQ(kb->fnRowVisible, 0);
  EXPECT_EQ(kb->definitionType, -3);
  EXPECT_EQ(kb->bitmapOffset[2], 3);
  EXPECT_EQ(kb->bitmapOffset[3], 4);
  EXPECT_EQ(kb->bitmapPerLayout, 1);
  EXPECT_EQ(kb->definition.layoutCount, 4);  // a LAYOUT line for layout 3 alone
  // LAYOUTS is accepted as LAYOUT. The count is the highest layout number plus one, so layout 2
  // exists too, with an empty name.
  EXPECT_EQ(kb->definition.layouts[3].number, 9);
  EXPECT_EQ(kb->definition.layouts[2].name[0], 0);

  kb->fnRowVisible = 1;
  ASSERT_TRUE(Load({"SIZE 300 100", "BMPOFFSET 5", "BMPSEPARA 2", "LAYOUT 4 1 X 1 2"}));
  EXPECT_EQ(kb->fnRowHeight, 0);  // no third number switches the row off as well
  EXPECT_EQ(kb->fnRowVisible, 0);
  // The 1 left by the previous load is gone, since each load starts from the reset state.
  EXPECT_EQ(kb->bitmapOffset[0], 0);  // one number is not enough
  // The shortened keyword BMPSEPARA still sets the value.
  EXPECT_EQ(kb->bitmapPerLayout, 2);
  // Layout numbers end at 3, so the line for layout 4 adds nothing and the count stays at its
  // reset value of 2.
  EXPECT_EQ(kb->definition.layoutCount, 2);

  ASSERT_TRUE(Load({"SIZE 300 100 15"}));
  EXPECT_EQ(kb->fnRowHeight, 15);
  EXPECT_EQ(kb->fnRowVisible, 1);
}

TEST_F(DefinitionTest, LayoutLineWithAndWithoutGeometry) {
  ASSERT_TRUE(Load({"LAYOUT 0x2 5 AVeryLongLayoutNameThatGoesOnAndOnForever 7",
                    "LAYOUT 1 1 NUMBERS", "LAYOUT 0 0"}));
  const LayoutInfo& two = kb->definition.layouts[2];
  // The name is cut to 31 characters, but the number after it is still read as x.
  EXPECT_EQ(Narrow(two.name), "AVeryLongLayoutNameThatGoesOnAn");
  EXPECT_EQ(two.x, 7);
  EXPECT_EQ(two.width, 0);
  EXPECT_EQ(Narrow(kb->definition.layouts[1].name), "NUMBERS");
  EXPECT_EQ(kb->definition.layouts[1].y, 180);  // reset geometry kept without numbers
  // A LAYOUT line without a name keeps the reset name.
  EXPECT_EQ(Narrow(kb->definition.layouts[0].name), "DEFAULT");
  EXPECT_EQ(kb->definition.layoutCount, 3);
}

TEST_F(DefinitionTest, FilesThatContributeNothing) {
  // Bare LF line ends: one single line, so only the first line's values count.
  ASSERT_TRUE(LoadBytes("0 0x41 0 1 2 3 4\n0 0x42 0 1 2 3 4\n"));
  EXPECT_EQ(Def(0, 0x41).rect, R(1, 2, 3, 4));
  EXPECT_EQ(Def(0, 0x42).ref, 0);

  // UTF-16: read, but the definition keeps its reset state, and no built-in is used.
  ASSERT_TRUE(LoadBytes(std::string("\xFF\xFE"
                                    "0\0 \0"
                                    "6\0"
                                    "5\0",
                                    10),
                        false));
  // Two layouts, the name DEFAULT and a y of 90 are the low-resolution reset state; in high
  // resolution y is 180.
  EXPECT_EQ(kb->definition.layoutCount, 2);
  EXPECT_EQ(Narrow(kb->definition.layouts[1].name), "DEFAULT");
  EXPECT_EQ(kb->definition.layouts[1].y, 90);
  // The wide text names key 65, which is 0x41, so an empty record shows that the line was not
  // parsed.
  EXPECT_EQ(Def(0, 0x41).ref, 0);

  // Shorter than 4 bytes: absent, so the built-in definition of the class is read.
  ASSERT_TRUE(LoadBytes("0 1", false));
  // This rectangle comes from the built-in text, as the three bytes written hold no coordinates.
  EXPECT_EQ(Def(0, 0x41).rect, R(25, 42, 42, 58));
}

TEST_F(DefinitionTest, NoFileAndNoResourceLeavesTwoEmptyLayouts) {
  auto owned = std::make_unique<CKeyboard>(nullptr, nullptr);
  CKeyboard& orphan = *owned;
  orphan.hiRes = 1;
  // The load reports false but has still reset the definition, so the size and the two layouts are
  // usable afterwards.
  EXPECT_FALSE(orphan.LoadKeyboardDef(u"/nonexistent/keyboard.def"));
  EXPECT_EQ(orphan.definition.layoutCount, 2);
  EXPECT_EQ(orphan.width, 480);
  EXPECT_EQ(orphan.definition.layouts[1].y, 180);
  EXPECT_EQ(Narrow(orphan.definition.layouts[0].name), "DEFAULT");
}

}  // namespace
