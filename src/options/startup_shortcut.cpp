/*
 * Brings one desktop entry in the autostart folder into line with the StartUp setting.
 * UpdateStartupShortcut compares the setting with what is on disk and then creates the entry,
 * removes it or leaves it alone. To create it, the launcher is located, its path is quoted into
 * the entry text, and the text is published under its final name in one step. File errors end the
 * work quietly, and a partly written entry is removed.
 */
#include "options/startup_shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/files.h"
#include "platform/system/module.h"
#include "platform/system/text.h"
#include "settings/globals.h"

namespace {

constexpr char16_t kEntryName[] = u"sipboot.desktop";
constexpr char16_t kLauncherName[] = u"sipboot";
constexpr mode_t kEntryMode = 0644;
constexpr unsigned kFolderMode = 0700;

// Looks at the name itself and does not follow a symbolic link, so a link whose target is gone
// still counts as an entry: it is not replaced when StartUp is set, and it is removed when StartUp
// is 0.
bool EntryExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// Loops because write may take only part of the text, and repeats a call that a signal
// interrupted. The final fsync makes a late disk error count as failure before the file gets its
// public name.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return ::fsync(fd) == 0;
}

// The entry appears whole or not at all, and never over one that appeared meanwhile: it
// is written under a hidden temporary name and then linked to its own name.
void CreateEntry(const std::string& folder, const std::string& path, const std::string& text) {
  // The temporary file is in the same folder because a hard link cannot cross file systems.
  // mkstemp replaces the X characters in this string, which is then the name to link and unlink.
  std::string temporary = folder + "/.sipboot.desktop.XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return;
  }
  // mkstemp creates the file for its owner alone, so the mode is widened here, before the name is
  // linked.
  const bool written = ::fchmod(fd, kEntryMode) == 0 && WriteAll(fd, text);
  ::close(fd);
  // EEXIST means that another process made the entry first, and that one is kept. Other link
  // errors lead to the direct write.
  if (written && ::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    // A file system without hard links: create the name exclusively instead.
    const int direct = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kEntryMode);
    if (direct >= 0) {
      const bool ok = WriteAll(direct, text);
      ::close(direct);
      // Without the temporary name a failed write would leave a cut-off entry, which later calls
      // would take for an existing one, so it is deleted.
      if (!ok) {
        ::unlink(path.c_str());
      }
    }
  }
  ::unlink(temporary.c_str());
}

bool IsProgram(const std::u16string& path) {
  return !path.empty() && ::access(platform::Utf16ToUtf8(path).c_str(), X_OK) == 0 &&
         platform::FileExists(path.c_str());
}

}  // namespace

std::u16string StartupShortcutPath() {
  // The autostart folder is a sibling of the program's own configuration folder, so the path
  // starts from that folder's parent.
  const std::u16string config = platform::PathFolder(platform::ConfigFolder().c_str());
  if (config.empty()) {
    return std::u16string();
  }
  return platform::PathJoin(platform::PathJoin(config.c_str(), u"autostart").c_str(), kEntryName);
}

std::u16string LauncherPath() {
  const std::u16string beside = platform::PathJoin(Globals.InstallDir.Text(), kLauncherName);
  if (IsProgram(beside)) {
    return beside;
  }
  // Installed, the module lives in <prefix>/lib/tavorn and the programs in <prefix>/bin.
  const std::u16string prefix =
      platform::PathFolder(platform::PathFolder(Globals.InstallDir).c_str());
  // An empty prefix is passed on as it is, so that IsProgram rejects it and no relative
  // "bin/sipboot" is tried.
  const std::u16string installed =
      prefix.empty() ? prefix : platform::PathJoin(prefix.c_str(), u"bin/sipboot");
  return IsProgram(installed) ? installed : beside;
}

// Two layers of escaping, applied in the order opposite to how a reader removes them. For /a$b the
// first loop gives "/a\$b" and the second "/a\\$b", quotes included. A backslash in the path ends
// up as four, and 50% becomes 50%%.
std::string DesktopEntryExec(std::string_view program) {
  std::string quoted = "\"";
  for (const char ch : program) {
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') {
      quoted += '\\';
    } else if (ch == '%') {
      quoted += '%';
    }
    quoted += ch;
  }
  quoted += '"';
  std::string value;
  for (const char ch : quoted) {
    switch (ch) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += ch;
    }
  }
  return value;
}

std::string StartupEntryText(std::string_view program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tavorn keyboard\n"
         "Comment=Makes Tavorn the current input method when the session starts\n"
         "Exec=" +
         DesktopEntryExec(program) +
         "\n"
         "Terminal=false\n";
}

void UpdateStartupShortcut() {
  const std::u16string path16 = StartupShortcutPath();
  if (path16.empty()) {
    return;
  }
  const std::string path = platform::Utf16ToUtf8(path16);
  // Tested once, before either branch. An entry that appears after this test is still not
  // overwritten, since CreateEntry refuses a name already in use.
  const bool exists = EntryExists(path);
  if (Globals.StartUp != 0 && !exists) {
    // Unlike a handheld's start-up folder, the autostart folder may not exist yet.
    const std::u16string folder = platform::PathFolder(path16.c_str());
    if (platform::CreateFolders(folder.c_str(), kFolderMode)) {
      CreateEntry(platform::Utf16ToUtf8(folder), path,
                  StartupEntryText(platform::Utf16ToUtf8(LauncherPath())));
    }
  } else if (Globals.StartUp == 0 && exists) {
    ::unlink(path.c_str());
  }
}
