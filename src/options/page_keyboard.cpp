// Keyboard page (template 285): keyboard and skin, start-up, display and sound options.
#include <QCheckBox>
#include <QComboBox>

#include "options/option_ids.h"
#include "options/option_lists.h"
#include "options/option_pages.h"

namespace {

using K = ControlKind;

const ControlTemplate kControls[] = {
    {IDC_KEYBOARD_LABEL, "IDC_KEYBOARD_LABEL", K::Label, "Keyboard", 3, 3, 32, 8},
    {IDC_KEYBOARD_LIST, "IDC_KEYBOARD_LIST", K::DropList, nullptr, 3, 11, 74, 75},
    {IDC_STARTUP, "IDC_STARTUP", K::CheckBox, "Set as default", 3, 27, 70, 10},
    {IDC_FN_VISIBLE, "IDC_FN_VISIBLE", K::CheckBox, "Show F1-F12", 3, 39, 70, 10},
    {IDC_SHOW_SHIFT_CHARS, "IDC_SHOW_SHIFT_CHARS", K::CheckBox, "Show Shift chars", 3, 51, 69, 10},
    {IDC_SHOW_ALT_CHARS, "IDC_SHOW_ALT_CHARS", K::CheckBox, "Show Alt chars", 3, 63, 66, 10},
    {IDC_CAPS, "IDC_CAPS", K::CheckBox, "Always Capitals", 3, 75, 69, 10},
    {IDC_SKIN_LABEL, "IDC_SKIN_LABEL", K::Label, "Skin", 83, 3, 32, 8},
    {IDC_SKIN_LIST, "IDC_SKIN_LIST", K::DropList, nullptr, 83, 11, 74, 75},
    {IDC_HIRES, "IDC_HIRES", K::CheckBox, "High resolution", 83, 27, 70, 10},
    {IDC_CLEARTYPE, "IDC_CLEARTYPE", K::CheckBox, "ClearType", 83, 39, 48, 10},
    {IDC_KEY_SOUND, "IDC_KEY_SOUND", K::CheckBox, "Key sound", 83, 51, 70, 10},
    {IDC_KEY_REPEAT_SOUND, "IDC_KEY_REPEAT_SOUND", K::CheckBox, "Key repeat sound", 83, 63, 70, 10},
    {IDC_DEBUG, "IDC_DEBUG", K::CheckBox, "Debug mode", 83, 75, 70, 10},
    {IDC_SIZE_LABEL, "IDC_SIZE_LABEL", K::Label, "Size", 3, 90, 20, 8},
    {IDC_SIZE_LIST, "IDC_SIZE_LIST", K::DropList, nullptr, 25, 88, 52, 60},
};

// The Size choices and the Scale value each stores (hundredths; 0: automatic).
struct SizeChoice {
  const char* text;
  int scale;
};
const SizeChoice kSizes[] = {
    {"automatic", 0}, {"100 %", 100}, {"150 %", 150}, {"200 %", 200}, {"300 %", 300},
};

QString SizeText(int scale) {
  return QString::number(scale) + QStringLiteral(" %");
}

// The choices in this order (added as they are, not sorted); a stored value that is none of them
// (set with tavorn-reg) is shown as one more, so that OK keeps it.
void FillSizeList(QComboBox* list, int stored) {
  list->clear();
  int current = -1;
  for (const SizeChoice& choice : kSizes) {
    list->addItem(QString::fromLatin1(choice.text), choice.scale);
    if (choice.scale == stored) {
      current = list->count() - 1;
    }
  }
  if (current < 0) {
    list->addItem(SizeText(stored), stored);
    current = list->count() - 1;
  }
  list->setCurrentIndex(current);
}

const CheckBinding kChecks[] = {
    {IDC_STARTUP, &GlobalSettings::StartUp},
    {IDC_KEY_SOUND, &GlobalSettings::KeySound},
    {IDC_KEY_REPEAT_SOUND, &GlobalSettings::KeyRepeatSound},
    {IDC_FN_VISIBLE, &GlobalSettings::FnVisible},
    {IDC_DEBUG, &GlobalSettings::Debug},
    {IDC_HIRES, &GlobalSettings::HiRes},
    {IDC_CAPS, &GlobalSettings::DispCaps},
    {IDC_SHOW_ALT_CHARS, &GlobalSettings::DispAltChar},
    {IDC_SHOW_SHIFT_CHARS, &GlobalSettings::DispShiftChar},
    {IDC_CLEARTYPE, &GlobalSettings::DispClearType},
};

// The keyboard whose skins the skin list shows, so that picking the same keyboard again
// keeps the chosen skin.
constexpr char kShownKeyboardProperty[] = "shownKeyboard";

void RememberShownKeyboard(QComboBox* keyboards) {
  keyboards->setProperty(kShownKeyboardProperty, ListText(keyboards));
}

void Init(QWidget* page) {
  InitChecks(page, kChecks);
  QComboBox* keyboards = FindList(page, IDC_KEYBOARD_LIST);
  FillKeyboardList(keyboards, Globals.Keyboard);
  // Folder names match without case, as on the handheld's file system: the skins are those
  // of the folder the list found for the setting.
  const QString found = ListText(keyboards);
  FillSkinList(FindList(page, IDC_SKIN_LIST), found.isEmpty() ? Globals.Keyboard : ToWString(found),
               Globals.Skin);
  RememberShownKeyboard(keyboards);
  FillSizeList(FindList(page, IDC_SIZE_LIST), Globals.Scale);
}

void Apply(QWidget* page) {
  Globals.Keyboard = ToWString(ListText(FindList(page, IDC_KEYBOARD_LIST)));
  Globals.Skin = ToWString(ListText(FindList(page, IDC_SKIN_LIST)));
  ApplyChecks(page, kChecks);
  const QVariant size = FindList(page, IDC_SIZE_LIST)->currentData();
  if (size.isValid()) {
    Globals.Scale = size.toInt();
  }
}

// Another keyboard: its skins, none selected.
void OnKeyboardChosen(QWidget* page) {
  QComboBox* keyboards = FindList(page, IDC_KEYBOARD_LIST);
  const QString name = ListText(keyboards);
  if (name == keyboards->property(kShownKeyboardProperty).toString()) {
    return;
  }
  FillSkinList(FindList(page, IDC_SKIN_LIST), ToWString(name), nullptr);
  RememberShownKeyboard(keyboards);
}

// The screen class changes at once, and both lists come from the other class's folders,
// keeping the chosen names where they exist there.
void OnHighResolutionClicked(QWidget* page) {
  Globals.HiRes = static_cast<int16_t>(GetCheck(page, IDC_HIRES));
  QComboBox* keyboards = FindList(page, IDC_KEYBOARD_LIST);
  QComboBox* skins = FindList(page, IDC_SKIN_LIST);
  const WString keyboard = ToWString(ListText(keyboards));
  const WString skin = ToWString(ListText(skins));
  FillKeyboardList(keyboards, keyboard);
  FillSkinList(skins, keyboard, skin);
  RememberShownKeyboard(keyboards);
}

void ConnectCommands(QWidget* page) {
  QObject::connect(FindList(page, IDC_KEYBOARD_LIST), &QComboBox::activated, page,
                   [page](int) { OnKeyboardChosen(page); });
  QObject::connect(qobject_cast<QCheckBox*>(FindControl(page, IDC_HIRES)), &QCheckBox::clicked,
                   page, [page](bool) { OnHighResolutionClicked(page); });
}

}  // namespace

const PageDefinition& KeyboardPage() {
  static const PageDefinition page{IDD_PAGE_KEYBOARD, "Keyboard", kControls, Init, Apply,
                                   ConnectCommands};
  return page;
}
