// Self-registration: the class key of the input method and its three subkeys.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "module_fixture.h"
#include "platform/registry/registry.h"
#include "platform/system/text.h"

namespace {

constexpr char16_t kClassKey[] = u"CLSID\\{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}";

// The size is kept beside the text, so a value stored without its terminating NUL does not compare
// equal.
struct StoredValue {
  DWORD type;
  std::u16string text;
  DWORD size;
  bool operator==(const StoredValue&) const = default;
};

// Every key below the class key (by path, the class key itself as "") with its values.
using KeyTree = std::map<std::u16string, std::map<std::u16string, StoredValue>>;

// Collects the values of a key and then calls itself for each subkey, adding the subkey's name to
// the path.
void ReadTree(HKEY key, const std::u16string& path, KeyTree& tree) {
  // Creates the entry even for a key without values, so that an unexpected empty key is noticed as
  // well.
  auto& values = tree[path];
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_NAME_LENGTH + 1];
    DWORD nameLength = REG_MAX_NAME_LENGTH + 1;
    BYTE data[4096];
    // Both sizes are set anew for each value, since the call overwrites them with the actual
    // lengths.
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) {
      break;
    }
    // The size counts bytes and a character has two. "1" is stored in 4 bytes: the text read is
    // "1" plus a NUL, which is removed, while `size` stays 4.
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
    if (!text.empty() && text.back() == 0) {
      text.pop_back();
    }
    values[std::u16string(name, nameLength)] = StoredValue{type, text, size};
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_NAME_LENGTH + 1];
    DWORD nameLength = REG_MAX_NAME_LENGTH + 1;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY subkey = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, name, 0, KEY_READ, &subkey), ERROR_SUCCESS);
    ReadTree(subkey, path.empty() ? name : path + u"\\" + name, tree);
    RegCloseKey(subkey);
  }
}

// An empty tree means that the class key does not exist; a key without values would still give one
// entry.
KeyTree ClassTree() {
  KeyTree tree;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    ReadTree(key, u"", tree);
    RegCloseKey(key);
  }
  return tree;
}

// The expected form of a string value, with the NUL counted: "1" has (1 + 1) * 2 = 4 bytes.
StoredValue Text(const std::u16string& text) {
  return StoredValue{REG_SZ, text, DWORD(text.size() + 1) * 2};
}

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Module().handle, nullptr);
    ClearRegistry();
  }
};

TEST_F(RegistrationTest, RegisteringTwiceLeavesTheSameFourKeys) {
  std::u16string path = platform::Utf8ToUtf16(ModulePath().c_str());
  // The registered path has to be absolute, and a relative one here would make the comparison
  // worthless.
  ASSERT_EQ(path.front(), u'/');
  KeyTree expected = {
      {u"", {{u"", Text(u"Keyboard - TAVORN")}}},
      {u"InProcServer32", {{u"", Text(path)}}},
      {u"DefaultIcon", {{u"", Text(path + u",0")}}},
      {u"IsSIPInputMethod", {{u"", Text(u"1")}}},
  };
  ASSERT_EQ(Module().registerServer(), S_OK);
  // Compares the whole tree, so a surplus key or value fails the test just like a missing one.
  EXPECT_EQ(ClassTree(), expected);
  ASSERT_EQ(Module().registerServer(), S_OK);
  EXPECT_EQ(ClassTree(), expected);
}

TEST_F(RegistrationTest, UnregisteringTwiceFailsTheSecondTime) {
  ASSERT_EQ(Module().registerServer(), S_OK);
  // Created by hand, so that the check at the end can show that unregistering leaves it alone.
  HKEY settings = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &settings, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(settings);

  EXPECT_EQ(Module().unregisterServer(), S_OK);
  EXPECT_TRUE(ClassTree().empty());
  // Fails because the first call has already removed the class key.
  EXPECT_EQ(Module().unregisterServer(), E_FAIL);
  // The settings stay where they are.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVORN", 0, KEY_READ, &settings),
            ERROR_SUCCESS);
  RegCloseKey(settings);
}

}  // namespace
