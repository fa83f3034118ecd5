#pragma once
// A keyboard object over a private install folder, with the built-in definitions
// registered for its module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "keyboard/builtin_resources.h"
#include "keyboard/keyboard.h"
#include "platform/system/text.h"
#include "settings/globals.h"

inline HMODULE TestModule() {
  static const char tag = 0;
  return reinterpret_cast<HMODULE>(const_cast<char*>(&tag));
}

inline std::u16string Wide(const std::string& text) {
  return platform::Utf8ToUtf16(text.c_str());
}

inline std::string Narrow(const char16_t* text) {
  return platform::Utf16ToUtf8(text);
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    RegisterKeyboardResources(TestModule());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base = std::filesystem::path(TAVORN_BINARY_DIR) / "test-data" / "keyboard" /
           (std::string(info->test_suite_name()) + "." + info->name());
    // The install folder doubles as the user's data folder ($XDG_DATA_HOME/tavorn), so the
    // tests of the file formats find what the keyboard writes where they put what it reads;
    // the tests of UserFilesTest keep the two apart.
    dir = base / "tavorn";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(dir);
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    kb = std::make_unique<CKeyboard>(TestModule(), nullptr);
    kb->installDir = Wide(dir.string()).c_str();
  }

  void TearDown() override {
    kb.reset();
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(base);
  }

  // Writes bytes to a file below the install folder, creating its folders.
  std::u16string Put(const std::string& relative, const std::string& bytes) {
    std::filesystem::path path = dir / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return Wide(path.string());
  }

  std::string Read(const std::string& relative) {
    std::ifstream in(dir / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool Exists(const std::string& relative) { return std::filesystem::exists(dir / relative); }

  // Settings as IMInitKeyboard copies them, then CKeyboard::Init.
  void InitKeyboard(bool hiRes, const char16_t* keyboard = u"", const char16_t* primary = u"",
                    const char16_t* secondary = u"") {
    kb->hiRes = hiRes ? 1 : 0;
    kb->fnRowVisible = 1;
    kb->keyboardName = keyboard;
    kb->primaryLanguage = primary;
    kb->secondaryLanguage = secondary;
    kb->languageIndex = 0;
    kb->currentLanguage = primary;
    kb->Init();
  }

  // Latches or releases a key of the current layout, as the key press logic does.
  void Latch(uint16_t id, bool on = true) {
    KeyInfo& key = kb->GetKey(id);
    if (on) {
      key.state |= KEY_LATCHED;
    } else {
      key.state &= uint16_t(~KEY_LATCHED);
    }
  }

  // Copies the sample data tree (data/LAYOUT, data/LANGUAGE) into the install folder.
  void InstallSampleData() {
    std::filesystem::copy(std::filesystem::path(TAVORN_SOURCE_DIR) / "data", dir,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }

  std::filesystem::path base;
  std::filesystem::path dir;
  std::unique_ptr<CKeyboard> kb;
};

inline RECT R(int32_t l, int32_t t, int32_t r, int32_t b) {
  return RECT{l, t, r, b};
}

inline bool operator==(const RECT& a, const RECT& b) {
  return EqualRect(a, b);
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
