// The user's folders after the XDG base directory rules.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/files.h"
#include "platform/system/module.h"
#include "platform/system/text.h"

namespace {

constexpr unsigned kUserDataMode = 0700;  // the user's characters and texts are theirs alone

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

// An environment folder when it is set to an absolute path, else HOME + fallback.
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') {
    return value;
  }
  return HomeFolder() + fallback;
}

// The value of `XDG_DOCUMENTS_DIR="..."` in user-dirs.dirs, with $HOME expanded; "" when absent.
std::string DocumentsFromUserDirs() {
  const std::string path = XdgFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs";
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  std::string documents;
  platform::ForEachLine(path.c_str(), [&](const std::string& line) {
    if (line.compare(0, key.size(), key) != 0) {
      return true;
    }
    std::string value = line.substr(key.size());
    size_t end = value.find('"');
    if (end == std::string::npos) {
      return false;
    }
    value.resize(end);
    if (value.compare(0, 5, "$HOME") == 0) {
      value = HomeFolder() + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') {
      documents = value;
    }
    return false;
  });
  return documents;
}

}  // namespace

namespace platform {

std::u16string DocumentsFolder() {
  const char* value = std::getenv("XDG_DOCUMENTS_DIR");
  if (value != nullptr && value[0] == '/') {
    return Utf8ToUtf16(value);
  }
  std::string fromFile = DocumentsFromUserDirs();
  if (!fromFile.empty()) {
    return Utf8ToUtf16(fromFile.c_str());
  }
  // Without a home there is no ~/Documents (and no folder at the root stands in for it).
  std::string home = HomeFolder();
  return home.empty() || home[0] != '/' ? u"" : Utf8ToUtf16((home + "/Documents").c_str());
}

std::u16string ConfigFolder() {
  return Utf8ToUtf16((XdgFolder("XDG_CONFIG_HOME", "/.config") + "/tavorn").c_str());
}

std::u16string StateFolder() {
  return Utf8ToUtf16((XdgFolder("XDG_STATE_HOME", "/.local/state") + "/tavorn").c_str());
}

std::u16string UserDataFolder() {
  const char* value = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (value != nullptr && value[0] == '/') {
    base = value;
  } else if (HomeFolder().compare(0, 1, "/") == 0) {
    base = HomeFolder() + "/.local/share";
  } else {
    // Without a home the fallback would be a folder at the root, which is nobody's own.
    return u"";
  }
  return Utf8ToUtf16((base + "/tavorn").c_str());
}

std::u16string FindDataFile(const WCHAR* installDir, const WCHAR* relative) {
  const std::u16string installed = PathBelowAnyCase(installDir, relative);
  if (installed.empty()) {
    return installed;
  }
  const std::u16string own = PathBelowAnyCase(UserDataFolder().c_str(), relative);
  return !own.empty() && FileExists(own.c_str()) ? own : installed;
}

std::u16string UserDataFileForWriting(const WCHAR* relative) {
  const std::u16string folder = UserDataFolder();
  if (folder.empty() ||
      !CreateFolders(PathFolder(PathBelow(folder.c_str(), relative).c_str()).c_str(),
                     kUserDataMode)) {
    return u"";
  }
  // An existing file of the user's in another letter case is the one replaced.
  return PathBelowAnyCase(folder.c_str(), relative);
}

std::vector<std::u16string> DataFolders(const WCHAR* installDir) {
  std::vector<std::u16string> folders;
  if (installDir == nullptr || installDir[0] == 0) {
    return folders;
  }
  const std::u16string own = UserDataFolder();
  if (!own.empty()) {
    folders.push_back(own);
  }
  folders.emplace_back(installDir);
  return folders;
}

}  // namespace platform
