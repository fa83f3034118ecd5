// The built-in map and .map files laid over it.
#include <cstring>

#include "keyboard/keyboard_def.h"
#include "keyboard_fixture.h"

namespace {

// The columns stand in the order of a .map line without its leading layout number: the line "0
// 0x31 0x31 0x0031 0x00A1 0x01 0x00B9 0 1" corresponds to {0x31, 0x31, u'1', 0xA1, 1, 0xB9, 0, 1}.
struct Row {
  uint16_t id, code, normal, shifted, normalFlags, alt, altShifted, altFlags;
};

// Checks the slot of row.id and its duplicate 0x140 higher, so 0x41 is compared at 0x41 and at
// 0x181. row.id must stay below 0x140 for that to hold. The entry's own id field is not compared
// here.
void ExpectEntry(const LanguageMap& map, int layout, const Row& row) {
  // The cast gives both list elements the type int. row.id + 0x140 is already promoted to int, and
  // a list mixing uint16_t and int would not compile.
  for (int slot : {int(row.id), row.id + 0x140}) {
    const MapEntry& e = map.entries[layout][slot];
    SCOPED_TRACE(::testing::Message() << "layout " << layout << " slot 0x" << std::hex << slot);
    EXPECT_EQ(e.code, row.code);
    EXPECT_EQ(e.normal, row.normal);
    EXPECT_EQ(e.shifted, row.shifted);
    EXPECT_EQ(e.normalFlags, row.normalFlags);
    EXPECT_EQ(e.alt, row.alt);
    EXPECT_EQ(e.altShifted, row.altShifted);
    EXPECT_EQ(e.altFlags, row.altFlags);
  }
}

// The documented rows of the built-in map, written out independently of its table.
std::vector<Row> DocumentedRows() {
  // Escape has 0x80 in its alt flags too, as the function keys below do; the rows from 0x21 to
  // 0x2F have 0 there.
  std::vector<Row> rows = {{0, 0, 0, 0, 0, 0, 0, 0}, {0x1B, 0x1B, 0x1B, 0x1B, 0x80, 0, 0, 0x80}};
  for (uint16_t id = 0x70; id <= 0x7B; ++id)
    rows.push_back({id, id, id, id, 0x80, 0, 0, 0x80});
  // The order fixes the ids: 0x111 is A, 0x112 is C, 0x113 is V and 0x114 is X.
  const char16_t ctrlLetters[] = u"ACVX";
  for (int i = 0; i < 4; ++i) {
    uint16_t id = uint16_t(0x111 + i);
    rows.push_back({id, id, ctrlLetters[i], ctrlLetters[i], 0, 0, 0, 0});
  }
  rows.push_back({0xC0, 0xC0, u'~', u'`', 1, 0, 0, 0});
  const char16_t digits[] = u"1234567890";
  const char16_t symbols[] = u"!@#$%^&*()";
  // 0x30 comes last because the index also runs through digits and symbols, where '0' and ')' are
  // at position 9.
  const uint16_t digitIds[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30};
  for (int i = 0; i < 10; ++i) {
    Row row{digitIds[i], digitIds[i], digits[i], symbols[i], 1, 0, 0, 0};
    // 4 and 5 replace the plain row because they also have AltGr characters, the cent sign and the
    // euro sign, the same with and without Shift.
    if (digitIds[i] == 0x34)
      row = {0x34, 0x34, u'4', u'$', 1, 0xA2, 0xA2, 1};
    if (digitIds[i] == 0x35)
      row = {0x35, 0x35, u'5', u'%', 1, 0x20AC, 0x20AC, 1};
    rows.push_back(row);
  }
  // The three lists run in parallel, ten items each; the doubled backslash in punct is one
  // character, so 0xDC gets the backslash and the bar.
  const uint16_t punctIds[] = {0xBD, 0xBB, 0xDB, 0xDD, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF, 0xDC};
  const char16_t punct[] = u"-=[];',./\\";
  const char16_t punctShifted[] = u"_+{}:\"<>?|";
  for (int i = 0; i < 10; ++i) {
    rows.push_back({punctIds[i], punctIds[i], punct[i], punctShifted[i], 1, 0, 0, 0});
  }
  // The id of a letter key is its capital, and adding 0x20 gives the small letter: 0x41 yields
  // 0x61 normal and 0x41 shifted.
  for (uint16_t id = 0x41; id <= 0x5A; ++id) {
    // These nine letters have alt flags 3 although their alt characters are 0; B, for example, has
    // 0 in all three. strchr would also match a zero byte, but id starts at 0x41.
    bool altFlagged = std::strchr("ACELNOSXZ", char(id)) != nullptr;
    rows.push_back({id, id, uint16_t(id + 0x20), id, 3, 0, 0, uint16_t(altFlagged ? 3 : 0)});
  }
  for (uint16_t id : {0x08, 0x09, 0x0D, 0x20})
    rows.push_back({id, id, id, id, 0, 0, 0, 0});
  for (uint16_t id : {0x10, 0x14})
    rows.push_back({id, id, id, id, 0x80, 0, 0, 0});
  // Unlike 0x10 and 0x14 above, these two have 0 as their shifted character.
  for (uint16_t id : {0x11, 0x12})
    rows.push_back({id, id, id, 0, 0x80, 0, 0, 0});
  for (uint16_t id = 0x100; id <= 0x103; ++id)
    rows.push_back({id, id, 0, 0, 0, 0, 0, 0});
  for (uint16_t id = 0x21; id <= 0x2F; ++id)
    rows.push_back({id, id, id, id, 0x80, 0, 0, 0});
  // Here the slot and the code sent can differ: slot 0xC3 sends 0x33, the code of the 3 key, but
  // holds '#' directly instead of needing Shift for it.
  struct Numeric {
    uint16_t id, code, ch;
  } numeric[] = {{0xA5, 0xA5, 0xA5}, {0xAC, 0xAC, 0x20AC}, {0xC3, 0x33, u'#'}, {0xB1, 0xB1, 0xB1},
                 {0xC8, 0x38, u'('}, {0xEB, 0xDB, u'{'},   {0xC9, 0x39, u')'}, {0xED, 0xDD, u'}'},
                 {0xC6, 0x36, u'^'}, {0x64, 0x64, u'4'},   {0x65, 0x65, u'5'}, {0x66, 0x66, u'6'},
                 {0x6F, 0x6F, u'/'}, {0xA2, 0xA2, 0xA2},   {0x6A, 0x6A, u'*'}, {0xB0, 0xB0, 0xB0},
                 {0x6D, 0x6D, u'-'}, {0x3C, 0xBC, u'<'},   {0xA3, 0xA3, 0xA3}, {0x3E, 0xBE, u'>'},
                 {0xC5, 0x35, u'%'}, {0x61, 0x61, u'1'},   {0x62, 0x62, u'2'}, {0x63, 0x63, u'3'},
                 {0x67, 0x67, u'7'}, {0x68, 0x68, u'8'},   {0x69, 0x69, u'9'}, {0xA4, 0xA4, u'$'},
                 {0x6B, 0x6B, u'+'}, {0x3A, 0xBA, u':'},   {0x6C, 0x6C, u','}, {0xEC, 0xDC, u'|'},
                 {0x60, 0x60, u'0'}, {0x6E, 0x6E, u'.'}};
  for (const Numeric& n : numeric)
    rows.push_back({n.id, n.code, n.ch, n.ch, 1, 0, 0, 0});
  return rows;
}

TEST_F(KeyboardTest, BuiltinMapHoldsEveryDocumentedRowInEveryLayout) {
  LanguageMap& map = kb->languageMaps[0];
  // With a null path the built-in map is the whole result. That counts as success, and the display
  // name stays empty.
  EXPECT_TRUE(kb->LoadKeyboardMap(nullptr, map));
  EXPECT_EQ(map.displayName[0], 0);
  std::vector<Row> rows = DocumentedRows();
  for (int layout = 0; layout < 4; ++layout) {
    for (const Row& row : rows)
      ExpectEntry(map, layout, row);
  }
  // Keys without a row send their own id as a virtual key.
  ExpectEntry(map, 2, {0x90, 0x90, 0x90, 0x90, 0x80, 0, 0, 0});
  ExpectEntry(map, 3, {0x131, 0x131, 0x131, 0x131, 0x80, 0, 0, 0});
  EXPECT_EQ(map.entries[0][0x140].code, 0);  // duplicate of id 0: never pressable
}

// The built-in map was a C++ table before it became a .map text; its four layouts hashed
// (FNV-1a, 64 bits) to this value, so the text must give the same entries byte for byte.
TEST(BuiltinMap, TextGivesTheSameEntriesAsTheFormerTable) {
  // Static storage starts out zeroed. The hash reads raw bytes, so anything LoadBuiltinMap left
  // unset must not hold stray stack contents.
  static LanguageMap map;
  LoadBuiltinMap(map);
  // The hash covers the entries as they lie in memory, so the field order, the field sizes and the
  // byte order of MapEntry all influence it. The display name is not part of it.
  const auto* bytes = reinterpret_cast<const unsigned char*>(map.entries);
  uint64_t hash = 1469598103934665603u;
  for (size_t i = 0; i < sizeof map.entries; ++i) {
    hash = (hash ^ bytes[i]) * 1099511628211u;
  }
  EXPECT_EQ(hash, 0x6077688D669A83E3u);
}

TEST_F(KeyboardTest, MapFileOverwritesSingleEntries) {
  // The lines mix decimal and hexadecimal numbers, leave out trailing columns, and give an id, a
  // code and a layout just past their ranges (0x140, 0x140 and 4). The map is loaded over the
  // built-in one, so entries without a valid line must keep their built-in values.
  std::u16string path = Put("LANGUAGE/Test.map",
                            "DISP First\r\n"
                            "0 65 65 97 65 3\r\n"
                            "0 0x31 0x31 0x0031 0x00A1 0x01 0x00B9 0 1\r\n"
                            "1 0x6F 0x6F 0x00F7\r\n"
                            "0 0x140 0x41 1 1 1\r\n"
                            "0 0x42 0x140 1 1 1\r\n"
                            "4 0x43 0x43 1 1 1\r\n"
                            "0 0x44\r\n"
                            "# a comment 1 2\r\n"
                            "DISP Twentycharacterslong\r\n");
  LanguageMap& map = kb->languageMaps[0];
  EXPECT_TRUE(kb->LoadKeyboardMap(path.c_str(), map));
  EXPECT_EQ(Narrow(map.displayName), "Twentycharacter");  // the second name, cut to 15
  // A line that reproduces the built-in row of 0x41 also sets its duplicate 0x181, but
  // without the built-in AltGr flags.
  ExpectEntry(map, 0, {0x41, 0x41, u'a', u'A', 3, 0, 0, 0});
  // The duplicate slot stores the base id 0x41, not 0x181; ExpectEntry does not look at this
  // field.
  EXPECT_EQ(map.entries[0][0x181].id, 0x41);
  ExpectEntry(map, 0, {0x31, 0x31, u'1', 0xA1, 1, 0xB9, 0, 1});
  // The line stops after the normal character, and the missing columns become 0 instead of keeping
  // the built-in '/' and flag 1.
  ExpectEntry(map, 1, {0x6F, 0x6F, 0xF7, 0, 0, 0, 0, 0});
  ExpectEntry(map, 0, {0x6F, 0x6F, u'/', u'/', 1, 0, 0, 0});  // layout 0 untouched
  ExpectEntry(map, 1, {0x41, 0x41, u'a', u'A', 3, 0, 0, 3});  // layout 1 untouched
  ExpectEntry(map, 0, {0x42, 0x42, u'b', u'B', 3, 0, 0, 0});  // code 0x140 ignored
  ExpectEntry(map, 0, {0x44, 0, 0, 0, 0, 0, 0, 0});           // unpressable
}

TEST_F(KeyboardTest, MapFileThatGivesNoDataLeavesTheBuiltinMap) {
  std::u16string tiny = Put("LANGUAGE/Tiny.map", "0 1");
  // This is "0 65" in UTF-16 with a byte order mark, which as plain text would blank key 0x41. The
  // length is passed because the data contains zero bytes. The literal is split so that "\0"
  // followed by 6 is not read as the single escape "\06", nor \xFE with the 0 after it as one
  // longer escape.
  std::u16string wide = Put("LANGUAGE/Wide.map", std::string("\xFF\xFE"
                                                             "0\0 \0"
                                                             "6\0"
                                                             "5\0",
                                                             10));
  LanguageMap& map = kb->languageMaps[1];
  // All three loads go into the same map, and after each one key 0x41 must have its built-in row,
  // including the alt flags 3.
  for (const std::u16string& path : {tiny, wide, Wide((dir / "LANGUAGE/Missing.map").string())}) {
    kb->LoadKeyboardMap(path.c_str(), map);
    ExpectEntry(map, 0, {0x41, 0x41, u'a', u'A', 3, 0, 0, 3});
  }
  EXPECT_FALSE(kb->LoadKeyboardMap(tiny.c_str(), map));
  EXPECT_TRUE(kb->LoadKeyboardMap(wide.c_str(), map));  // read, but not interpreted
}

// The sample language maps of data/LANGUAGE follow their public layouts.
TEST_F(KeyboardTest, SampleGermanAndFrenchMaps) {
  InstallSampleData();
  // The second and third names fill languageMaps[0] and languageMaps[1], and ChangeLanguage below
  // moves from the first to the second.
  InitKeyboard(true, u"Standard", u"German", u"French");
  EXPECT_EQ(Narrow(kb->languageMaps[0].displayName), "DE");
  EXPECT_EQ(Narrow(kb->languageMaps[1].displayName), "FR");
  uint16_t flags = 0;
  // German: Z and Y swapped, umlauts on the bracket keys, ^ and the acute key dead.
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x59), &flags), u'z');
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x5A), &flags), u'y');
  EXPECT_EQ(kb->GetChar(kb->GetKey(0xBA), &flags), 0xF6);
  EXPECT_EQ(kb->GetChar(kb->GetKey(0xBD), &flags), 0xDF);
  EXPECT_EQ(kb->GetChar(kb->GetKey(0xC0), &flags), u'^');
  // GetChar reports through flags, so each dead-key check has to follow the call for its own key
  // directly.
  EXPECT_TRUE(flags & CHAR_DEAD);
  EXPECT_EQ(kb->GetChar(kb->GetKey(0xBB), &flags), 0xB4);
  EXPECT_TRUE(flags & CHAR_DEAD);
  EXPECT_TRUE(IsDeadKey(0xB4));
  Latch(ID_ALTGR);
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x51), &flags), u'@');
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x45), &flags), 0x20AC);

  // The French checks expect plain characters, so the AltGr latched above must not survive this
  // call.
  kb->ChangeLanguage();
  // French: A/Q and Z/W swapped, digits with Shift, circumflex and diaeresis dead.
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x51), &flags), u'a');
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x41), &flags), u'q');
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x57), &flags), u'z');
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x32), &flags), 0xE9);
  // The latch holds over several GetChar calls, which lets both keys be read with Shift; it is
  // released by hand before the unshifted circumflex is read.
  Latch(VK_SHIFT);
  EXPECT_EQ(kb->GetChar(kb->GetKey(0x32), &flags), u'2');
  EXPECT_EQ(kb->GetChar(kb->GetKey(0xDB), &flags), 0xA8);
  EXPECT_TRUE(flags & CHAR_DEAD);
  EXPECT_TRUE(IsDeadKey(0xA8));
  Latch(VK_SHIFT, false);
  EXPECT_EQ(kb->GetChar(kb->GetKey(0xDB), &flags), u'^');
  EXPECT_TRUE(flags & CHAR_DEAD);
}

}  // namespace
