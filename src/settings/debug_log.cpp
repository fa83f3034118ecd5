// DebugPrint: the trace file, one UTF-16LE line per call while the Debug setting is on.
#include "settings/debug_log.h"

#include <cstdarg>

#include "common/wformat.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "settings/globals.h"

namespace {

constexpr int kMessageUnits = 1024;      // 1023 characters and a NUL
constexpr unsigned kLogFileMode = 0600;  // the log records typed characters
constexpr unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
constexpr const char16_t* kLogFileName = u"tavorn.txt";
// With Debug on the log grows by every tap; at this size it moves to tavorn.txt.1
// (replacing the older one) and a new file starts.
constexpr size_t kLogFileLimit = 4 * 1024 * 1024;
constexpr const char16_t* kOldLogFileName = u"tavorn.txt.1";

void AppendLine(const char16_t* message, int length) {
  unsigned char bytes[(kMessageUnits + 2) * 2];
  int n = 0;
  auto put = [&](char16_t unit) {
    bytes[n++] = static_cast<unsigned char>(unit & 0xFF);
    bytes[n++] = static_cast<unsigned char>(unit >> 8);
  };
  for (int i = 0; i < length; ++i) {
    put(message[i]);
  }
  put(u'\r');
  put(u'\n');
  std::u16string folder = platform::StateFolder();
  platform::CreateFolders(folder.c_str(), 0700);
  std::u16string path = platform::PathJoin(folder.c_str(), kLogFileName);
  std::u16string oldPath = platform::PathJoin(folder.c_str(), kOldLogFileName);
  // A file that cannot be written drops the message; nobody is told.
  platform::AppendToBoundedFile(path.c_str(), bytes, size_t(n), kByteOrderMark,
                                sizeof kByteOrderMark, kLogFileMode, kLogFileLimit,
                                oldPath.c_str());
}

}  // namespace

void DebugPrint(const char16_t* format, ...) {
  if (Globals.Debug == 0 || format == nullptr) {
    return;
  }
  char16_t message[kMessageUnits] = {};
  va_list args;
  va_start(args, format);
  int length = FormatWideV(message, kMessageUnits, format, args);
  va_end(args);
  AppendLine(message, length < 0 ? 0 : length);
}
