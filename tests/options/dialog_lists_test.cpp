// The keyboard, skin and language lists from the LAYOUT and LANGUAGE trees, and their
// refills by the two Keyboard-page commands.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include "options/option_controls.h"
#include "options/option_ids.h"
#include "options/option_lists.h"
#include "options/options_fixture.h"
#include "settings/globals.h"

namespace {

using Names = std::vector<QString>;

// Builds LAYOUT and LANGUAGE trees on disk, opens the dialog on them, and compares the entries and
// selections of its lists with what those folders hold. The trees and stored names have to exist
// before OpenDialog, which fills the lists. Later refills come from two user actions: Choose
// activates a keyboard, which renews the skins, and ClickHighResolution changes the screen class,
// which renews keyboards and skins. Some tests end with IDOK to see how the selection, or the lack
// of one, is stored.
QString Selected(const QComboBox* list) {
  return ListText(list);
}

// The user picks an entry as a stylus does: the list's activation, not a program's change.
void Choose(QComboBox* list, const QString& entry) {
  const int index = FindExact(list, entry);
  ASSERT_GE(index, 0) << entry.toStdString();
  list->setCurrentIndex(index);
  emit list->activated(index);
}

// Uses a real click because setChecked raises no clicked signal. The point half the height in from
// the left edge meets the indicator.
void ClickHighResolution(const OptionsDialog& dialog) {
  auto* box = qobject_cast<QCheckBox*>(FindControl(PageOf(dialog, PAGE_KEYBOARD), IDC_HIRES));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

TEST_F(OptionsTest, WithoutALayoutFolderOnlyTheFixedEntriesAreListed) {
  StoreText(u"Keyboard", u"Standard");
  StoreText(u"Skin", u"Default");
  auto dialog = OpenDialog();
  QComboBox* keyboards = ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST);
  QComboBox* skins = ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST);
  EXPECT_EQ(Entries(keyboards), Names{"Standard"});
  // The empty entry heads the skin list for every keyboard tried in these tests. "Default" joins
  // it for Standard alone; Pad's list further down has none.
  EXPECT_EQ(Entries(skins), (Names{"", "Default"}));
  EXPECT_EQ(Selected(keyboards), "Standard");
  EXPECT_EQ(Selected(skins), "Default");
  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_LANGUAGE, IDC_PRIMARY_LANGUAGE)), Names{"English"});
}

// An unknown install folder is searched nowhere: not at the root, not in the working folder.
TEST_F(OptionsTest, WithoutAnInstallFolderOnlyTheFixedEntriesAreListed) {
  MakeFolder("LAYOUT/VGA/Mine");
  MakeFile("LANGUAGE/German.map");
  const QString workingFolder = QDir::currentPath();
  // With the install folder emptied on the next line, a relative "LAYOUT" would resolve against
  // the working folder. That is set to the tree just built, so such a search would turn up "Mine"
  // and "German".
  ASSERT_TRUE(QDir::setCurrent(InstallPath(QString())));
  Globals.InstallDir = WString();
  StoreText(u"Keyboard", u"Standard");
  auto dialog = OpenDialog();
  // The working folder belongs to the whole process, so it is put back as soon as the lists are
  // filled.
  QDir::setCurrent(workingFolder);
  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST)), Names{"Standard"});
  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_LANGUAGE, IDC_PRIMARY_LANGUAGE)), Names{"English"});
}

TEST_F(OptionsTest, FoldersAreListedSortedWithoutCase) {
  // Sorting by character code would put "alpha" last, after "Zeta". The "Standard" folder and the
  // built-in keyboard of that name must give one entry, not two.
  for (const char* name : {"Zeta", "alpha", "Beta", "Standard"}) {
    MakeFolder(QStringLiteral("LAYOUT/VGA/%1").arg(QLatin1String(name)));
  }
  MakeFile("LAYOUT/VGA/notes.txt");  // files are no keyboards
  // Belongs to the other screen class and must stay out of the list.
  MakeFolder("LAYOUT/QVGA/Mini");
  auto dialog = OpenDialog();
  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST)),
            (Names{"alpha", "Beta", "Standard", "Zeta"}));
}

TEST_F(OptionsTest, StandardInAnotherCaseStandsForTheBuiltInKeyboard) {
  // The folder's spelling replaces the built-in "Standard" in the list. The stored "STANDARD"
  // still finds it, and the keyboard keeps its "Default" skin beside the folder's "Blue".
  MakeFolder("LAYOUT/VGA/standard/Blue");
  StoreText(u"Keyboard", u"STANDARD");
  StoreText(u"Skin", u"default");
  auto dialog = OpenDialog();
  QComboBox* keyboards = ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST);
  QComboBox* skins = ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST);
  EXPECT_EQ(Entries(keyboards), Names{"standard"});
  EXPECT_EQ(Selected(keyboards), "standard");
  EXPECT_EQ(Entries(skins), (Names{"", "Blue", "Default"}));
  EXPECT_EQ(Selected(skins), "Default");
}

TEST_F(OptionsTest, LanguagesAreMapFileNamesCutBeforeTheLastDot) {
  MakeFile("LANGUAGE/Deutsch.map");
  MakeFile("LANGUAGE/a.b.map");
  MakeFile("LANGUAGE/Greek.MAP");  // the pattern ignores case, as the file system search does
  // This and the next two must not be listed: another ending, a name without the dot that the
  // pattern asks for, and a folder whose name alone would match.
  MakeFile("LANGUAGE/readme.txt");
  MakeFile("LANGUAGE/map");
  MakeFolder("LANGUAGE/folder.map");
  StoreText(u"LangPrimary", u"deutsch");
  StoreText(u"LangSecondary", u"Klingon");
  auto dialog = OpenDialog();
  QComboBox* primary = ListOn(*dialog, PAGE_LANGUAGE, IDC_PRIMARY_LANGUAGE);
  QComboBox* secondary = ListOn(*dialog, PAGE_LANGUAGE, IDC_SECONDARY_LANGUAGE);
  EXPECT_EQ(Entries(primary), (Names{"a.b", "Deutsch", "English", "Greek"}));
  EXPECT_EQ(Selected(primary), "Deutsch");
  EXPECT_EQ(Entries(secondary), Entries(primary));
  // A name that is not in the list leaves it without selection; OK then stores it empty.
  EXPECT_EQ(secondary->currentIndex(), -1);
  dialog->Command(IDOK);
  std::u16string stored;
  ASSERT_TRUE(StoredText(u"LangSecondary", &stored));
  EXPECT_EQ(stored, u"");
  // The list's spelling is what OK stores, so "deutsch" comes back as "Deutsch" although nobody
  // touched the list.
  ASSERT_TRUE(StoredText(u"LangPrimary", &stored));
  EXPECT_EQ(stored, u"Deutsch");
}

TEST_F(OptionsTest, ChoosingAnotherKeyboardRefillsTheSkinsWithNoneSelected) {
  MakeFolder("LAYOUT/VGA/Standard/Night");
  MakeFolder("LAYOUT/VGA/Pad/Wood");
  MakeFolder("LAYOUT/VGA/Pad/Glass");
  StoreText(u"Keyboard", u"Standard");
  StoreText(u"Skin", u"Night");
  auto dialog = OpenDialog();
  QComboBox* keyboards = ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST);
  QComboBox* skins = ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST);
  EXPECT_EQ(Selected(skins), "Night");

  Choose(keyboards, "Standard");  // the same keyboard again keeps the skin
  EXPECT_EQ(Selected(skins), "Night");

  Choose(keyboards, "Pad");
  EXPECT_EQ(Entries(skins), (Names{"", "Glass", "Wood"}));
  // No selection is not the same as the empty entry at index 0, though OK stores an empty skin
  // here too.
  EXPECT_EQ(skins->currentIndex(), -1);
  dialog->Command(IDOK);
  std::u16string stored;
  ASSERT_TRUE(StoredText(u"Keyboard", &stored));
  EXPECT_EQ(stored, u"Pad");
  ASSERT_TRUE(StoredText(u"Skin", &stored));
  EXPECT_EQ(stored, u"");
}

TEST_F(OptionsTest, HighResolutionSwitchesTheListsToTheOtherScreenClass) {
  MakeFolder("LAYOUT/VGA/Pad/Wood");
  MakeFolder("LAYOUT/VGA/Standard");
  MakeFolder("LAYOUT/QVGA/Mini");
  MakeFolder("LAYOUT/QVGA/Standard/Tiny");
  StoreText(u"Keyboard", u"Standard");
  StoreText(u"Skin", u"Default");
  auto dialog = OpenDialog();
  QComboBox* keyboards = ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST);
  QComboBox* skins = ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST);
  ASSERT_EQ(Entries(keyboards), (Names{"Pad", "Standard"}));

  // The first click turns high resolution off, from the VGA folders to the QVGA ones. "Standard"
  // and "Default" are found in both, so the refill can select them again.
  ClickHighResolution(*dialog);
  EXPECT_EQ(Globals.HiRes, 0);  // at once, before OK
  EXPECT_EQ(Entries(keyboards), (Names{"Mini", "Standard"}));
  EXPECT_EQ(Entries(skins), (Names{"", "Default", "Tiny"}));
  EXPECT_EQ(Selected(keyboards), "Standard");
  EXPECT_EQ(Selected(skins), "Default");

  // A keyboard the other class lacks loses its selection there.
  ClickHighResolution(*dialog);
  // Possible only after the second click has brought the VGA folders back, because QVGA has no
  // "Pad".
  Choose(keyboards, "Pad");
  Choose(skins, "Wood");
  ClickHighResolution(*dialog);
  EXPECT_EQ(Globals.HiRes, 0);
  EXPECT_EQ(keyboards->currentIndex(), -1);
  // With no keyboard selected there is no folder to read skins from, so only the empty entry is
  // left.
  EXPECT_EQ(Entries(skins), Names{""});
}

// Folders and stored names of differing case: the lists show what the folders hold, and a
// keyboard folder spelt otherwise in the other screen class still lists its skins.
TEST_F(OptionsTest, FoldersOfAnyCaseAreListedAndKeepTheirSkins) {
  MakeFolder("LAYOUT/VGA/German/Wood");
  MakeFolder("LAYOUT/qvga/GERMAN/Wood");
  // "Glass" exists in this screen class only, so its appearance after the click proves that the
  // skins were read from "GERMAN" here and not kept from "German".
  MakeFolder("LAYOUT/qvga/GERMAN/Glass");
  MakeFile("Language/Greek.map");
  StoreText(u"Keyboard", u"german");
  StoreText(u"Skin", u"wood");
  StoreText(u"LangPrimary", u"GREEK");
  auto dialog = OpenDialog();
  QComboBox* keyboards = ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST);
  QComboBox* skins = ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST);
  EXPECT_EQ(Entries(keyboards), (Names{"German", "Standard"}));
  EXPECT_EQ(Selected(keyboards), "German");
  EXPECT_EQ(Entries(skins), (Names{"", "Wood"}));
  EXPECT_EQ(Selected(skins), "Wood");
  QComboBox* primary = ListOn(*dialog, PAGE_LANGUAGE, IDC_PRIMARY_LANGUAGE);
  EXPECT_EQ(Entries(primary), (Names{"English", "Greek"}));
  EXPECT_EQ(Selected(primary), "Greek");

  // The selection carries over without regard to case: "German" becomes "GERMAN", and "Wood" is
  // found again among the new skins.
  ClickHighResolution(*dialog);
  EXPECT_EQ(Entries(keyboards), (Names{"GERMAN", "Standard"}));
  EXPECT_EQ(Selected(keyboards), "GERMAN");
  EXPECT_EQ(Entries(skins), (Names{"", "Glass", "Wood"}));
  EXPECT_EQ(Selected(skins), "Wood");
}

TEST_F(OptionsTest, NamesThatAreNoSinglePathPartListNoFolders) {
  MakeFolder("LAYOUT/VGA/Standard");
  MakeFolder("LAYOUT/VGA/Pad");
  QComboBox list;
  list.setProperty(kSortedProperty, true);
  // Joined to LAYOUT/VGA as they stand, these names would lead to that folder itself or to its
  // parent, and "Standard", "Pad" or "VGA" would be listed as skins.
  for (const char16_t* keyboard : {u"..", u".", u"", u"Pad/..", u"/"}) {
    FillSkinList(&list, keyboard, nullptr);
    EXPECT_EQ(Entries(&list), Names{""}) << QString::fromUtf16(keyboard).toStdString();
  }
}

// Every language map of the build (hand-made and generated from the XKB layouts): hundreds
// of entries, sorted, and typing the start of a name selects it.
TEST_F(OptionsTest, LanguageListsHoldEveryMapOfTheBuildAndTypingFindsByPrefix) {
  const QDir built(QStringLiteral(TAVORN_BINARY_DIR "/bin/LANGUAGE"));
  const QStringList maps = built.entryList({QStringLiteral("*.map")}, QDir::Files);
  // Without a lower bound, an empty build folder would let the comparisons below pass on next to
  // nothing.
  ASSERT_GE(maps.size(), 150);
  // QFile::copy creates no folders, so the target has to be there first.
  MakeFolder("LANGUAGE");
  for (const QString& map : maps)
    ASSERT_TRUE(QFile::copy(built.filePath(map), InstallPath("LANGUAGE/" + map)));
  StoreText(u"LangPrimary", u"English");
  auto dialog = OpenDialog();
  QComboBox* primary = ListOn(*dialog, PAGE_LANGUAGE, IDC_PRIMARY_LANGUAGE);
  QComboBox* secondary = ListOn(*dialog, PAGE_LANGUAGE, IDC_SECONDARY_LANGUAGE);
  const Names entries = Entries(primary);
  EXPECT_EQ(entries.size(), size_t(maps.size()) + 1);  // and "English"
  // The comparison is strict, so it also rules out two entries that differ in case alone.
  for (size_t i = 1; i < entries.size(); ++i)
    EXPECT_LT(QString::compare(entries[i - 1], entries[i], Qt::CaseInsensitive), 0) << i;
  EXPECT_EQ(Entries(secondary), entries);

  // Each search starts afresh once the typing pause has passed.
  QApplication::setKeyboardInputInterval(200);
  // Waits 50 ms longer than the 200 ms interval, 250 ms in all, so the list forgets the previous
  // search and the text starts a new one.
  const auto typeInto = [](QComboBox* list, const char* text) {
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, QString::fromUtf8(text));
  };
  typeInto(primary, "russ");
  EXPECT_EQ(Selected(primary), "Russian");
  typeInto(primary, "czech (qwerty, m");
  EXPECT_EQ(Selected(primary), "Czech (QWERTY, Macintosh)");
  // These keys skip the wait on purpose, to stay within the running search. Three steps remove the
  // "m", the blank and the comma. "Czech (QWERTY)" sorts before "Czech (QWERTY, Macintosh)", as
  // ")" precedes ",", and is the first match.
  for (int i = 0; i < 3; ++i)
    QTest::keyClick(primary, Qt::Key_Backspace);  // the search shrinks to "czech (qwerty"
  EXPECT_EQ(Selected(primary), "Czech (QWERTY)");
  QTest::keyClicks(primary, "#");  // no entry starts so: the choice stays
  EXPECT_EQ(Selected(primary), "Czech (QWERTY)");
  typeInto(secondary, "Greek");
  EXPECT_EQ(Selected(secondary), "Greek");
  typeInto(secondary, "spanish (l");
  EXPECT_EQ(Selected(secondary), "Spanish (Latin American)");
  dialog->Command(IDOK);
  std::u16string stored;
  ASSERT_TRUE(StoredText(u"LangPrimary", &stored));
  EXPECT_EQ(stored, u"Czech (QWERTY)");
  ASSERT_TRUE(StoredText(u"LangSecondary", &stored));
  EXPECT_EQ(stored, u"Spanish (Latin American)");
}

}  // namespace
