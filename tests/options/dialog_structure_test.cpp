// The dialog's make-up: tabs, every control by page and identifier with its kind and
// caption, places in dialog units, limits, pictures, and the fit on two screens.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "options/option_controls.h"
#include "options/option_ids.h"
#include "options/options_fixture.h"
#include "settings/globals.h"

namespace {

// Checks how the dialog is put together rather than what it stores: its tabs, the kind, caption
// and place of its controls, its limits, pictures and size on several screens. Controls are looked
// up by page and identifier and held against fixed tables. The tables give places in dialog units,
// which the dialog's own Units() turns into pixels, so one table serves for different screens.
// Tests that ask whether something is visible show the dialog first, because a child of a hidden
// window never counts as visible.
TEST_F(OptionsTest, TabControlHoldsTheFivePagesInOrderAlongItsBottomEdge) {
  auto dialog = OpenDialog();
  QTabWidget* tabs = dialog->TabControl();
  EXPECT_EQ(tabs->property(kControlIdProperty).toInt(), IDC_TAB);
  EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
  const char* captions[] = {"Keyboard", "Fonts", "Language", "Gestures", "Format"};
  const int templates[] = {IDD_PAGE_KEYBOARD, IDD_PAGE_FONTS, IDD_PAGE_LANGUAGE, IDD_PAGE_GESTURES,
                           IDD_PAGE_FORMAT};
  ASSERT_EQ(tabs->count(), OPTIONS_PAGE_COUNT);
  for (int i = 0; i < OPTIONS_PAGE_COUNT; ++i) {
    EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(captions[i]));
    // A page carries its template's identifier in the same property in which a control carries its
    // own.
    EXPECT_EQ(PageOf(*dialog, i)->property(kControlIdProperty).toInt(), templates[i]);
  }
  EXPECT_EQ(tabs->currentIndex(), PAGE_KEYBOARD);
  // The dialog has not been shown, so isVisible would be false for every page. isHidden tells
  // which pages are themselves hidden.
  EXPECT_FALSE(PageOf(*dialog, PAGE_KEYBOARD)->isHidden());
  EXPECT_TRUE(PageOf(*dialog, PAGE_FONTS)->isHidden());
}

TEST_F(OptionsTest, PageSwitchShowsOnlyTheSelectedPage) {
  auto dialog = OpenDialog();
  dialog->show();
  // Runs from the last page down to the first, so every round is a real switch. Starting with the
  // Keyboard page would change nothing, since it is already selected.
  for (int selected = OPTIONS_PAGE_COUNT - 1; selected >= 0; --selected) {
    dialog->TabControl()->setCurrentIndex(selected);
    for (int i = 0; i < OPTIONS_PAGE_COUNT; ++i) {
      EXPECT_EQ(PageOf(*dialog, i)->isVisible(), i == selected) << selected << " " << i;
    }
  }
  // The tab row takes a tap like a stylus would give it.
  QTabBar* bar = dialog->TabControl()->tabBar();
  // The loop ended on the Keyboard page, so Gestures can only become visible through this click.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(PAGE_GESTURES).center());
  EXPECT_TRUE(PageOf(*dialog, PAGE_GESTURES)->isVisible());
}

// DropList and EditList are both a QComboBox and differ only in whether the text can be edited.
enum class Kind { Label, Check, DropList, EditList, Track, Picture };

// The identifier is unique within a page only: 213 stands for "Always Capitals" on the Keyboard
// page and for a "Bold" box on the Fonts page. The page is therefore part of the key.
struct ControlCase {
  int page;
  int id;
  Kind kind;
  const char* caption;  // nullptr: none to check
  int x, y;             // place in dialog units
};

// Identifiers are written as numbers, not as IDC_ names, so changing a constant makes the lookup
// fail here. x and y count from the page's corner, not the dialog's.
const ControlCase kControlCases[] = {
    {PAGE_KEYBOARD, 276, Kind::Label, "Keyboard", 3, 3},
    {PAGE_KEYBOARD, 232, Kind::DropList, nullptr, 3, 11},
    {PAGE_KEYBOARD, 269, Kind::Check, "Set as default", 3, 27},
    {PAGE_KEYBOARD, 258, Kind::Check, "Show F1-F12", 3, 39},
    {PAGE_KEYBOARD, 222, Kind::Check, "Show Shift chars", 3, 51},
    {PAGE_KEYBOARD, 210, Kind::Check, "Show Alt chars", 3, 63},
    {PAGE_KEYBOARD, 213, Kind::Check, "Always Capitals", 3, 75},
    {PAGE_KEYBOARD, 278, Kind::Label, "Skin", 83, 3},
    {PAGE_KEYBOARD, 235, Kind::DropList, nullptr, 83, 11},
    {PAGE_KEYBOARD, 249, Kind::Check, "High resolution", 83, 27},
    {PAGE_KEYBOARD, 214, Kind::Check, "ClearType", 83, 39},
    {PAGE_KEYBOARD, 264, Kind::Check, "Key sound", 83, 51},
    {PAGE_KEYBOARD, 265, Kind::Check, "Key repeat sound", 83, 63},
    {PAGE_KEYBOARD, 238, Kind::Check, "Debug mode", 83, 75},
    {PAGE_KEYBOARD, 290, Kind::Label, "Size", 3, 90},
    {PAGE_KEYBOARD, 291, Kind::DropList, nullptr, 25, 88},
    {PAGE_FONTS, 227, Kind::EditList, nullptr, 3, 11},
    {PAGE_FONTS, 215, Kind::Check, "Bold", 39, 13},
    {PAGE_FONTS, 228, Kind::EditList, nullptr, 3, 33},
    {PAGE_FONTS, 219, Kind::Check, "Bold", 39, 35},
    {PAGE_FONTS, 226, Kind::EditList, nullptr, 3, 55},
    {PAGE_FONTS, 212, Kind::Check, "Bold", 39, 57},
    {PAGE_FONTS, 230, Kind::EditList, nullptr, 3, 76},
    {PAGE_FONTS, 223, Kind::Check, "Bold", 39, 78},
    {PAGE_FONTS, 224, Kind::EditList, nullptr, 83, 11},
    {PAGE_FONTS, 208, Kind::Check, "Bold", 119, 13},
    {PAGE_FONTS, 225, Kind::EditList, nullptr, 83, 33},
    {PAGE_FONTS, 211, Kind::Check, "Bold", 119, 35},
    {PAGE_FONTS, 229, Kind::EditList, nullptr, 83, 55},
    {PAGE_FONTS, 213, Kind::Check, "Bold", 119, 57},
    {PAGE_LANGUAGE, 233, Kind::DropList, nullptr, 3, 11},
    {PAGE_LANGUAGE, 234, Kind::DropList, nullptr, 3, 33},
    {PAGE_LANGUAGE, 207, Kind::Check, "Custom Alt chars", 3, 49},
    {PAGE_GESTURES, 257, Kind::Check, "Shift", 17, 12},
    {PAGE_GESTURES, 201, Kind::Check, "Alt", 17, 24},
    {PAGE_GESTURES, 237, Kind::Check, "Ctrl", 17, 36},
    {PAGE_GESTURES, 266, Kind::Check, "Space", 68, 12},
    {PAGE_GESTURES, 202, Kind::Check, "Backspace", 68, 24},
    {PAGE_GESTURES, 248, Kind::Check, "Enter", 68, 36},
    {PAGE_GESTURES, 273, Kind::Label, "Gestures sensitivity", 3, 50},
    {PAGE_GESTURES, 259, Kind::Track, nullptr, 3, 62},
    {PAGE_FORMAT, 239, Kind::EditList, nullptr, 3, 11},
    {PAGE_FORMAT, 245, Kind::EditList, nullptr, 3, 33},
    {PAGE_FORMAT, 246, Kind::EditList, nullptr, 3, 55},
};

bool IsKind(const QWidget* widget, Kind kind) {
  // qobject_cast gives null for a widget of another class, so a mismatch ends in false. The two
  // list kinds need the null check before they ask isEditable.
  const auto* list = qobject_cast<const QComboBox*>(widget);
  switch (kind) {
    case Kind::Label:
      return qobject_cast<const QLabel*>(widget) != nullptr;
    case Kind::Check:
      return qobject_cast<const QCheckBox*>(widget) != nullptr;
    case Kind::DropList:
      return list != nullptr && !list->isEditable();
    case Kind::EditList:
      return list != nullptr && list->isEditable();
    case Kind::Track:
      return qobject_cast<const QSlider*>(widget) != nullptr;
    case Kind::Picture:
      return qobject_cast<const QLabel*>(widget) != nullptr;
  }
  return false;
}

// Anything that is not a check box is taken for a label without a test. Call it only for rows with
// a caption, which are all of kind Check or Label.
QString CaptionOf(const QWidget* widget) {
  if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
    return box->text();
  }
  return qobject_cast<const QLabel*>(widget)->text();
}

TEST_F(OptionsTest, EveryControlKeepsItsIdentifierKindCaptionAndPlace) {
  // The two screens can lead to different fonts and so to different units, which checks that the
  // places follow the units and are not fixed pixels.
  for (QSize screen : {QSize(480, 640), QSize(1920, 1080)}) {
    auto dialog = OpenDialog(screen);
    const DialogUnits& units = dialog->Units();
    for (const ControlCase& c : kControlCases) {
      SCOPED_TRACE(testing::Message() << "page " << c.page << " control " << c.id);
      QWidget* control = FindControl(PageOf(*dialog, c.page), c.id);
      ASSERT_NE(control, nullptr);
      EXPECT_TRUE(IsKind(control, c.kind));
      if (c.caption != nullptr) {
        EXPECT_EQ(CaptionOf(control), QString::fromLatin1(c.caption));
      }
      // pos() is relative to the parent, the same origin the table uses.
      EXPECT_EQ(control->pos(), QPoint(units.X(c.x), units.Y(c.y)));
      // Nothing reaches past the page.
      EXPECT_LE(control->geometry().right(), units.X(160));
    }
  }
}

TEST_F(OptionsTest, DialogUnitsFollowTheDialogFont) {
  const DialogUnits small(DialogFont(1.0));
  const DialogUnits large(DialogFont(2.0));
  EXPECT_GT(large.BaseX(), small.BaseX());
  EXPECT_GT(large.BaseY(), small.BaseY());
  // Corners are converted, so neighbouring controls never overlap or drift apart.
  EXPECT_EQ(small.Rect(3, 11, 74, 75).right() + 1, small.X(77));
  // A vertical unit is an eighth of the font's base height and a horizontal one a quarter of its
  // base width, so 8 and 4 units give back the bases themselves.
  EXPECT_EQ(small.Y(8), small.BaseY());
  EXPECT_EQ(small.X(4), small.BaseX());
}

TEST_F(OptionsTest, DialogIsSetInTheKeyboardsFace) {
  // Either file can supply the face. On a machine with neither the test is skipped, because the
  // result would then depend on the installed fonts and not on DialogFont.
  if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) &&
      !QFile::exists(QStringLiteral("/usr/share/fonts/truetype/wine/tahoma.ttf"))) {
    GTEST_SKIP() << "fonts-wine is not installed";
  }
  EXPECT_EQ(DialogFont(1.0).family(), QStringLiteral("Tahoma"));
}

TEST_F(OptionsTest, DialogFitsAHandheldAndADesktopScreen) {
  for (QSize screen : {QSize(480, 640), QSize(240, 320), QSize(1920, 1080)}) {
    auto dialog = OpenDialog(screen);
    EXPECT_LE(dialog->width(), screen.width()) << screen.width();
    EXPECT_LE(dialog->height(), screen.height()) << screen.width();
    // The five tabs share one row without scrolling.
    dialog->show();
    QTabBar* bar = dialog->TabControl()->tabBar();
    EXPECT_GE(bar->tabRect(0).left(), 0);
    // The corner is mapped from the tab row into the dialog before it is compared with the tab
    // control's width. A row that had to scroll would put its first tab left of 0 or its last one
    // past the edge.
    EXPECT_LT(bar->mapTo(dialog.get(), bar->tabRect(bar->count() - 1).topRight()).x(),
              dialog->TabControl()->width())
        << screen.width();
  }
  // A handheld's dialog fills most of its width; check boxes are sized for a stylus there.
  auto handheld = OpenDialog(QSize(480, 640));
  EXPECT_GE(handheld->width(), 400);
  auto* box = qobject_cast<QCheckBox*>(FindControl(PageOf(*handheld, PAGE_KEYBOARD), IDC_STARTUP));
  EXPECT_GE(box->height(), 24);
  auto desktop = OpenDialog(QSize(1920, 1080));
  // Caps the enlargement: however much room a desktop screen offers, the scale stays at 2 or
  // below.
  EXPECT_LE(desktop->Scale(), 2.0);
}

TEST_F(OptionsTest, ListsKeepTheirSortingAndLimits) {
  // Set before opening, because the field takes its text from the settings as the dialog starts.
  Globals.DispFontSize = 17;
  auto dialog = OpenDialog();
  for (int id : {IDC_KEYBOARD_LIST, IDC_SKIN_LIST}) {
    // Sorting is a property that a list carries. The font size list below keeps the order of
    // adding; as text, "10" would come before "6".
    EXPECT_TRUE(ListOn(*dialog, PAGE_KEYBOARD, id)->property(kSortedProperty).toBool());
  }
  QComboBox* sizes = ListOn(*dialog, PAGE_FONTS, IDC_DEFAULT_FONT_SIZE);
  std::vector<QString> expected;
  for (int size = 6; size <= 30; ++size) {
    expected.push_back(QString::number(size));
  }
  EXPECT_EQ(Entries(sizes), expected);  // in the order added, not sorted as text
  EXPECT_EQ(sizes->currentText(), QStringLiteral("17"));

  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_FORMAT, IDC_DATE_FORMAT)),
            (std::vector<QString>{"yyyy-MM-dd", "d MMMM yyyy", "d MMM yyyy"}));
  EXPECT_EQ(Entries(ListOn(*dialog, PAGE_FORMAT, IDC_TIME_FORMAT)),
            (std::vector<QString>{"H:mm", "HH:mm", "HH:mm:ss"}));
  EXPECT_EQ(
      Entries(ListOn(*dialog, PAGE_FORMAT, IDC_DATETIME_FORMAT)),
      (std::vector<QString>{"d MMM yyyy, HH:mm", "d MMMM yyyy, HH:mm", "yyyy-MM-dd HH:mm:ss"}));
  for (int id : {IDC_DATE_FORMAT, IDC_TIME_FORMAT, IDC_DATETIME_FORMAT}) {
    // The limit is kept as a property of the list. QLineEdit's own maxLength would cut a longer
    // stored text as it is set, while a stored picture of 150 characters has to be shown whole.
    EXPECT_EQ(ListOn(*dialog, PAGE_FORMAT, id)->property(kTextLimitProperty).toInt(), 48);
  }

  auto* bar = qobject_cast<QSlider*>(FindControl(PageOf(*dialog, PAGE_GESTURES), IDC_SENSITIVITY));
  // The same range to which stored sensitivities are brought: 150 shows as 100 and -5 as 0.
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->tickInterval(), 5);
  EXPECT_EQ(bar->tickPosition(), QSlider::TicksAbove);
}

TEST_F(OptionsTest, AboutAreaAndStrokePicturesAreShown) {
  auto dialog = OpenDialog();
  for (int id : {IDC_ABOUT_LINE1, IDC_ABOUT_LINE2}) {
    // Searched from the dialog and not from a page, as the about lines stand outside the tabs.
    auto* line = qobject_cast<QLabel*>(FindControl(dialog.get(), id));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->text().isEmpty());
    EXPECT_TRUE(line->alignment() & Qt::AlignHCenter);
  }
  auto* icon = dialog->findChild<QLabel*>(QStringLiteral("IDI_MODULE"));
  ASSERT_NE(icon, nullptr);
  // A picture that could not be loaded leaves a null pixmap, so the label alone proves nothing.
  EXPECT_FALSE(icon->pixmap().isNull());

  // Each picture stands 14 units left of its check box in kControlCases, on the same row: the
  // Shift stroke at 3 beside the box at 17, the Space stroke at 54 beside 68. Moving a box means
  // moving its picture too.
  const struct {
    const char* name;
    int x, y;
  } pictures[] = {{"IDB_STROKE_SHIFT", 3, 12},      {"IDB_STROKE_ALT", 3, 24},
                  {"IDB_STROKE_CTRL", 3, 36},       {"IDB_STROKE_SPACE", 54, 12},
                  {"IDB_STROKE_BACKSPACE", 54, 24}, {"IDB_STROKE_ENTER", 54, 36}};
  QWidget* gestures = PageOf(*dialog, PAGE_GESTURES);
  for (const auto& picture : pictures) {
    auto* label = gestures->findChild<QLabel*>(QString::fromLatin1(picture.name));
    ASSERT_NE(label, nullptr) << picture.name;
    EXPECT_FALSE(label->pixmap().isNull()) << picture.name;
    // The width has to be a whole multiple of 16 at whatever scale the dialog uses: 32 passes and
    // 40 does not.
    EXPECT_EQ(label->pixmap().width() % 16, 0) << picture.name;
    EXPECT_EQ(label->pos(), QPoint(dialog->Units().X(picture.x), dialog->Units().Y(picture.y)));
  }
}

}  // namespace
