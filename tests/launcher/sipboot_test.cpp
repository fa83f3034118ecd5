// sipboot as a user's start-up runs it: a separate process against the registry store,
// with a stand-in panel host on the per-user socket that records what it is asked.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "contract/sip_interface.h"
#include "platform/control/sip.h"
#include "platform/control/sip_socket.h"
#include "platform/registry/registry.h"

extern char** environ;

namespace {

constexpr char kSelectTavorn[] = "select {8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}";
constexpr char16_t kTavornId[] = u"{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}";

void SetStartUp(DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (data != nullptr) {
    ASSERT_EQ(RegSetValueExW(key, u"StartUp", 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

bool SettingsKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tavorn", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

pid_t StartSipboot() {
  pid_t pid = 0;
  char path[] = SIPBOOT_PATH;
  char* argv[] = {path, nullptr};
  EXPECT_EQ(posix_spawn(&pid, path, nullptr, nullptr, argv, environ), 0);
  return pid;
}

struct SipbootRun {
  int exitCode = -1;
  std::vector<std::string> requests;  // what reached the panel host
};

// Runs sipboot with a host listening that answers `reply` to every request.
SipbootRun RunSipboot(const std::string& reply) {
  SipbootRun run;
  std::string error;
  int listenFd = platform::OpenSipHostSocket(&error);
  EXPECT_GE(listenFd, 0) << error;
  pid_t pid = StartSipboot();
  // sipboot either asks at once or ends without asking; watch for both.
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; ended == 0 && waited < 5000; waited += 20) {
    pollfd waiting = {listenFd, POLLIN, 0};
    int clientFd = -1;
    std::string request;
    if (poll(&waiting, 1, 20) == 1 &&
        platform::AcceptSipHostRequest(listenFd, &clientFd, &request)) {
      run.requests.push_back(request);
      platform::ReplySipHostRequest(clientFd, reply);
    }
    ended = waitpid(pid, &status, WNOHANG);
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "sipboot did not end";
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  platform::CloseSipHostSocket(listenFd);
  return run;
}

class SipbootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVORN");
    RegDeleteKeyW(HKEY_CURRENT_USER, u"ControlPanel\\Sip");
  }
};

TEST_F(SipbootTest, WithoutSettingsKeyMakesTavornCurrentAndCreatesNoKey) {
  SipbootRun run = RunSipboot("ok");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.requests, std::vector<std::string>{kSelectTavorn});
  EXPECT_EQ(platform::CurrentInputMethodText(), kTavornId);
  EXPECT_FALSE(SettingsKeyExists());
}

struct StartUpCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> bytes;
  bool switches;
};

class SipbootStartUpTest : public SipbootTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(SipbootStartUpTest, SwitchesUnlessAllThirtyTwoBitsAreZero) {
  const StartUpCase& c = GetParam();
  SetStartUp(c.type, c.bytes.empty() ? nullptr : c.bytes.data(), DWORD(c.bytes.size()));
  SipbootRun run = RunSipboot("ok");
  EXPECT_EQ(run.exitCode, 0);
  if (c.switches) {
    EXPECT_EQ(run.requests, std::vector<std::string>{kSelectTavorn});
    EXPECT_EQ(platform::CurrentInputMethodText(), kTavornId);
  } else {
    EXPECT_TRUE(run.requests.empty());
    EXPECT_EQ(platform::CurrentInputMethodText(), u"");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, SipbootStartUpTest,
    ::testing::Values(
        StartUpCase{"Zero", REG_DWORD, {0, 0, 0, 0}, false},
        StartUpCase{"One", REG_DWORD, {1, 0, 0, 0}, true},
        // Bit 16 only: the keyboard reads 0 from its low 16 bits, the launcher switches.
        StartUpCase{"Bit16", REG_DWORD, {0, 0, 1, 0}, true},
        // "0000" as text is 10 bytes: too long for the 4-byte read, so it counts as enabled.
        StartUpCase{"LongText", REG_SZ, {'0', 0, '0', 0, '0', 0, '0', 0, 0, 0}, true},
        // Any type that fits in 4 bytes is taken as the number it spells.
        StartUpCase{"ShortTextZero", REG_SZ, {0, 0}, false},
        StartUpCase{"ValueMissing", REG_DWORD, {}, true}),
    [](const ::testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

TEST_F(SipbootTest, EndsWithZeroWhenTheHostRefuses) {
  SipbootRun run = RunSipboot("error no such input method");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.requests, std::vector<std::string>{kSelectTavorn});
}

}  // namespace
