// Registry semantics: names without case, paths, types and raw bytes, key trees, errors.
#include "platform/registry/registry.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "registry_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

// Short forms of the registry calls, so that a test names only the key, the value and the bytes.
// Each test starts on the empty store that RegistryFixture sets up, and closes the handles it gets
// from Create and Open itself.
class RegistryTest : public RegistryFixture {
 protected:
  // Opens the key if it is already there, so tests also use it to get a second handle;
  // `disposition` tells which happened. A failure is recorded as a test failure, and the caller
  // then sees whatever the call left in `key`, which starts as null.
  HKEY Create(HKEY root, const char16_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
        ERROR_SUCCESS);
    return key;
  }

  // Returns the code instead of checking it, because several tests expect the open to fail.
  LONG Open(HKEY root, const char16_t* path, HKEY* key) {
    return RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS, key);
  }

  // Passes the bytes exactly as given: no terminator is added to text, and an empty vector stores
  // a value of size 0.
  LONG Set(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size()));
  }

  // The stored type and bytes, or the error code in `rc`.
  Bytes Query(HKEY key, const char16_t* name, DWORD* type = nullptr, LONG* rc = nullptr) {
    DWORD size = 0;
    // The first call has no buffer and only asks for the size; the second fetches that many bytes.
    // Without `rc` an error goes unnoticed, so a test that cares about it must pass one.
    LONG result = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
    Bytes data(size);
    if (result == ERROR_SUCCESS) {
      result = RegQueryValueExW(key, name, nullptr, type, data.data(), &size);
    }
    if (rc != nullptr) {
      *rc = result;
    }
    return data;
  }

  // Asks for index 0, 1, 2 and so on until a call fails. Any error ends the list, not just the end
  // of the keys, so a failing store looks like a short list.
  std::vector<std::u16string> SubkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    char16_t name[256];
    for (DWORD i = 0;; ++i) {
      // The call reads the buffer's capacity from `length` and writes the name's length back, so
      // it must be set again in every round.
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        return names;
      }
      names.emplace_back(name, length);
    }
  }

  // Works like SubkeyNames, with the type and data left out because only the names are wanted.
  std::vector<std::u16string> ValueNames(HKEY key) {
    std::vector<std::u16string> names;
    char16_t name[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = 256;
      if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        return names;
      }
      names.emplace_back(name, length);
    }
  }
};

TEST_F(RegistryTest, KeyPathsIgnoreCaseAndLeadingBackslash) {
  DWORD disposition = 0;
  HKEY created = Create(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", &disposition);
  EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
  ASSERT_EQ(Set(created, u"StartUp", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);

  // The spellings vary the case and add a trailing, a doubled leading and a doubled inner
  // backslash; all must reach the same key.
  for (const char16_t* spelling :
       {u"SOFTWARE\\Tavorn", u"software\\tavorn\\", u"\\\\Software\\\\TAVORN"}) {
    HKEY opened = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, spelling, &opened), ERROR_SUCCESS);
    EXPECT_EQ(Query(opened, u"startup"), (Bytes{1, 0, 0, 0}));
    RegCloseKey(opened);
  }
  HKEY again = Create(HKEY_LOCAL_MACHINE, u"software\\TAVORN", &disposition);
  EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
  // The first spelling is the one kept.
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE), std::vector<std::u16string>{u"SOFTWARE"});
  // The same path below another root is another key.
  HKEY other = nullptr;
  // The failed open must also leave the handle null.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"SOFTWARE\\TAVORN", &other), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(other, nullptr);
  RegCloseKey(again);
  RegCloseKey(created);
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndKeepFirstSpelling) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVORN");
  ASSERT_EQ(Set(key, u"GestShift", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  // Differs only in case, so it must overwrite the first value rather than add another; the list
  // below then holds one name.
  ASSERT_EQ(Set(key, u"GESTSHIFT", REG_DWORD, {0, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, u"gestshift"), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"GestShift"});
  // Beyond ASCII too.
  ASSERT_EQ(Set(key, u"\u00C9t\u00E9", REG_SZ, {}), ERROR_SUCCESS);
  // The lookup swaps the case of all three letters. The value is empty, so the returned bytes
  // would prove nothing and the code is checked instead.
  LONG rc = 0;
  Query(key, u"\u00E9T\u00C9", nullptr, &rc);
  EXPECT_EQ(rc, ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesKeepTypeAndRawBytes) {
  struct Case {
    const char16_t* name;
    DWORD type;
    Bytes data;
  };
  // The data must come back as stored: text without its NUL, an odd number of bytes, no bytes at
  // all and a type number with no name here. The last name holds SQL and must be treated as plain
  // text.
  const Case cases[] = {
      {u"number", REG_DWORD, {0x11, 0x00, 0x01, 0x00}},
      {u"text", REG_SZ, {'A', 0, 'B', 0, 0, 0}},
      {u"text without NUL", REG_SZ, {'A', 0}},
      {u"odd text", REG_SZ, {'A', 0, 'B'}},
      {u"empty binary", REG_BINARY, {}},
      {u"binary with NULs", REG_BINARY, {0, 0xFF, 0, 0x80}},
      {u"unknown type", 7, {1, 2, 3}},
      {u"', NULL, 0); DROP TABLE vals; --", REG_SZ, {'x', 0, 0, 0}},
  };
  HKEY key = Create(HKEY_CURRENT_USER, u"Types");
  // All values are written before any is read, so one that landed under another's name would be
  // noticed.
  for (const Case& c : cases) {
    ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS);
  }
  platform::SetRegistryPathForTest(RegistryFile().c_str());  // read back from the file
  RegCloseKey(key);
  // Fetched anew, because a handle from before a switch of store is not to be relied on (see
  // BadArgumentsFailCleanly).
  key = Create(HKEY_CURRENT_USER, u"Types");
  for (const Case& c : cases) {
    // No case uses type 99, so a query that leaves the type unset is caught.
    DWORD type = 99;
    LONG rc = 0;
    // The first three characters label a failure; every name in the table must have at least that
    // many.
    EXPECT_EQ(Query(key, c.name, &type, &rc), c.data) << std::string(c.name, c.name + 3);
    EXPECT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryReportsSizesAndShortBuffers) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"K");
  ASSERT_EQ(Set(key, u"v", REG_BINARY, {1, 2, 3, 4, 5, 6}), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  BYTE small[4] = {9, 9, 9, 9};
  // Two bytes short of the value. The call must fail, report the 6 bytes needed and leave the
  // filler 9s alone.
  size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(small[0], 9) << "nothing is copied into a short buffer";
  BYTE exact[6] = {};
  size = 6;
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, exact, &size), ERROR_SUCCESS);
  EXPECT_EQ(exact[5], 6);
  EXPECT_EQ(RegQueryValueExW(key, u"missing", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, NullAndEmptyNameAreTheDefaultValue) {
  HKEY key = Create(HKEY_CLASSES_ROOT, u"CLSID\\{x}");
  ASSERT_EQ(Set(key, nullptr, REG_SZ, {'1', 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, u""), (Bytes{'1', 0, 0, 0}));
  EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u""});
  // Null and the empty string name the same value, so after this deletion the next one finds
  // nothing.
  EXPECT_EQ(RegDeleteValueW(key, u""), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingAKeyDeletesItsTree) {
  // Creates the missing keys on the way down as well, so the next Create of the parent just opens
  // it.
  HKEY deep = Create(HKEY_CLASSES_ROOT, u"CLSID\\{id}\\InProcServer32");
  ASSERT_EQ(Set(deep, u"", REG_SZ, {'p', 0, 0, 0}), ERROR_SUCCESS);
  HKEY top = Create(HKEY_CLASSES_ROOT, u"CLSID\\{id}");
  ASSERT_EQ(Set(top, u"", REG_SZ, {'n', 0, 0, 0}), ERROR_SUCCESS);
  // Shares the parent with the deleted key and must still be listed at the end.
  HKEY sibling = Create(HKEY_CLASSES_ROOT, u"CLSID\\{other}");

  // The path is spelled in another case than at creation, so deletion has to match names as
  // opening does.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"clsid\\{ID}"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{id}\\InProcServer32", &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{id}", &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{id}"), ERROR_FILE_NOT_FOUND);
  // Handles of deleted keys fail, yet close.
  LONG rc = 0;
  Query(deep, u"", nullptr, &rc);
  EXPECT_EQ(rc, ERROR_KEY_DELETED);
  EXPECT_EQ(Set(top, u"x", REG_SZ, {}), ERROR_KEY_DELETED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyExW(top, u"c", 0, nullptr, 0, 0, nullptr, &child, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(top), ERROR_SUCCESS);
  // A key made again under the old name starts empty.
  HKEY fresh = Create(HKEY_CLASSES_ROOT, u"CLSID\\{id}");
  EXPECT_TRUE(ValueNames(fresh).empty());
  EXPECT_TRUE(SubkeyNames(fresh).empty());
  // Listing the parent shows both that the sibling survived and that the remade key appears once.
  HKEY clsid = Create(HKEY_CLASSES_ROOT, u"CLSID");
  EXPECT_EQ(SubkeyNames(clsid), (std::vector<std::u16string>{u"{id}", u"{other}"}));
  for (HKEY k : {fresh, clsid, sibling}) {
    RegCloseKey(k);
  }
  // An empty path would mean the root itself, which may not be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, EnumerationIsOrderedAndBounded) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"E");
  // Added out of order, so a sorted list cannot simply be the order of creation. Each name is used
  // for a subkey and a value, which must not get in each other's way.
  for (const char16_t* name : {u"beta", u"Alpha", u"gamma"}) {
    HKEY sub = Create(key, name);
    RegCloseKey(sub);
    ASSERT_EQ(Set(key, name, REG_DWORD, {0, 0, 0, 0}), ERROR_SUCCESS);
  }
  const std::vector<std::u16string> sorted = {u"Alpha", u"beta", u"gamma"};
  EXPECT_EQ(SubkeyNames(key), sorted);
  EXPECT_EQ(ValueNames(key), sorted);
  char16_t name[4];
  // "Alpha" needs five characters and a NUL. The call fails and reports 5, the length without the
  // NUL.
  DWORD length = 4;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  EXPECT_EQ(length, 5u);
  DWORD type = 0;
  BYTE data[4];
  DWORD size = 4;
  char16_t longer[8];
  length = 8;
  // Index 1 of the sorted values. Building a string from `longer` on the next line depends on the
  // name being terminated.
  EXPECT_EQ(RegEnumValueW(key, 1, longer, &length, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(longer), u"beta");
  EXPECT_EQ(type, REG_DWORD);
  length = 4;
  // There are three values, so index 3 is the first one past the end.
  EXPECT_EQ(RegEnumValueW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, BadArgumentsFailCleanly) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(nullptr, u"x", 0, 0, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // One character over the limit, so the longest allowed name is not what is refused.
  std::u16string longName(REG_MAX_NAME_LENGTH + 1, u'k');
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, longName.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  // 0xD800 is the first half of a surrogate pair and must be followed by a second half; u'b' is
  // not one, so the name is not valid UTF-16.
  const char16_t brokenSurrogate[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, brokenSurrogate, 0, nullptr, 0, 0, nullptr, &key,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  key = Create(HKEY_LOCAL_MACHINE, u"B");
  // A null pointer with a size of 4 promises bytes that are not there.
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  Bytes huge(REG_MAX_DATA_SIZE + 1);
  EXPECT_EQ(Set(key, u"v", REG_BINARY, huge), ERROR_INVALID_PARAMETER);
  std::u16string longValueName(REG_MAX_VALUE_NAME_LENGTH + 1, u'v');
  EXPECT_EQ(Set(key, longValueName.c_str(), REG_DWORD, {0, 0, 0, 0}), ERROR_INVALID_PARAMETER);
  // A handle from before the store was switched is no longer valid.
  platform::SetRegistryPathForTest((Scratch() + "/other.sqlite3").c_str());
  // The old handle can no longer be written through, yet closing it succeeds, so callers can still
  // release what they hold.
  EXPECT_EQ(Set(key, u"v", REG_DWORD, {0, 0, 0, 0}), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, StoreFailureIsReported) {
  // /proc/version is a file, so no folder can be made below it, whatever rights the test runs
  // with.
  platform::SetRegistryPathForTest("/proc/version/cannot/registry.sqlite3");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"x", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(key, nullptr);
  BYTE data[4];
  DWORD size = 4;
  // The root handle needs no earlier open, so this shows that reading reports the failure as well
  // as creating.
  EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"x", nullptr, nullptr, data, &size),
            ERROR_REGISTRY_IO_FAILED);
}

TEST_F(RegistryTest, FileIsForItsOwnerOnly) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVORN");
  ASSERT_EQ(Set(key, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  RegCloseKey(key);
  // SQLite keeps the -wal and -shm files beside the database while it is open in write-ahead mode.
  // They hold or index the same data and need the same mode; the test counts on them still being
  // there after RegCloseKey.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info {};
    ASSERT_EQ(stat((RegistryFile() + suffix).c_str(), &info), 0) << suffix;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
  }
  struct stat folder {};
  ASSERT_EQ(stat((ConfigHome() + "/tavorn").c_str(), &folder), 0);
  // The folder also needs the execute bit, without which its owner could not reach the files
  // inside.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

}  // namespace
