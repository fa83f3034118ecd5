// Fonts page (template 282): size and boldness of the seven key fonts.
#include <QComboBox>

#include "options/option_ids.h"
#include "options/option_pages.h"
#include "options/size_text.h"

namespace {

using K = ControlKind;

// Two columns start at units 3 and 83. The 62 units of each list are its dropped-down height,
// which is why the rectangles overlap although the rows sit only about 22 units apart (tops 11,
// 33, 55, 76).
const ControlTemplate kControls[] = {
    {IDC_STATIC, nullptr, K::Label, "Default font", 3, 3, 50, 8},
    {IDC_DEFAULT_FONT_SIZE, "IDC_DEFAULT_FONT_SIZE", K::EditList, nullptr, 3, 11, 32, 62},
    {IDC_DEFAULT_FONT_BOLD, "IDC_DEFAULT_FONT_BOLD", K::CheckBox, "Bold", 39, 13, 30, 10},
    {IDC_STATIC, nullptr, K::Label, "Numeric font", 3, 25, 50, 8},
    {IDC_NUM_FONT_SIZE, "IDC_NUM_FONT_SIZE", K::EditList, nullptr, 3, 33, 32, 62},
    {IDC_NUM_FONT_BOLD, "IDC_NUM_FONT_BOLD", K::CheckBox, "Bold", 39, 35, 30, 10},
    {IDC_STATIC, nullptr, K::Label, "Calculator font", 3, 47, 50, 8},
    {IDC_CALC_FONT_SIZE, "IDC_CALC_FONT_SIZE", K::EditList, nullptr, 3, 55, 32, 62},
    {IDC_CALC_FONT_BOLD, "IDC_CALC_FONT_BOLD", K::CheckBox, "Bold", 39, 57, 30, 10},
    {IDC_STATIC, nullptr, K::Label, "Custom text font", 3, 68, 50, 8},
    {IDC_TXT_FONT_SIZE, "IDC_TXT_FONT_SIZE", K::EditList, nullptr, 3, 76, 32, 62},
    {IDC_TXT_FONT_BOLD, "IDC_TXT_FONT_BOLD", K::CheckBox, "Bold", 39, 78, 30, 10},
    {IDC_STATIC, nullptr, K::Label, "Alpha font", 83, 3, 50, 8},
    {IDC_ALPHA_FONT_SIZE, "IDC_ALPHA_FONT_SIZE", K::EditList, nullptr, 83, 11, 32, 62},
    {IDC_ALPHA_FONT_BOLD, "IDC_ALPHA_FONT_BOLD", K::CheckBox, "Bold", 119, 13, 30, 10},
    {IDC_STATIC, nullptr, K::Label, "Alt font", 83, 25, 50, 8},
    {IDC_ALT_FONT_SIZE, "IDC_ALT_FONT_SIZE", K::EditList, nullptr, 83, 33, 32, 62},
    {IDC_ALT_FONT_BOLD, "IDC_ALT_FONT_BOLD", K::CheckBox, "Bold", 119, 35, 30, 10},
    {IDC_STATIC, nullptr, K::Label, "Label font", 83, 47, 50, 8},
    {IDC_LABEL_FONT_SIZE, "IDC_LABEL_FONT_SIZE", K::EditList, nullptr, 83, 55, 32, 62},
    {IDC_LABEL_FONT_BOLD, "IDC_LABEL_FONT_BOLD", K::CheckBox, "Bold", 119, 57, 30, 10},
};

// Ties the two controls of one font to two fields of the record through member pointers, so that
// Init and Apply share one table and cannot disagree about which control belongs to which setting.
struct FontBinding {
  int sizeList;
  int boldBox;
  int16_t GlobalSettings::*size;
  int16_t GlobalSettings::*bold;
};

// Identifiers are looked up among this page's own children, so IDC_LABEL_FONT_BOLD can share 213
// with a Keyboard control. A row added here needs its list and box in kControls as well.
const FontBinding kFonts[] = {
    {IDC_DEFAULT_FONT_SIZE, IDC_DEFAULT_FONT_BOLD, &GlobalSettings::DispFontSize,
     &GlobalSettings::DispFontBold},
    {IDC_NUM_FONT_SIZE, IDC_NUM_FONT_BOLD, &GlobalSettings::DispNumFontSize,
     &GlobalSettings::DispNumFontBold},
    {IDC_CALC_FONT_SIZE, IDC_CALC_FONT_BOLD, &GlobalSettings::DispCalcFontSize,
     &GlobalSettings::DispCalcFontBold},
    {IDC_TXT_FONT_SIZE, IDC_TXT_FONT_BOLD, &GlobalSettings::DispTxtFontSize,
     &GlobalSettings::DispTxtFontBold},
    {IDC_ALPHA_FONT_SIZE, IDC_ALPHA_FONT_BOLD, &GlobalSettings::DispAlphaFontSize,
     &GlobalSettings::DispAlphaFontBold},
    {IDC_ALT_FONT_SIZE, IDC_ALT_FONT_BOLD, &GlobalSettings::DispAltFontSize,
     &GlobalSettings::DispAltFontBold},
    {IDC_LABEL_FONT_SIZE, IDC_LABEL_FONT_BOLD, &GlobalSettings::DispLabelFontSize,
     &GlobalSettings::DispLabelFontBold},
};

// Every size is offered from 6 to 30; the edit field shows the setting even outside that.
void Init(QWidget* page) {
  for (const FontBinding& font : kFonts) {
    QComboBox* list = FindList(page, font.sizeList);
    // An EditList keeps the order of adding, so counting up gives numeric order; sorting as text
    // would put 10 before 6.
    for (int size = FONT_SIZE_FIRST; size <= FONT_SIZE_LAST; ++size) {
      AddListEntry(list, QString::number(size));
    }
    // Qt makes the first item added to an empty combo box current, so the text is set after the
    // loop to show the setting instead.
    SetEditText(list, QString::number(Globals.*font.size));
    SetCheck(page, font.boldBox, Globals.*font.bold);
  }
}

void Apply(QWidget* page) {
  for (const FontBinding& font : kFonts) {
    // The edit text is read, not the selected entry, so a typed size that the list lacks, such as
    // 40, also reaches FontSizeFromText.
    Globals.*font.size = FontSizeFromText(ListText(FindList(page, font.sizeList)).toStdU16String());
    // GetCheck gives 0 or 1, so the narrowing loses nothing; a stored 2 ticks the box and comes
    // back as 1.
    Globals.*font.bold = static_cast<int16_t>(GetCheck(page, font.boldBox));
  }
}

}  // namespace

// The definition holds a span over kControls, not a copy, so that array must live as long as the
// static returned here.
const PageDefinition& FontsPage() {
  static const PageDefinition page{IDD_PAGE_FONTS, "Fonts", kControls, Init, Apply, nullptr};
  return page;
}
