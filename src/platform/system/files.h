#pragma once
// Files and folders. Paths are UTF-16 text with '/' between the parts; they are handed to
// the file system as UTF-8.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/types.h"

// Deletes a file; TRUE on success.
BOOL DeleteFileW(const WCHAR* path);

namespace platform {

// True when `path` names something that exists and is not a folder.
bool FileExists(const WCHAR* path);
// True when `path` names a regular file (or a link to one): what the readers below read.
bool RegularFileExists(const WCHAR* path);
// True when `path` names an existing folder.
bool FolderExists(const WCHAR* path);

// Reads the whole file (at most `maxBytes` of its start) into `data`. False, with `data`
// empty, when the file cannot be opened or read or is no regular file (a folder, a device,
// a pipe: those are never read, and opening one never waits).
bool ReadWholeFile(const WCHAR* path, std::vector<uint8_t>& data, size_t maxBytes = SIZE_MAX);

enum class FileReadResult {
  kRead,
  kMissing,     // nothing at the path
  kNotRegular,  // a folder, a device, a pipe or a socket
  kTooLarge,    // more than the limit
  kFailed,      // a regular file that could not be opened or read
};
// Reads a regular file of at most `limit` bytes whole into `data` (empty unless kRead).
// The file is opened without waiting (a pipe with no writer would block an open for ever)
// and checked before a byte is read, so that no device, pipe or giant file is taken in.
FileReadResult ReadRegularFile(const WCHAR* path, size_t limit, std::vector<uint8_t>& data);
// "not a regular file", "larger than 4 MiB" and the like, for messages.
std::string FileReadProblem(FileReadResult result, size_t limit);

// Hands each line of the file at `path` (a native path), without its line feed, to `visit`
// until it returns false; the last line counts whether or not a line feed ends it. False when
// the file cannot be opened. Read through stdio, so no C++ stream or locale is set up for it.
bool ForEachLine(const char* path, const std::function<bool(const std::string& line)>& visit);

// Replaces the file with exactly these bytes, atomically: the data goes to a temporary file
// in the same folder, is flushed to the disk, and is renamed over the old file. On any
// failure the old file is left whole and the temporary file is removed. A replaced file
// keeps its permissions; a new one gets the usual ones (0666 less the umask). A symbolic
// link is followed. Anything but a regular file at `path` (a folder, a device) is left
// alone and the result is false. Temporary files of the same file left by writers that no
// longer run (killed during a save) are removed on the way.
bool WriteFileAtomic(const WCHAR* path, const void* data, size_t size);

// Appends `size` bytes to the file in one write, creating it with `mode` when missing.
// When the file is empty before the write, `header` (may be null) is written first, in the
// same write. Appends of several processes never mix inside one call's bytes.
bool AppendToFile(const WCHAR* path, const void* data, size_t size, const void* header,
                  size_t headerSize, unsigned mode);
// As AppendToFile, for a file kept below `limit` bytes: when this append would take it
// past the limit, the file is first renamed to `oldPath` (replacing what was there) and a
// new one started. Several processes appending at once rotate it once.
bool AppendToBoundedFile(const WCHAR* path, const void* data, size_t size, const void* header,
                         size_t headerSize, unsigned mode, size_t limit, const WCHAR* oldPath);

// Creates the folder and every missing parent with `mode` (existing folders are left as
// they are); true when the folder exists afterwards.
bool CreateFolders(const WCHAR* path, unsigned mode = 0755);

// One entry of a folder search.
struct FolderEntry {
  std::u16string name;  // the name only, without the folder
  bool isFolder;
};

// Searches with a pattern such as "/data/LANGUAGE/*.map": the last part of the path is
// matched against the names in the folder before it, '*' standing for any run of
// characters and '?' for one, letters compared without case; "*.*" matches every name.
// "." and ".." are never reported, nor entries whose kind cannot be read. Entries come in
// name order. False when the folder cannot be read (and `entries` is then empty).
bool FindFiles(const WCHAR* pattern, std::vector<FolderEntry>& entries);
// The matching rule of FindFiles for one name.
bool MatchesWildcard(const WCHAR* name, const WCHAR* pattern);

// `folder` + "/" + `name` (no doubled slash when the folder already ends in one; just
// `name` when the folder is empty).
std::u16string PathJoin(const WCHAR* folder, const WCHAR* name);
// `relative` below `folder`, as PathJoin puts them together, or "" when the folder is
// empty: a folder that is not known names no file, rather than one at the root or in the
// working folder. The functions here find, read and write nothing at "".
std::u16string PathBelow(const WCHAR* folder, const WCHAR* relative);
// `relative` below `folder` as the handheld's file system, which ignores letter case, finds
// it: each part of `relative` is taken as written when its folder holds an entry of exactly
// that name, else as the one entry of that folder whose name matches it without regard to
// case (the first in name order when several do). A part that nothing matches, and every
// part after it, stays as written; so do empty parts, "." and "..". "" when the folder is
// empty, as PathBelow. Every path built from a name the user chose goes through here.
std::u16string PathBelowAnyCase(const WCHAR* folder, const WCHAR* relative);
// The folder part of a path: everything before its last '/' ("" when there is none, "/"
// for a file in the root).
std::u16string PathFolder(const WCHAR* path);

// True when `name` can stand as one part of a path: not empty, not "." or "..", and
// holding no '/' and no NUL. Names taken from settings into paths must pass this test;
// those that fail name no file.
bool IsSinglePathComponent(const WCHAR* name);

}  // namespace platform
