// Language page (template 287): the two language maps and the custom Alt characters.
#include <QComboBox>

#include "options/option_ids.h"
#include "options/option_lists.h"
#include "options/option_pages.h"
#include "options/type_to_find.h"

namespace {

using K = ControlKind;

const ControlTemplate kControls[] = {
    {IDC_STATIC, nullptr, K::Label, "Primary language:", 3, 3, 91, 8},
    {IDC_PRIMARY_LANGUAGE, "IDC_PRIMARY_LANGUAGE", K::DropList, nullptr, 3, 11, 152, 82},
    {IDC_STATIC, nullptr, K::Label, "Secondary language:", 3, 25, 91, 8},
    {IDC_SECONDARY_LANGUAGE, "IDC_SECONDARY_LANGUAGE", K::DropList, nullptr, 3, 33, 152, 62},
    {IDC_CUSTOM_ALT, "IDC_CUSTOM_ALT", K::CheckBox, "Custom Alt chars", 3, 49, 69, 10},
};

const CheckBinding kChecks[] = {{IDC_CUSTOM_ALT, &GlobalSettings::LangCustomAlt}};

// The filter looks at the entries when a key arrives, so it can be installed while a list is still
// empty, and a later refill needs no new call.
void Init(QWidget* page) {
  // With a map for every keyboard layout the lists hold hundreds of names.
  for (int id : {IDC_PRIMARY_LANGUAGE, IDC_SECONDARY_LANGUAGE})
    EnableTypeToFind(FindList(page, id));
  FillLanguageList(FindList(page, IDC_PRIMARY_LANGUAGE), Globals.LangPrimary);
  FillLanguageList(FindList(page, IDC_SECONDARY_LANGUAGE), Globals.LangSecondary);
  InitChecks(page, kChecks);
}

// What is stored is the text each list shows, the same form in which Init hands the setting to
// FillLanguageList. The two lists are independent: nothing here stops both from naming the same
// language.
void Apply(QWidget* page) {
  Globals.LangPrimary = ToWString(ListText(FindList(page, IDC_PRIMARY_LANGUAGE)));
  Globals.LangSecondary = ToWString(ListText(FindList(page, IDC_SECONDARY_LANGUAGE)));
  ApplyChecks(page, kChecks);
}

}  // namespace

// The null last member means that a choice in either list has no effect on Globals until Apply
// runs.
const PageDefinition& LanguagePage() {
  static const PageDefinition page{IDD_PAGE_LANGUAGE, "Language", kControls, Init, Apply, nullptr};
  return page;
}
