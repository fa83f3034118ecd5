#pragma once
// A private registry file for each test, and tavorn-reg run against the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/registry/registry.h"

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') {
        c = '_';
      }
    }
    scratch_ = std::string(TAVORN_BINARY_DIR) + "/test-scratch/" + name;
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
    platform::SetRegistryPathForTest(RegistryFile().c_str());
  }

  void TearDown() override { platform::SetRegistryPathForTest(nullptr); }

  // A folder of this test's own.
  const std::string& Scratch() const { return scratch_; }
  // tavorn-reg finds this file through XDG_CONFIG_HOME.
  std::string ConfigHome() const { return scratch_ + "/config"; }
  std::string RegistryFile() const { return ConfigHome() + "/tavorn/registry.sqlite3"; }

  // The shell command that runs tavorn-reg with `args` on this test's store.
  std::string ToolCommand(const std::string& args) const {
    return "XDG_CONFIG_HOME='" + ConfigHome() + "' '" + TAVORN_BINARY_DIR + "/bin/tavorn-reg' " +
           args + " 2>/dev/null";
  }

  // Runs tavorn-reg with `args` (already quoted for the shell); its exit status, and its
  // standard output in `output`.
  int RunTool(const std::string& args, std::string* output = nullptr) const {
    std::string command = ToolCommand(args);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      return -1;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      text.append(buffer, n);
    }
    int status = pclose(pipe);
    if (output != nullptr) {
      *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string scratch_;
};
