// The user's folders after the XDG base directory rules.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/system/module.h"
#include "platform/system/text.h"

namespace {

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
  std::ifstream file(XdgFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  for (std::string line; std::getline(file, line);) {
    if (line.compare(0, key.size(), key) != 0) {
      continue;
    }
    std::string value = line.substr(key.size());
    size_t end = value.find('"');
    if (end == std::string::npos) {
      return "";
    }
    value.resize(end);
    if (value.compare(0, 5, "$HOME") == 0) {
      value = HomeFolder() + value.substr(5);
    }
    return value.empty() || value[0] != '/' ? "" : value;
  }
  return "";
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

}  // namespace platform
