#pragma once
// Running siphost (and sipboot) as a user would, with the module built beside them, in
// the test's private home; reading and resetting the registry they share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program `name` from the build's bin folder with `args`, `input` on its
// standard input; extra environment assignments come first ("DISPLAY=:5").
RunResult RunProgram(const std::string& name, const std::vector<std::string>& args,
                     const std::string& input = "", const std::vector<std::string>& env = {});

std::string BinaryPath(const std::string& name);

// A scripted session on a screen "WIDTHxHEIGHT+MENUBAR".
RunResult RunScript(const std::string& script, const std::string& screen);

// Splits a transcript into its lines.
std::vector<std::string> Lines(const std::string& text);

// Registry helpers (the store of this test's home).
void DeleteKeyTree(const std::u16string& root, const std::u16string& path);
void SetSetting(const char16_t* name, uint32_t value);  // HKLM\SOFTWARE\TAVORN
void SetSettingText(const char16_t* name, const std::u16string& value);
// Every key below HKEY_CLASSES_ROOT\CLSID\{Tavorn} with its default value, one a line.
std::string RegistrationDump();
std::u16string CurrentInputMethod();

// Registers the built module once and resets the settings before each test.
class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
};
