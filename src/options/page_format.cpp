// Format page (template 283): the date and time pictures of Fn+D, Fn+H and Fn+T.
#include <QComboBox>

#include "options/option_ids.h"
#include "options/option_pages.h"

namespace {

using K = ControlKind;

const ControlTemplate kControls[] = {
    {IDC_STATIC, nullptr, K::Label, "Date format (Fn+D)", 3, 3, 155, 8},
    {IDC_DATE_FORMAT, "IDC_DATE_FORMAT", K::EditList, nullptr, 3, 11, 154, 75},
    {IDC_STATIC, nullptr, K::Label, "Time format (Fn+H)", 3, 25, 155, 8},
    {IDC_TIME_FORMAT, "IDC_TIME_FORMAT", K::SortedEditList, nullptr, 3, 33, 154, 56},
    {IDC_STATIC, nullptr, K::Label, "DateTime format (Fn+T)", 3, 47, 155, 8},
    {IDC_DATETIME_FORMAT, "IDC_DATETIME_FORMAT", K::SortedEditList, nullptr, 3, 55, 154, 52},
};

struct FormatBinding {
  int list;
  WString GlobalSettings::*setting;
  const char* entries[3];  // offered in this order (the sorted lists sort them)
};

const FormatBinding kFormats[] = {
    {IDC_DATE_FORMAT, &GlobalSettings::DateFormat, {"yyyy-MM-dd", "d MMMM yyyy", "d MMM yyyy"}},
    {IDC_TIME_FORMAT, &GlobalSettings::TimeFormat, {"HH:mm:ss", "HH:mm", "H:mm"}},
    {IDC_DATETIME_FORMAT,
     &GlobalSettings::DateTimeFormat,
     {"yyyy-MM-dd HH:mm:ss", "d MMMM yyyy, HH:mm", "d MMM yyyy, HH:mm"}},
};

void Init(QWidget* page) {
  for (const FormatBinding& format : kFormats) {
    QComboBox* list = FindList(page, format.list);
    LimitTypedText(list, FORMAT_TEXT_LIMIT);
    for (const char* entry : format.entries) {
      AddListEntry(list, QString::fromLatin1(entry));
    }
    SetEditText(list, ToQString(Globals.*format.setting));
  }
}

// Texts are taken whole: a stored picture longer than the typing limit survives OK.
void Apply(QWidget* page) {
  for (const FormatBinding& format : kFormats) {
    Globals.*format.setting = ToWString(ListText(FindList(page, format.list)));
  }
}

}  // namespace

const PageDefinition& FormatPage() {
  static const PageDefinition page{IDD_PAGE_FORMAT, "Format", kControls, Init, Apply, nullptr};
  return page;
}
