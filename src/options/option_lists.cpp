#include "options/option_lists.h"

#include <QComboBox>
#include <QSet>
#include <QString>
#include <vector>

#include "common/wstring.h"
#include "options/option_controls.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "settings/globals.h"

namespace {

QString FromWide(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

const char16_t* ScreenClass() {
  return Globals.HiRes != 0 ? u"VGA" : u"QVGA";
}

// Adds the name of every entry of `folder` that `pattern` matches, folders or files as asked,
// below the user's data folder and below the install folder (in any letter case; nothing
// without an install folder). An installed entry whose name the user's folder has too, in
// any letter case, is listed once, as the user's.
void AddSearchResults(QComboBox* list, const WString& folder, const char16_t* pattern,
                      bool folders) {
  QSet<QString> earlierRoots;  // case-folded names found below the folders searched before
  for (const std::u16string& root : platform::DataFolders(Globals.InstallDir)) {
    const std::u16string found = platform::PathBelowAnyCase(root.c_str(), folder);
    std::vector<platform::FolderEntry> entries;
    if (!found.empty()) {
      platform::FindFiles(platform::PathJoin(found.c_str(), pattern).c_str(), entries);
    }
    QSet<QString> thisRoot;
    for (const platform::FolderEntry& entry : entries) {
      // The search never reports "." and "..", but a list must not offer them either way.
      if (entry.isFolder != folders || entry.name == u"." || entry.name == u"..") {
        continue;
      }
      QString name = FromWide(entry.name);
      if (!folders && name.lastIndexOf(QLatin1Char('.')) >= 0) {
        name.truncate(name.lastIndexOf(QLatin1Char('.')));
      }
      const QString key = name.toCaseFolded();
      if (!earlierRoots.contains(key)) {
        AddListEntry(list, name);
        thisRoot.insert(key);
      }
    }
    earlierRoots.unite(thisRoot);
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
