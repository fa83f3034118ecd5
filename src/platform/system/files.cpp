// Files and folders over POSIX calls.
#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system/text.h"

namespace {

// The conversion reads up to the terminating zero, so callers check for a null path first.
std::string NativePath(const WCHAR* path) {
  return platform::Utf16ToUtf8(path);
}

size_t WideLength(const WCHAR* text) {
  return std::char_traits<char16_t>::length(text);
}

// Follows symbolic links, so the existence checks built on it answer for the link's target, and a
// link to nothing counts as absent.
bool StatPath(const WCHAR* path, struct stat& info) {
  if (path == nullptr || path[0] == 0) {
    return false;
  }
  return stat(NativePath(path).c_str(), &info) == 0;
}

// write may take fewer bytes than asked, so the loop carries on from where it stopped: if 6 of 10
// bytes are taken, the pointer moves by 6 and 4 remain. An interrupted call is simply repeated.
// After a failure, part of the data may already be in the file.
bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// Creates a new, empty file beside `target` (0666 less the umask); -1 on failure.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
  // The process id keeps names of different processes apart, the atomic counter those of threads
  // within one. For "/a/b.txt" in process 123 the first name is "/a/.b.txt.tmp.123.0". Staying in
  // the target's folder keeps both on one file system, which rename requires.
  static std::atomic<unsigned> counter{0};
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "." + name + ".tmp." + std::to_string(getpid()) + "." +
               std::to_string(counter.fetch_add(1));
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try with the next counter value; any other error
    // would come back, so it ends the loop with fd at -1.
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

// Removes temporary files of `name` (".NAME.tmp.PID.N") whose writer is gone: a save
// killed halfway leaves one behind, and nobody else would ever remove it.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    return;
  }
  const std::string prefix = "." + name + ".tmp.";
  while (dirent* entry = readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (entryName.substr(0, prefix.size()) != prefix) {
      continue;
    }
    std::string rest(entryName.substr(prefix.size()));
    char* end = nullptr;
    long pid = std::strtol(rest.c_str(), &end, 10);
    // For the rest "123.4" strtol yields 123 and stops at the dot; names without that shape are
    // left alone. This process's own files are skipped too, since another thread may be writing
    // one right now.
    if (end == rest.c_str() || *end != '.' || pid <= 0 || pid == long(getpid())) {
      continue;
    }
    // Signal 0 delivers nothing and only tests whether the process exists. Any error but ESRCH,
    // such as lacking permission to signal it, means the file stays.
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

// Flushes the folder entry, so that a completed rename survives a power loss. This is best effort:
// the file is already in place, and callers get no result.
void SyncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// A symbolic link is followed, so that the file it points to is replaced, not the link.
std::string ResolveLinks(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    return path;
  }
  // With a null buffer realpath allocates the result, which must be freed here. If the link cannot
  // be resolved, the path comes back as given.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return path;
  }
  std::string result = resolved;
  free(resolved);
  return result;
}

// Flags of 0 make fstatat follow links: a link to a folder counts as a folder, and a link to
// nothing returns false, which drops it from FindFiles.
bool IsFolderEntry(int folderFd, const char* name, bool& isFolder) {
  struct stat info {};
  if (fstatat(folderFd, name, &info, 0) != 0) {
    return false;
  }
  isFolder = S_ISDIR(info.st_mode);
  return true;
}

// Names that do not survive the trip to UTF-16 and back could not be opened again.
bool ToUtf16Name(const char* name, std::u16string& out) {
  out = platform::Utf8ToUtf16(name);
  return platform::Utf16ToUtf8(out.c_str(), out.size()) == name;
}

// Matches without recursion by remembering only the latest star. On a mismatch that star swallows
// one more unit and matching resumes behind it. For "aab" against "*ab", the first "a" matches,
// "b" fails on the second "a", so the retry starts at the second unit and succeeds.
bool MatchFrom(const WCHAR* name, const WCHAR* pattern) {
  const WCHAR* starPattern = nullptr;
  const WCHAR* starName = nullptr;
  while (*name != 0) {
    if (*pattern == u'*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern != 0 &&
               (*pattern == u'?' || CharUpperUnit(*pattern) == CharUpperUnit(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  // The name is used up; stars left over match nothing, while any other unit left in the pattern
  // means no match.
  while (*pattern == u'*') {
    ++pattern;
  }
  return *pattern == 0;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (CharUpperUnit(a[i]) != CharUpperUnit(b[i])) {
      return false;
    }
  }
  return true;
}

// lstat looks at the entry itself, so a link counts as existing even when its target is gone.
bool EntryExists(const std::u16string& path) {
  struct stat info {};
  return lstat(NativePath(path.c_str()).c_str(), &info) == 0;
}

// The entry of `folder` named `part` in any case: the first in name order, or false.
bool FindEntryAnyCase(const std::u16string& folder, const std::u16string& part,
                      std::u16string& found) {
  DIR* dir = opendir(NativePath(folder.empty() ? u"/" : folder.c_str()).c_str());
  if (dir == nullptr) {
    return false;
  }
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    std::u16string name;
    if (std::string_view(entry->d_name) == "." || std::string_view(entry->d_name) == ".." ||
        !ToUtf16Name(entry->d_name, name) || !SameIgnoringCase(name, part)) {
      continue;
    }
    // readdir gives no fixed order, so keeping the smallest name makes the choice repeatable when
    // entries differ only in case.
    if (!any || name < found) {
      found = name;
    }
    any = true;
  }
  closedir(dir);
  return any;
}

}  // namespace

BOOL DeleteFileW(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) {
    return FALSE;
  }
  return unlink(NativePath(path).c_str()) == 0 ? TRUE : FALSE;
}

namespace platform {

// True for anything that is not a folder, devices and pipes included; RegularFileExists is the
// stricter test.
bool FileExists(const WCHAR* path) {
  struct stat info {};
  return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

bool RegularFileExists(const WCHAR* path) {
  struct stat info {};
  return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool FolderExists(const WCHAR* path) {
  struct stat info {};
  return StatPath(path, info) && S_ISDIR(info.st_mode);
}

namespace {

// Opens a regular file for reading without waiting on it; -1 with `result` set otherwise.
int OpenRegularFile(const WCHAR* path, struct stat& info, FileReadResult& result) {
  if (path == nullptr || path[0] == 0) {
    result = FileReadResult::kMissing;
    return -1;
  }
  // Without O_NONBLOCK, opening a pipe that has no writer would hang before fstat could reject it.
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  int fd = open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result = errno == ENOENT || errno == ENOTDIR ? FileReadResult::kMissing
             : errno == ENXIO                    ? FileReadResult::kNotRegular
                                                 : FileReadResult::kFailed;
    return -1;
  }
  // The check uses the open descriptor rather than the path, so it describes the very file that
  // will be read, even if the path is replaced meanwhile.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = S_ISREG(info.st_mode) ? FileReadResult::kFailed : FileReadResult::kNotRegular;
    close(fd);
    return -1;
  }
  result = FileReadResult::kRead;
  return fd;
}

// Reads at most `maxBytes` from the file's start; false on a read error.
bool ReadUpTo(int fd, size_t maxBytes, std::vector<uint8_t>& data) {
  uint8_t chunk[16384];
  while (data.size() < maxBytes) {
    // The last chunk is cut to what is still allowed: with maxBytes 20000, the first read asks for
    // 16384 bytes and, if it is filled, the second for 3616.
    size_t want = std::min(sizeof chunk, maxBytes - data.size());
    ssize_t n = read(fd, chunk, want);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  return true;
}

}  // namespace

// A file longer than `maxBytes` is cut off there and still counts as success; ReadRegularFile is
// the one that reports excess. After a failure `data` is empty.
bool ReadWholeFile(const WCHAR* path, std::vector<uint8_t>& data, size_t maxBytes) {
  data.clear();
  struct stat info {};
  FileReadResult result = FileReadResult::kRead;
  int fd = OpenRegularFile(path, info, result);
  if (fd < 0) {
    return false;
  }
  bool ok = ReadUpTo(fd, maxBytes, data);
  close(fd);
  if (!ok) {
    data.clear();
  }
  return ok;
}

FileReadResult ReadRegularFile(const WCHAR* path, size_t limit, std::vector<uint8_t>& data) {
  data.clear();
  struct stat info {};
  FileReadResult result = FileReadResult::kRead;
  int fd = OpenRegularFile(path, info, result);
  if (fd < 0) {
    return result;
  }
  // The size known at opening rejects a large file before memory is reserved for it. With a limit
  // of 10, a file of 10 bytes that then grows to 12 is read up to 11, and the check after reading
  // reports it as too large.
  if (uint64_t(info.st_size) > limit) {
    close(fd);
    return FileReadResult::kTooLarge;
  }
  data.reserve(size_t(info.st_size));
  // One byte past the limit tells a file that grew meanwhile.
  bool ok = ReadUpTo(fd, limit < SIZE_MAX ? limit + 1 : limit, data);
  close(fd);
  result = !ok                   ? FileReadResult::kFailed
           : data.size() > limit ? FileReadResult::kTooLarge
                                 : FileReadResult::kRead;
  if (result != FileReadResult::kRead) {
    data.clear();
  }
  return result;
}

std::string FileReadProblem(FileReadResult result, size_t limit) {
  switch (result) {
    case FileReadResult::kRead:
      return "";
    case FileReadResult::kMissing:
      return "no such file";
    case FileReadResult::kNotRegular:
      return "not a regular file";
    case FileReadResult::kTooLarge:
      // Whole mebibytes are shown as such: 4194304 gives "4 MiB", while 1500 gives "1500 bytes".
      return limit % (1024 * 1024) == 0
                 ? "larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"
                 : "larger than " + std::to_string(limit) + " bytes";
    case FileReadResult::kFailed:
      break;
  }
  return "cannot be read";
}

// Writes the new content to a temporary file in the same folder and renames it over the target, so
// readers see either the old file or the complete new one. On failure before the rename the old
// file is untouched and the temporary is removed.
bool WriteFileAtomic(const WCHAR* path, const void* data, size_t size) {
  if (path == nullptr || path[0] == 0 || (data == nullptr && size > 0)) {
    return false;
  }
  std::string target = ResolveLinks(NativePath(path));
  struct stat old {};
  bool exists = stat(target.c_str(), &old) == 0;
  // Only regular files are replaced: renaming over a device or a folder would destroy it.
  if (exists && !S_ISREG(old.st_mode)) {
    return false;
  }
  size_t slash = target.rfind('/');
  RemoveStaleTemporaries(slash == std::string::npos ? "" : target.substr(0, slash + 1),
                         slash == std::string::npos ? target : target.substr(slash + 1));
  std::string temp;
  int fd = CreateTemporaryBeside(target, temp);
  if (fd < 0) {
    return false;
  }
  // The replacement is a new file, so it takes over the old one's permission bits; a file that did
  // not exist keeps the mode given by the umask.
  bool ok = !exists || fchmod(fd, old.st_mode & 07777) == 0;
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  ok = ok && WriteAll(fd, data, size) && fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even after an earlier
  // failure; an error from close itself also stops the rename.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolderOf(target);
  return true;
}

bool AppendToFile(const WCHAR* path, const void* data, size_t size, const void* header,
                  size_t headerSize, unsigned mode) {
  // A limit of 0 and no old path switch rotation off, leaving the locked append with its optional
  // header.
  return AppendToBoundedFile(path, data, size, header, headerSize, mode, 0, nullptr);
}

bool AppendToBoundedFile(const WCHAR* path, const void* data, size_t size, const void* header,
                         size_t headerSize, unsigned mode, size_t limit, const WCHAR* oldPath) {
  if (path == nullptr || path[0] == 0 || (data == nullptr && size > 0)) {
    return false;
  }
  const std::string native = NativePath(path);
  const std::string old = oldPath != nullptr ? NativePath(oldPath) : "";
  // A file renamed by another process while this one waited for the lock is opened again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, mode);
    if (fd < 0) {
      return false;
    }
    // The lock makes "empty, so write the header first" (and "full, so rotate") one step
    // across processes.
    flock(fd, LOCK_EX);
    struct stat info {};
    struct stat named {};
    bool ok = fstat(fd, &info) == 0;
    // The lock belongs to the opened file, not to its name. If the path now leads to another inode
    // or device, or nowhere, appending here would write into the renamed file.
    bool moved = ok && (stat(native.c_str(), &named) != 0 || named.st_ino != info.st_ino ||
                        named.st_dev != info.st_dev);
    size_t headerBytes = info.st_size == 0 && header != nullptr ? headerSize : 0;
    // An empty file is not rotated, so a record larger than the limit is still written, alone.
    // With a limit of 100, a file of 90 bytes and a record of 20, 110 exceeds the limit and the
    // file is renamed first.
    bool full = ok && !moved && limit > 0 && !old.empty() && info.st_size > 0 &&
                size_t(info.st_size) + headerBytes + size > limit;
    if (full) {
      // A successful rename counts as moved, so the next attempt creates a fresh file, header
      // included. If the rename fails, nothing is appended and the call returns false.
      moved = rename(native.c_str(), old.c_str()) == 0;
      ok = moved;
    }
    if (ok && !moved) {
      // Header and data are joined so that they normally go out in a single write instead of two.
      std::string bytes;
      if (headerBytes > 0) {
        bytes.append(static_cast<const char*>(header), headerBytes);
      }
      if (size > 0) {
        bytes.append(static_cast<const char*>(data), size);
      }
      ok = WriteAll(fd, bytes.data(), bytes.size());
    }
    flock(fd, LOCK_UN);
    close(fd);
    if (!moved) {
      return ok;
    }
  }
  return false;
}

bool CreateFolders(const WCHAR* path, unsigned mode) {
  if (path == nullptr || path[0] == 0) {
    return false;
  }
  std::string native = NativePath(path);
  // The search starts at 1 to skip the root slash: "/a/b" makes "/a" here and "/a/b" after the
  // loop. Parts that already exist are accepted.
  for (size_t slash = native.find('/', 1); slash != std::string::npos;
       slash = native.find('/', slash + 1)) {
    std::string part = native.substr(0, slash);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
      return false;
    }
  }
  if (mkdir(native.c_str(), mode) != 0 && errno != EEXIST) {
    return false;
  }
  // EEXIST is also reported when a file holds the name, so the final check confirms that it really
  // is a folder.
  return FolderExists(path);
}

bool FindFiles(const WCHAR* pattern, std::vector<FolderEntry>& entries) {
  entries.clear();
  if (pattern == nullptr || pattern[0] == 0) {
    return false;
  }
  std::u16string whole(pattern);
  size_t slash = whole.rfind(u'/');
  // Only the last part of the pattern may hold wildcards; the folder before it is opened
  // literally. A pattern without a slash searches the current folder.
  std::u16string folder = slash == std::u16string::npos ? u"."
                          : slash == 0                  ? u"/"
                                                        : whole.substr(0, slash);
  std::u16string namePattern = slash == std::u16string::npos ? whole : whole.substr(slash + 1);
  DIR* dir = opendir(NativePath(folder.c_str()).c_str());
  if (dir == nullptr) {
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    std::u16string name;
    bool isFolder = false;
    if (std::string_view(entry->d_name) == "." || std::string_view(entry->d_name) == ".." ||
        !ToUtf16Name(entry->d_name, name) || !MatchesWildcard(name.c_str(), namePattern.c_str()) ||
        !IsFolderEntry(dirfd(dir), entry->d_name, isFolder)) {
      continue;
    }
    entries.push_back(FolderEntry{name, isFolder});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool MatchesWildcard(const WCHAR* name, const WCHAR* pattern) {
  if (name == nullptr || pattern == nullptr) {
    return false;
  }
  // Taken literally this pattern would demand a dot; here it also matches names without one, such
  // as "README".
  if (std::u16string_view(pattern) == u"*.*") {
    return true;
  }
  return MatchFrom(name, pattern);
}

// Null arguments count as empty. A slash is added only where the folder lacks one, and an empty
// folder adds none, so "name" stays relative.
std::u16string PathJoin(const WCHAR* folder, const WCHAR* name) {
  std::u16string result = folder != nullptr ? folder : u"";
  if (!result.empty() && result.back() != u'/') {
    result.push_back(u'/');
  }
  if (name != nullptr) {
    result.append(name);
  }
  return result;
}

// Unlike PathJoin, an absent folder gives an empty result, so that `relative` is never taken from
// the current folder by mistake.
std::u16string PathBelow(const WCHAR* folder, const WCHAR* relative) {
  if (folder == nullptr || folder[0] == 0) {
    return u"";
  }
  return PathJoin(folder, relative);
}

// Walks `relative` one part at a time and replaces a part by the entry found on disk: "Sub/A.txt"
// below "/data" becomes "/data/sub/a.txt" if those are the names there. `folder` itself is used as
// given.
std::u16string PathBelowAnyCase(const WCHAR* folder, const WCHAR* relative) {
  std::u16string path = PathBelow(folder, u"");
  if (path.empty()) {
    return path;
  }
  std::u16string_view rest = relative != nullptr ? relative : u"";
  bool resolving = true;
  for (;;) {
    const size_t slash = rest.find(u'/');
    std::u16string part(rest.substr(0, slash));
    // An exact match wins without reading the folder. Once a part is not found in any case,
    // nothing below it can exist, so the remaining parts are appended as written.
    if (resolving && !part.empty() && part != u"." && part != u".." && !EntryExists(path + part)) {
      std::u16string found;
      resolving = FindEntryAnyCase(path, part, found);
      if (resolving) {
        part = found;
      }
    }
    path += part;
    if (slash == std::u16string_view::npos) {
      return path;
    }
    path.push_back(u'/');
    rest.remove_prefix(slash + 1);
  }
}

std::u16string PathFolder(const WCHAR* path) {
  if (path == nullptr) {
    return u"";
  }
  std::u16string_view whole(path, WideLength(path));
  size_t slash = whole.rfind(u'/');
  if (slash == std::u16string_view::npos) {
    return u"";
  }
  // The root keeps its slash: "/a" gives "/", while "/a/b" gives "/a".
  return std::u16string(whole.substr(0, slash == 0 ? 1 : slash));
}

bool IsSinglePathComponent(const WCHAR* name) {
  if (name == nullptr || name[0] == 0) {
    return false;
  }
  std::u16string_view view(name, WideLength(name));
  return view != u"." && view != u".." && view.find(u'/') == std::u16string_view::npos;
}

// Returns false only when the file cannot be opened; a visitor that stops early by returning false
// still yields true.
bool ForEachLine(const char* path, const std::function<bool(const std::string& line)>& visit) {
  FILE* file = std::fopen(path, "re");
  if (file == nullptr) {
    return false;
  }
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  // getline counts the newline, so a blank line has length 1 and reaches the visitor as an empty
  // string. It also grows `buffer` as needed and reuses it, hence the single free after the loop.
  while ((length = getline(&buffer, &capacity, file)) > 0) {
    if (buffer[length - 1] == '\n') {
      --length;
    }
    if (!visit(std::string(buffer, size_t(length)))) {
      break;
    }
  }
  std::free(buffer);
  std::fclose(file);
  return true;
}

}  // namespace platform
