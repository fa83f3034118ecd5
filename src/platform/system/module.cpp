// Module handles and paths through the dynamic loader.
#include "platform/system/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/system/files.h"
#include "platform/system/text.h"

namespace {

std::mutex& SeamMutex() {
  static std::mutex mutex;
  return mutex;
}

std::u16string& FolderOverride() {
  static std::u16string folder;
  return folder;
}

bool& HasFolderOverride() {
  static bool set = false;
  return set;
}

std::u16string ProgramPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? platform::Utf8ToUtf16(path, size_t(n)) : u"";
}

// The file mapped at `base` as the kernel names it: an absolute path, whatever the working
// folder was when the file was opened or is now. "" when no file is mapped there (or it has
// been deleted since).
std::string MappedFileAt(const void* base) {
  const auto address = reinterpret_cast<uintptr_t>(base);
  std::string mapped;
  platform::ForEachLine("/proc/self/maps", [&](const std::string& line) {
    // start-end perms offset device inode path
    unsigned long long start = 0;
    unsigned long long end = 0;
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 ||
        address < start || address >= end) {
      return true;
    }
    std::string path = pathAt > 0 ? line.substr(size_t(pathAt)) : "";
    if (path.starts_with('/') && !path.ends_with(" (deleted)")) {
      mapped = path;
    }
    return false;
  });
  return mapped;
}

std::u16string RealModulePath(HMODULE module) {
  if (module == nullptr) {
    return ProgramPath();
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(module), &info) == 0 || info.dli_fname == nullptr) {
    return u"";
  }
  if (info.dli_fname[0] == '/') {
    return platform::Utf8ToUtf16(info.dli_fname);
  }
  // The loader names the program as it was started (argv[0]), and libraries opened by a
  // relative name by that name, which the working folder may no longer resolve.
  if (std::strcmp(info.dli_fname, program_invocation_name) == 0 || info.dli_fname[0] == 0) {
    return ProgramPath();
  }
  std::string mapped = MappedFileAt(info.dli_fbase);
  if (!mapped.empty()) {
    return platform::Utf8ToUtf16(mapped.c_str());
  }
  char* resolved = realpath(info.dli_fname, nullptr);
  std::u16string path = resolved != nullptr ? platform::Utf8ToUtf16(resolved) : u"";
  free(resolved);
  return path;
}

std::u16string FileNameOf(const std::u16string& path) {
  size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  std::u16string path = platform::ModuleFilePath(module);
  if (path.empty()) {
    buffer[0] = 0;
    return 0;
  }
  if (path.size() >= size) {
    path.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    return size;
  }
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  return DWORD(path.size());
}

namespace platform {

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) {
    return nullptr;
  }
  return static_cast<HMODULE>(info.dli_fbase);
}

std::u16string ModuleFilePath(HMODULE module) {
  std::u16string path = RealModulePath(module);
  std::lock_guard<std::mutex> lock(SeamMutex());
  if (!HasFolderOverride() || path.empty()) {
    return path;
  }
  std::u16string name = FileNameOf(path);
  return PathJoin(FolderOverride().c_str(), name.c_str());
}

std::u16string ModuleFolder(HMODULE module) {
  std::u16string path = ModuleFilePath(module);
  return path.empty() ? path : PathFolder(path.c_str());
}

void SetModuleFolderForTest(const char16_t* folder) {
  std::lock_guard<std::mutex> lock(SeamMutex());
  HasFolderOverride() = folder != nullptr;
  FolderOverride() = folder != nullptr ? folder : u"";
}

}  // namespace platform
