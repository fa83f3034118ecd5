#pragma once
// The registry: a tree of keys under three roots, each key holding named, typed values.
//
// Behaviour callers rely on:
// - Key and value names compare without regard to letter case; the spelling of the first
//   creation is kept and reported by the enumerations.
// - Key paths are names joined by backslashes. Empty path parts are ignored, so a leading
//   (or doubled) backslash is not part of any name: "\SOFTWARE\TAVORN" and "software\Tavorn"
//   name the same key.
// - A null or empty value name is the key's default (unnamed) value.
// - Values keep the type and the raw bytes they were stored with; no conversion happens on
//   reading (a REG_SZ read gives back exactly the bytes written, NUL included if it was).
// - Deleting a key deletes its subkeys and all their values.
// - Every call is atomic and sees a consistent store, also while other processes of the
//   same user use it at the same time.
// - Handles of deleted keys stay valid to close; other calls on them fail with
//   ERROR_KEY_DELETED.
//
// The store is the file $XDG_CONFIG_HOME/tavorn/registry.sqlite3 (default ~/.config),
// created readable and writable by its owner only.
#include <mutex>
#include <string>

#include "platform/system/types.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// The roots are fixed pseudo-handles; closing one does nothing.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002u));

// Value types in use. Other numbers are stored and reported unchanged.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;  // UTF-16LE text; the stored size counts the terminating NUL
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;  // 4 bytes, little-endian

// Access masks are accepted for the callers' sake; the store grants every access.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;      // RegCreateKeyExW disposition
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;  // RegCreateKeyExW disposition

// Results of the registry calls.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;  // no such key or value
constexpr LONG ERROR_ACCESS_DENIED = 5;   // e.g. deleting a root
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;     // bad name, size or pointer
constexpr LONG ERROR_MORE_DATA = 234;            // buffer too small; the size says what is needed
constexpr LONG ERROR_NO_MORE_ITEMS = 259;        // enumeration index past the end
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // the store cannot be opened, read or written
constexpr LONG ERROR_KEY_DELETED = 1018;

// Longest key or value name in units, and the largest value in bytes.
constexpr DWORD REG_MAX_NAME_LENGTH = 255;
constexpr DWORD REG_MAX_VALUE_NAME_LENGTH = 16383;
constexpr DWORD REG_MAX_DATA_SIZE = 16u * 1024 * 1024;

// Opens `subKey` below `key`, creating every missing key on the way. `disposition` (may be
// null) tells which happened. Class, options and security are ignored.
LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing. A null or empty subKey
// opens `key` itself again.
LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);

// Reads a value. `type` (may be null) gets its type. With `data` null, `*size` gets the size
// in bytes. With a buffer smaller than the data, nothing is copied, `*size` gets the size
// needed and the result is ERROR_MORE_DATA. On success `*size` is the number of bytes copied.
LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
// Stores `size` bytes of `data` as a value of `type`, replacing any value of that name.
LONG RegSetValueExW(HKEY key, const WCHAR* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueW(HKEY key, const WCHAR* name);
// Deletes `subKey` below `key` with everything under it; a null or empty subKey deletes
// `key` itself. Roots cannot be deleted.
LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey);

// Enumerations by index, in order of names compared without case. `nameLength` holds the
// buffer size in units on entry and the name's length (without the NUL) on success; a short
// buffer gives ERROR_MORE_DATA. Past the end: ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* reserved,
                   WCHAR* keyClass, DWORD* classLength, void* lastWriteTime);
// As RegEnumKeyExW for values; `type`, `data` and `dataSize` work as in RegQueryValueExW
// (each may be null).
LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataSize);

// The same calls under their common short names.
inline constexpr auto* RegCreateKeyEx = &RegCreateKeyExW;
inline constexpr auto* RegOpenKeyEx = &RegOpenKeyExW;
inline constexpr auto* RegQueryValueEx = &RegQueryValueExW;
inline constexpr auto* RegSetValueEx = &RegSetValueExW;
inline constexpr auto* RegDeleteValue = &RegDeleteValueW;
inline constexpr auto* RegDeleteKey = &RegDeleteKeyW;
inline constexpr auto* RegEnumKeyEx = &RegEnumKeyExW;
inline constexpr auto* RegEnumValue = &RegEnumValueW;

namespace platform {

// Makes the registry calls of this thread one transaction of the store while the object
// lives: other processes see all of their changes at once or none of them, also when this
// process dies or the disk fills up on the way. Each call keeps its own results. Commit
// makes the changes visible; a batch that ends without Commit, or whose store failed
// during it, keeps nothing (its later calls then fail with ERROR_REGISTRY_IO_FAILED). Other
// threads of the process wait until it ends; a batch inside a batch joins the outer one.
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;

  // True when the changes were kept (for a batch inside another: nothing failed so far).
  bool Commit();

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  bool ended_ = false;
};

// "" while the store can be used; otherwise why its file cannot be opened.
std::string RegistryStoreProblem();

// Closes the store's file and unloads SQLite, for a process's idle moments: a process that
// keeps the keyboard shown holds none of SQLite's memory. Every later call opens the store
// again and sees what other processes wrote meanwhile; handles stay valid. Does nothing
// inside a batch or while another thread is in a registry call (false then).
bool CloseIdleRegistryStore();
// Whether the store's file or SQLite is open (what CloseIdleRegistryStore would let go of).
bool RegistryStoreOpen();

// The file the store lives in (UTF-8 path).
std::string RegistryPath();
// Test seam: makes the store live in `path` (nullptr: back to the default place). The
// current connection is closed; the next call opens the new file, creating it when missing.
// Handles opened before stay usable only for closing.
void SetRegistryPathForTest(const char* path);

}  // namespace platform
