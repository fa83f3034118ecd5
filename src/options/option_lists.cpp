#include "options/option_lists.h"

#include <QComboBox>
#include <QString>
#include <vector>

#include "common/wstring.h"
#include "options/option_controls.h"
#include "platform/system/files.h"
#include "settings/globals.h"

namespace {

QString FromWide(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

const char16_t* ScreenClass() {
  return Globals.HiRes != 0 ? u"VGA" : u"QVGA";
}

// Adds the name of every entry of `folder` (below the install folder, in any letter case;
// nothing without an install folder) that `pattern` matches, folders or files as asked.
void AddSearchResults(QComboBox* list, const WString& folder, const char16_t* pattern,
                      bool folders) {
  const std::u16string found = platform::PathBelowAnyCase(Globals.InstallDir, folder);
  if (found.empty()) {
    return;
  }
  std::vector<platform::FolderEntry> entries;
  platform::FindFiles(platform::PathJoin(found.c_str(), pattern).c_str(), entries);
  for (const platform::FolderEntry& entry : entries) {
    // The search never reports "." and "..", but a list must not offer them either way.
    if (entry.isFolder != folders || entry.name == u"." || entry.name == u"..") {
      continue;
    }
    QString name = FromWide(entry.name);
    if (!folders && name.lastIndexOf(QLatin1Char('.')) >= 0) {
      name.truncate(name.lastIndexOf(QLatin1Char('.')));
    }
    AddListEntry(list, name);
  }
}

void AddIfMissing(QComboBox* list, const QString& name) {
  if (FindExact(list, name) < 0) {
    AddListEntry(list, name);
  }
}

void SelectCurrent(QComboBox* list, const char16_t* current) {
  if (current != nullptr) {
    SelectExact(list, QString::fromUtf16(current));
  } else {
    list->setCurrentIndex(-1);
  }
}

}  // namespace

void FillKeyboardList(QComboBox* list, const char16_t* current) {
  ResetList(list);
  WString folder;
  folder.Format(u"LAYOUT/%s", ScreenClass());
  AddSearchResults(list, folder, u"*.*", true);
  AddIfMissing(list, QStringLiteral("Standard"));
  SelectCurrent(list, current);
}

void FillSkinList(QComboBox* list, const char16_t* keyboard, const char16_t* current) {
  ResetList(list);
  const WString name(keyboard);
  // A keyboard name is one part of a path; any other name has no skin folders.
  if (platform::IsSinglePathComponent(name)) {
    WString folder;
    folder.Format(u"LAYOUT/%s/%s", ScreenClass(), name.Text());
    AddSearchResults(list, folder, u"*.*", true);
  }
  AddListEntry(list, QString());
  if (name.Equals(u"Standard")) {
    AddIfMissing(list, QStringLiteral("Default"));
  }
  SelectCurrent(list, current);
}

void FillLanguageList(QComboBox* list, const char16_t* current) {
  ResetList(list);
  AddSearchResults(list, u"LANGUAGE", u"*.map", false);
  AddIfMissing(list, QStringLiteral("English"));
  SelectCurrent(list, current);
}
