// OK, command 0, a tap outside the controls, page commands, and the Fonts, Gestures and
// Format pages' values.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "options/option_controls.h"
#include "options/option_ids.h"
#include "options/options_dialog.h"
#include "options/options_fixture.h"
#include "options/size_text.h"
#include "options/startup_shortcut.h"
#include "platform/control/sip.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"
#include "settings/globals.h"

namespace {

// Drives the options dialog through its controls, commands and real mouse or key events, then
// compares the registry store and Globals with what should have arrived there. Most tests seed the
// store, call OpenDialog, change controls found by page and identifier, and finish with IDOK or
// with a way out that must store nothing. Seeding comes before OpenDialog because the dialog fills
// its controls from the store as it starts. Number and Text read single values back, while
// Snapshot compares the whole store. Tests of RunOptionsDialog queue their actions beforehand,
// since that call returns only when the dialog has closed.
void Tick(const OptionsDialog& dialog, int page, int id, bool on) {
  auto* box = qobject_cast<QCheckBox*>(FindControl(PageOf(dialog, page), id));
  ASSERT_NE(box, nullptr) << id;
  box->setChecked(on);
}

// Replaces the text by key events, so that the field's handling of typed keys takes part: the size
// test depends on completion staying out of the way, the format test on the 48-character limit.
// The list must be editable, as lineEdit() is null otherwise.
void Type(QComboBox* list, const QString& text) {
  list->lineEdit()->selectAll();
  QTest::keyClick(list->lineEdit(), Qt::Key_Delete);
  QTest::keyClicks(list->lineEdit(), text);
}

QSlider* Sensitivity(const OptionsDialog& dialog) {
  return qobject_cast<QSlider*>(FindControl(PageOf(dialog, PAGE_GESTURES), IDC_SENSITIVITY));
}

// Starts from 0xBAD rather than 0, so that a read which leaves the variable untouched cannot pass
// for a stored 0, the expected value of many settings.
uint32_t Number(const char16_t* name) {
  uint32_t value = 0xBAD;
  EXPECT_TRUE(StoredNumber(name, &value)) << QString::fromUtf16(name).toStdString();
  return value;
}

// The start value differs from an empty text for the same reason: several tests expect a setting
// to be present and empty, which is not the same as missing.
std::u16string Text(const char16_t* name) {
  std::u16string text = u"<absent>";
  EXPECT_TRUE(StoredText(name, &text)) << QString::fromUtf16(name).toStdString();
  return text;
}

TEST_F(OptionsTest, OkStoresEverySettingFromTheControlsWithRefreshFlagOne) {
  MakeFolder("LAYOUT/VGA/Pad/Wood");
  MakeFile("LANGUAGE/German.map");
  MakeFile("LANGUAGE/French.map");
  StoreText(u"Fn A", u"kept");  // not on any page, stored back as it was
  auto dialog = OpenDialog();
  ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST)->setCurrentIndex(0);  // "Pad"
  // setCurrentIndex raises no activated signal, so the user's pick is completed by hand. This
  // refills the skin list with Pad's skins, an empty entry and then "Wood", which makes index 1
  // below "Wood".
  emit ListOn(*dialog, PAGE_KEYBOARD, IDC_KEYBOARD_LIST)->activated(0);
  ListOn(*dialog, PAGE_KEYBOARD, IDC_SKIN_LIST)->setCurrentIndex(1);  // "Wood"
  const struct {
    int page, id;
    bool on;
  } boxes[] = {{PAGE_KEYBOARD, IDC_STARTUP, false},
               {PAGE_KEYBOARD, IDC_FN_VISIBLE, true},
               {PAGE_KEYBOARD, IDC_SHOW_SHIFT_CHARS, false},
               {PAGE_KEYBOARD, IDC_SHOW_ALT_CHARS, false},
               {PAGE_KEYBOARD, IDC_CAPS, false},
               {PAGE_KEYBOARD, IDC_CLEARTYPE, true},
               {PAGE_KEYBOARD, IDC_KEY_SOUND, true},
               {PAGE_KEYBOARD, IDC_KEY_REPEAT_SOUND, true},
               {PAGE_KEYBOARD, IDC_DEBUG, true},
               {PAGE_KEYBOARD, IDC_HIRES, true},
               {PAGE_FONTS, IDC_ALPHA_FONT_BOLD, false},
               {PAGE_FONTS, IDC_LABEL_FONT_BOLD, false},
               {PAGE_LANGUAGE, IDC_CUSTOM_ALT, false},
               {PAGE_GESTURES, IDC_GEST_ALT, false},
               {PAGE_GESTURES, IDC_GEST_ENTER, false}};
  for (const auto& box : boxes) {
    Tick(*dialog, box.page, box.id, box.on);
  }
  ListOn(*dialog, PAGE_FONTS, IDC_CALC_FONT_SIZE)->setEditText("25");
  // Both language lists hold English, French and German in that order, English being the fixed
  // entry beside the two map files. Hence 2 is German and 1 is French.
  ListOn(*dialog, PAGE_LANGUAGE, IDC_PRIMARY_LANGUAGE)->setCurrentIndex(2);    // German
  ListOn(*dialog, PAGE_LANGUAGE, IDC_SECONDARY_LANGUAGE)->setCurrentIndex(1);  // French
  Sensitivity(*dialog)->setValue(40);
  ListOn(*dialog, PAGE_FORMAT, IDC_TIME_FORMAT)->setEditText("H:mm");

  QPushButton* ok = dialog->findChild<QPushButton*>("IDOK");
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), 1);

  EXPECT_EQ(Number(u"RefreshFlag"), 1u);
  EXPECT_EQ(Text(u"Keyboard"), u"Pad");
  EXPECT_EQ(Text(u"Skin"), u"Wood");
  // DispFontBold, DispFontSize, GestShift, DispShift and DispLargeFonts were not touched above.
  // Their rows show that OK writes the unchanged settings as well as the changed ones.
  const struct {
    const char16_t* name;
    uint32_t value;
  } numbers[] = {{u"StartUp", 0},       {u"FnVisible", 1},         {u"DispShiftChar", 0},
                 {u"DispAltChar", 0},   {u"DispCaps", 0},          {u"DispClearType", 1},
                 {u"KeySound", 1},      {u"KeyRepeatSound", 1},    {u"Debug", 1},
                 {u"HiRes", 1},         {u"DispAlphaFontBold", 0}, {u"DispLabelFontBold", 0},
                 {u"DispFontBold", 1},  {u"DispCalcFontSize", 25}, {u"DispFontSize", 17},
                 {u"LangCustomAlt", 0}, {u"GestAlt", 0},           {u"GestEnter", 0},
                 {u"GestShift", 1},     {u"GestSensitivity", 40},  {u"DispShift", 1},
                 {u"DispLargeFonts", 0}};
  for (const auto& number : numbers) {
    EXPECT_EQ(Number(number.name), number.value) << QString::fromUtf16(number.name).toStdString();
  }
  EXPECT_EQ(Text(u"LangPrimary"), u"German");
  EXPECT_EQ(Text(u"LangSecondary"), u"French");
  EXPECT_EQ(Text(u"DateFormat"), u"");
  EXPECT_EQ(Text(u"TimeFormat"), u"H:mm");
  EXPECT_EQ(Text(u"Fn A"), u"kept");
  // Nothing in this test set this entry, yet OK has to leave it present and empty; Text reports a
  // failure when StoredText finds no value.
  EXPECT_EQ(Text(u"Fn F12"), u"");
}

// The Size choices in order, each storing its Scale (hundredths, 0 automatic); a value set
// outside the dialog shows as one more choice and survives OK.
TEST_F(OptionsTest, SizeChoicesStoreTheScale) {
  struct Case {
    int stored;  // before the dialog opens
    int pick;    // index chosen, or -1 to leave the list as it opened
    uint32_t expected;
  };
  // Index 0 stores 0, index 2 stores 150, index 3 stores 200 and index 4 stores 300. The extra
  // "225 %" comes last, at index 5, so it does not shift the others: picking 3 with 225 stored
  // still gives 200.
  const Case cases[] = {{0, 2, 150}, {150, 0, 0}, {0, 4, 300}, {225, -1, 225}, {225, 3, 200}};
  for (const Case& c : cases) {
    // Replaces the Scale that the previous round's OK stored, and has to happen before OpenDialog
    // for the list to show it.
    StoreNumber(u"Scale", uint32_t(c.stored));
    auto dialog = OpenDialog();
    QComboBox* sizes = ListOn(*dialog, PAGE_KEYBOARD, IDC_SIZE_LIST);
    ASSERT_NE(sizes, nullptr);
    QStringList texts;
    for (int i = 0; i < sizes->count(); ++i)
      texts << sizes->itemText(i);
    QStringList wanted{"automatic", "100 %", "150 %", "200 %", "300 %"};
    if (c.stored == 225)
      wanted << "225 %";
    EXPECT_EQ(texts, wanted);
    if (c.pick >= 0)
      sizes->setCurrentIndex(c.pick);
    QTest::mouseClick(dialog->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
    EXPECT_EQ(Number(u"Scale"), c.expected) << c.stored << " " << c.pick;
  }
}

// Way 0 sends the closing command, way 1 presses Escape and way 2 closes the window. Each round
// needs a new dialog because the previous one has been closed, and each must leave both the store
// and Globals as they were.
TEST_F(OptionsTest, CommandZeroEscapeAndClosingStoreNothing) {
  for (int way = 0; way < 3; ++way) {
    auto dialog = OpenDialog();
    dialog->show();
    // Taken after opening, not before: the dialog's start may itself write to the store, as it
    // does when it resets RefreshFlag.
    const RegistrySnapshot before = Snapshot();
    const int16_t caps = Globals.DispCaps;
    // The box is set to the opposite of the current setting, so a change that slipped through to
    // Globals.DispCaps would show.
    Tick(*dialog, PAGE_KEYBOARD, IDC_CAPS, caps == 0);
    Sensitivity(*dialog)->setValue(99);
    if (way == 0) {
      EXPECT_TRUE(dialog->Command(IDC_CLOSE));
    } else if (way == 1) {
      QTest::keyClick(dialog.get(), Qt::Key_Escape);
    } else {
      dialog->close();
    }
    EXPECT_EQ(dialog->result(), 0) << way;
    EXPECT_TRUE(dialog->isHidden()) << way;
    EXPECT_EQ(Snapshot(), before) << way;
    EXPECT_EQ(Globals.DispCaps, caps) << way;
  }
}

TEST_F(OptionsTest, OtherCommandsAreIgnored) {
  auto dialog = OpenDialog();
  dialog->show();
  const RegistrySnapshot before = Snapshot();
  // IDCANCEL means something to a page, through PageCommand, but not to the dialog, even though
  // the Escape key closes it. 232 is a control on the Keyboard page, and a control's identifier is
  // no dialog command either.
  for (int id : {IDCANCEL, 3, 232, -1}) {
    EXPECT_FALSE(dialog->Command(id)) << id;
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(OptionsTest, DialogStartReadsTheStoreAndConsumesTheRefreshSignal) {
  // OK leaves this flag at 1. Opening the dialog alone puts it back to 0, without any command
  // being given.
  StoreNumber(u"RefreshFlag", 1);
  StoreNumber(u"DispCaps", 0);
  StoreNumber(u"GestSensitivity", 15);
  StoreText(u"DateFormat", u"d MMM yyyy");
  auto dialog = OpenDialog();
  EXPECT_EQ(Number(u"RefreshFlag"), 0u);
  EXPECT_FALSE(
      qobject_cast<QCheckBox*>(FindControl(PageOf(*dialog, PAGE_KEYBOARD), IDC_CAPS))->isChecked());
  EXPECT_EQ(Sensitivity(*dialog)->value(), 15);
  EXPECT_EQ(ListOn(*dialog, PAGE_FORMAT, IDC_DATE_FORMAT)->currentText(), "d MMM yyyy");
}

TEST_F(OptionsTest, TapOutsideTheControlsAppliesWithoutStoring) {
  auto dialog = OpenDialog();
  dialog->show();
  const RegistrySnapshot before = Snapshot();
  // A tap on a check box toggles it and acts on nothing else.
  auto* sound =
      qobject_cast<QCheckBox*>(FindControl(PageOf(*dialog, PAGE_KEYBOARD), IDC_KEY_SOUND));
  // The click lands half the box's height in from its left edge, so it meets the indicator however
  // far the caption reaches.
  QTest::mouseClick(sound, Qt::LeftButton, {}, QPoint(sound->height() / 2, sound->height() / 2));
  EXPECT_TRUE(sound->isChecked());
  // The toggled box and the setting now disagree: the control shows the sound on while Globals
  // still has 0. Only the tap on the dialog itself, further down, carries the box's state over.
  EXPECT_EQ(Globals.KeySound, 0);
  Tick(*dialog, PAGE_KEYBOARD, IDC_STARTUP, true);

  // A tap on a page's own background is the page's, not the dialog's.
  QTest::mouseClick(PageOf(*dialog, PAGE_KEYBOARD), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(Globals.KeySound, 0);

  // The about area lies outside every control.
  QWidget* line = FindControl(dialog.get(), IDC_ABOUT_LINE2);
  // One line height below the middle of the second about line is past that label, so the dialog
  // receives the tap and not a child.
  QTest::mouseClick(dialog.get(), Qt::LeftButton, {},
                    line->geometry().center() + QPoint(0, line->height()));
  EXPECT_EQ(Globals.KeySound, 1);
  // Applying changes Globals and the start-up entry, but the store waits for OK.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(dialog->isVisible());
  // The start-up entry follows the controls at once.
  EXPECT_TRUE(QFile::exists(QString::fromStdU16String(StartupShortcutPath())));
}

TEST_F(OptionsTest, APageDestroyedByItsCancelIsSkippedAfterwards) {
  Globals.DispFontSize = 17;
  auto dialog = OpenDialog();
  ListOn(*dialog, PAGE_FONTS, IDC_DEFAULT_FONT_SIZE)->setEditText("9");
  EXPECT_TRUE(dialog->PageCommand(PAGE_FONTS, IDOK));
  EXPECT_TRUE(dialog->PageCommand(PAGE_FONTS, IDCANCEL));
  EXPECT_EQ(dialog->Page(PAGE_FONTS), nullptr);
  // Once the page is destroyed, Page gives null and page commands return false. The steps that
  // follow, switching to its tab, refilling the controls and OK, all have to pass over the missing
  // page.
  EXPECT_FALSE(dialog->PageCommand(PAGE_FONTS, IDOK));
  EXPECT_EQ(dialog->TabControl()->count(), OPTIONS_PAGE_COUNT);  // the tab stays
  dialog->TabControl()->setCurrentIndex(PAGE_FONTS);
  dialog->InitOptionControls();
  dialog->Command(IDOK);
  // The page is gone when OK runs, so the 9 in its field is not read and the 17 held in Globals is
  // stored.
  EXPECT_EQ(Number(u"DispFontSize"), 17u);
  EXPECT_EQ(Number(u"RefreshFlag"), 1u);
}

// The size fields accept free text and are not held to the 6 to 30 that the list offers. The
// number at the start of the text counts: "12pt" stores 12 and "1" stores 1, while "pt12" has none
// and stores 0.
TEST_F(OptionsTest, FontSizesAreReadAsLeadingNumbers) {
  StoreNumber(u"DispFontSize", 40);
  auto dialog = OpenDialog();
  QComboBox* size = ListOn(*dialog, PAGE_FONTS, IDC_DEFAULT_FONT_SIZE);
  EXPECT_EQ(size->currentText(), "40");  // shown although the list offers 6 to 30
  Type(ListOn(*dialog, PAGE_FONTS, IDC_NUM_FONT_SIZE), "12pt");
  Type(ListOn(*dialog, PAGE_FONTS, IDC_CALC_FONT_SIZE), "pt12");
  Type(ListOn(*dialog, PAGE_FONTS, IDC_TXT_FONT_SIZE), "1");  // no completion to "10"
  dialog->Command(IDOK);
  EXPECT_EQ(Number(u"DispFontSize"), 40u);
  EXPECT_EQ(Number(u"DispNumFontSize"), 12u);
  EXPECT_EQ(Number(u"DispCalcFontSize"), 0u);
  EXPECT_EQ(Number(u"DispTxtFontSize"), 1u);
}

// LeadingNumber skips blanks, takes a sign only directly before a digit, and stops at the first
// other character. Numbers beyond 32 bits end at the nearest limit. FontSizeFromText keeps the low
// 16 bits as a signed value: 65553 is 65536 + 17 and gives 17, 65535 gives -1, the upper limit
// 2147483647 also gives -1, and the lower limit gives 0.
TEST(SizeText, LeadingNumberCases) {
  const struct {
    const char16_t* text;
    int32_t number;
    int16_t size;
  } cases[] = {
      {u"40", 40, 40},
      {u"12pt", 12, 12},
      {u"pt12", 0, 0},
      {u"", 0, 0},
      {u"  \t7", 7, 7},
      {u"+8", 8, 8},
      {u"-3", -3, -3},
      {u"- 3", 0, 0},
      {u"1 2", 1, 1},
      {u"65553", 65553, 17},
      {u"65535", 65535, -1},
      {u"99999999999", 2147483647, -1},
      {u"-99999999999", -2147483647 - 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeadingNumber(c.text), c.number) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(FontSizeFromText(c.text), c.size) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST_F(OptionsTest, TrackBarKeepsItsRange) {
  // -5 is stored as the unsigned 4294967291 and has to be read back as a negative number to show
  // as 0. OK then stores the shown position, so 150 becomes 100 in the store even if nobody moves
  // the slider.
  for (const auto& [stored, shown] : {std::pair{15, 15}, {150, 100}, {-5, 0}}) {
    StoreNumber(u"GestSensitivity", uint32_t(stored));
    auto dialog = OpenDialog();
    EXPECT_EQ(Sensitivity(*dialog)->value(), shown) << stored;
    dialog->Command(IDOK);
    EXPECT_EQ(Number(u"GestSensitivity"), uint32_t(shown)) << stored;
  }
}

// The limit of 48 stops typing from lengthening a text but does not shorten one that is stored
// longer: 70 typed characters end as 48, while the stored 150 appear whole and can go down to 149.
TEST_F(OptionsTest, FormatFieldsLimitTypingButKeepLongerStoredPictures) {
  const std::u16string longPicture(150, u'd');
  StoreText(u"TimeFormat", longPicture.c_str());
  auto dialog = OpenDialog();
  QComboBox* date = ListOn(*dialog, PAGE_FORMAT, IDC_DATE_FORMAT);
  QComboBox* time = ListOn(*dialog, PAGE_FORMAT, IDC_TIME_FORMAT);
  EXPECT_EQ(date->currentText(), "");  // an empty setting shows an empty field
  EXPECT_EQ(time->currentText().size(), 150);

  Type(date, QString(70, QLatin1Char('y')));
  EXPECT_EQ(date->currentText(), QString(48, QLatin1Char('y')));

  // Moves the cursor to the end without selecting, so the keys would append; with a selection they
  // would replace text and the length could change.
  time->lineEdit()->end(false);
  QTest::keyClicks(time->lineEdit(), "HH");  // no room to grow
  EXPECT_EQ(time->currentText().size(), 150);
  QTest::keyClick(time->lineEdit(), Qt::Key_Backspace);  // but room to shorten
  EXPECT_EQ(time->currentText().size(), 149);

  dialog->Command(IDOK);
  EXPECT_EQ(Text(u"DateFormat"), std::u16string(48, u'y'));
  // Stored whole, not cut to a buffer's 126 characters.
  EXPECT_EQ(Text(u"TimeFormat"), std::u16string(149, u'd'));
}

TEST_F(OptionsTest, DialogResultTellsWhetherOkClosedIt) {
  // Has to come first, because RunOptionsDialog blocks until the dialog is answered.
  AnswerDialogWith(IDOK);
  EXPECT_EQ(RunOptionsDialog(nullptr), 1);
  AnswerDialogWith(IDC_CLOSE);
  EXPECT_EQ(RunOptionsDialog(nullptr), 0);
}

TEST_F(OptionsTest, AskedAgainWhileOpenTheDialogStaysOne) {
  // -1 is neither possible result, so the final check for 0 also proves that the queued call ran.
  int nested = -1;
  // The timer fires inside the event loop of the outer RunOptionsDialog, when the first dialog is
  // already up. The inner call must return 0 without opening a second one, and the command
  // afterwards is what lets the outer call return 1.
  QTimer::singleShot(0, [&nested] {
    auto* first = QApplication::activeModalWidget();
    nested = RunOptionsDialog(nullptr);  // returns at once
    EXPECT_EQ(QApplication::activeModalWidget(), first);
    qobject_cast<OptionsDialog*>(first)->Command(IDOK);
  });
  EXPECT_EQ(RunOptionsDialog(nullptr), 1);
  EXPECT_EQ(nested, 0);
}

// Kept outside the test because a window procedure is a plain function and cannot capture a local
// counter.
int gPanelTaps = 0;

LRESULT CountTaps(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    ++gPanelTaps;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(OptionsTest, ThePanelStillTakesTapsWhileTheDialogIsOpen) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CountTaps;
  wc.lpszClassName = u"OptionsTestPanel";
  ASSERT_NE(RegisterClass(&wc), 0);
  // The panel is handed to RunOptionsDialog below. A modal dialog normally keeps input from the
  // application's other windows, so a count of 1 shows that this panel is excepted.
  HWND panel = CreateWindow(u"OptionsTestPanel", u"", WS_POPUP, 0, 460, 480, 180, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(panel, nullptr);
  ShowWindow(panel, SW_SHOWNOACTIVATE);
  gPanelTaps = 0;
  QTimer::singleShot(0, [panel] {
    auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Through the window, as the window system delivers a tap (modality applies here).
    QTest::mouseClick(platform::WindowWidget(panel)->window()->windowHandle(), Qt::LeftButton, {},
                      QPoint(20, 20));
    dialog->Command(IDC_CLOSE);
  });
  EXPECT_EQ(RunOptionsDialog(panel), 0);
  EXPECT_EQ(gPanelTaps, 1);
  // The window goes before its class, since a class with living windows cannot be unregistered.
  DestroyWindow(panel);
  UnregisterClass(u"OptionsTestPanel", nullptr);
}

}  // namespace
