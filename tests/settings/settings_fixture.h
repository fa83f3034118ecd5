/*
 * Gives each test a clean Globals record and known device values on top of the registry that
 * RegistryFixture sets up. A test stores values with StoreNumber or StoreRaw, runs the settings
 * code, then checks Globals or reads the registry back with ListedValues, which goes through the
 * command line tool and not the API. SetUp and TearDown both reset the process-wide state. Tests
 * that need other device values set them before calling InitScreenMetrics.
 */
#pragma once
// A fresh settings record and a private registry for each test, with helpers that look at
// the store through tavorn-reg as a user would.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/metrics.h"
#include "platform/registry/registry_fixture.h"
#include "platform/system/module.h"
#include "settings/globals.h"

class SettingsFixture : public RegistryFixture {
 public:
  // One line of `tavorn-reg list`.
  struct Listed {
    std::string type;
    std::string data;
    bool operator==(const Listed&) const = default;
  };

 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ResetGlobals();
    platform::SetScreenMetricsForTest(480, 640, 26);
    platform::SetOsMajorVersionForTest(6);
  }

  void TearDown() override {
    platform::ClearMetricsForTest();
    platform::SetModuleFolderForTest(nullptr);
    ResetGlobals();
    RegistryFixture::TearDown();
  }

  // The values of a key as `tavorn-reg list` shows them, by name.
  std::map<std::string, Listed> ListedValues(const std::string& key = "HKLM\\SOFTWARE\\TAVORN") {
    std::string out;
    EXPECT_EQ(RunTool("list '" + key + "'", &out), 0);
    std::map<std::string, Listed> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // A value line is name, tab, type, tab, data. If there is no tab, tab1 + 1 wraps to 0 and
      // the second search finds nothing either.
      size_t tab1 = line.find('\t');
      size_t tab2 = line.find('\t', tab1 + 1);
      if (tab1 == std::string::npos || tab2 == std::string::npos) {
        continue;  // a subkey
      }
      values[line.substr(0, tab1)] =
          Listed{line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
    }
    return values;
  }

  // Creates the key if it is missing; the caller closes the handle.
  HKEY SettingsKey() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  // Stores the bytes exactly as given, with no terminator added and no check against the type, so
  // tests can build mismatched values. A failed ASSERT leaves only this helper, not the calling
  // test.
  void StoreRaw(const char16_t* name, DWORD type, const std::vector<BYTE>& data,
                HKEY root = HKEY_LOCAL_MACHINE, const char16_t* path = u"\\SOFTWARE\\TAVORN") {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  void StoreNumber(const char16_t* name, DWORD value, HKEY root = HKEY_LOCAL_MACHINE,
                   const char16_t* path = u"\\SOFTWARE\\TAVORN") {
    // Lowest byte first: 0x00010011 is stored as 11 00 01 00.
    StoreRaw(name, REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)},
             root, path);
  }

  static std::vector<BYTE> TextBytes(const std::u16string& text) {
    std::vector<BYTE> bytes;
    for (char16_t u : text) {
      bytes.push_back(BYTE(u));
      bytes.push_back(BYTE(u >> 8));
    }
    // The terminator counts as data, so the text "1" becomes four bytes: 31 00 00 00.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
  }
};
