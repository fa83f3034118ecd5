// Registration through siphost, and sipboot asking the running host to switch, over the
// per-user control socket.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/control/sip_socket.h"
#include "session_fixture.h"

namespace {

// Runs the real siphost, sipboot and tavorn-reg programs and checks what they leave behind:
// registry keys, settings, exit statuses, error text and socket requests. For the switching tests
// FakeHost takes the running host's place on the control socket, and NextRequest serves one
// connection and hands its text back. StartSipboot and Wait bracket the child process, and the
// request is served between the two. Tests that change the registration or settings depend on the
// session's starting state, so the unregistering test registers the module again at its end.
TEST_F(SessionTest, RegisteringTwiceLeavesTheSameFourKeys) {
  std::string module = BinaryPath("libtavorn.so");
  ASSERT_EQ(RunProgram("siphost", {"--register", module}).status, 0);
  std::string first = RegistrationDump();
  ASSERT_EQ(RunProgram("siphost", {"--register", module}).status, 0);
  EXPECT_EQ(RegistrationDump(), first);
  // realpath allocates its result, so the text is copied before the buffer is freed. The expected
  // values hold this resolved path.
  char* real = realpath(module.c_str(), nullptr);
  std::string path = real;
  std::free(real);
  // Sizes are in bytes of UTF-16 with the terminating null: the 17 characters of "Keyboard -
  // TAVORN" give (17 + 1) * 2 = 36.
  auto size = [](const std::string& text) { return std::to_string((text.size() + 1) * 2); };
  std::string expected =
      "CLSID\\{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F} = type 1 size 36 \"Keyboard - TAVORN\"\n"
      "  DefaultIcon = type 1 size " +
      size(path + ",0") + " \"" + path + ",0\"\n" + "  InProcServer32 = type 1 size " + size(path) +
      " \"" + path + "\"\n" + "  IsSIPInputMethod = type 1 size 4 \"1\"\n";
  EXPECT_EQ(first, expected);
}

TEST_F(SessionTest, UnregisteringTwiceFailsTheSecondTimeWithTheResultCode) {
  std::string module = BinaryPath("libtavorn.so");
  RunResult once = RunProgram("siphost", {"--unregister", module});
  EXPECT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(RegistrationDump(), "");
  RunResult twice = RunProgram("siphost", {"--unregister", module});
  EXPECT_NE(twice.status, 0);
  // 0x80004005 is E_FAIL.
  EXPECT_NE(twice.err.find("0x80004005"), std::string::npos) << twice.err;
  // Without a registration there is no input method to host.
  RunResult script = RunScript("key 0x41\n", "480x640+26");
  EXPECT_NE(script.status, 0);
  EXPECT_NE(script.err.find("is not registered"), std::string::npos) << script.err;
  ASSERT_EQ(RunProgram("siphost", {"--register", module}).status, 0);
}

TEST_F(SessionTest, RegisteringSomethingThatIsNoModuleFails) {
  // An existing file that is a program, not a module; the second attempt names a file that does
  // not exist.
  RunResult r = RunProgram("siphost", {"--register", BinaryPath("siphost")});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("siphost: "), std::string::npos);
  RunResult missing = RunProgram("siphost", {"--register", "/nonexistent/libnothing.so"});
  EXPECT_NE(missing.status, 0);
}

// Plays the running host: answers "ok" to the first request that arrives in time.
class FakeHost {
 public:
  FakeHost() {
    std::string error;
    fd_ = platform::OpenSipHostSocket(&error);
    EXPECT_GE(fd_, 0) << error;
  }
  ~FakeHost() { platform::CloseSipHostSocket(fd_); }
  // An empty result means nothing arrived in time, "(refused)" that a connection came but was not
  // accepted as a request.
  std::string NextRequest(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
      return "";
    int client;
    std::string request;
    if (!platform::AcceptSipHostRequest(fd_, &client, &request))
      return "(refused)";
    platform::ReplySipHostRequest(client, "ok");
    return request;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

pid_t StartSipboot() {
  pid_t pid = fork();
  if (pid == 0) {
    std::string path = BinaryPath("sipboot");
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit keeps the child from running on into the parent's
    // tests.
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, so it cannot pass for exit status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SessionTest, SipbootSwitchesTheRunningHostUnlessStartUpIsZero) {
  struct Case {
    const char* name;
    void (*prepare)();
    bool switches;
  };
  // 65536 has its low 16 bits clear, so this case fails if the value is cut to 16 bits and read as
  // 0.
  const Case cases[] = {
      {"no settings key", [] {}, true},
      {"StartUp 0", [] { SetSetting(u"StartUp", 0); }, false},
      {"StartUp 65536", [] { SetSetting(u"StartUp", 65536); }, true},
      {"StartUp as a text", [] { SetSettingText(u"StartUp", u"disabled"); }, true},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh session: the first leaves an input method selected, while "StartUp
    // 0" expects none.
    SetUp();
    c.prepare();
    // The socket must be open before sipboot starts, or its request finds no host.
    FakeHost host;
    pid_t boot = StartSipboot();
    // The 5000 ms is only an upper limit, but the silent case waits its full 1000 ms.
    std::string request = host.NextRequest(c.switches ? 5000 : 1000);
    EXPECT_EQ(Wait(boot), 0) << c.name;
    if (c.switches) {
      EXPECT_EQ(request, "select {8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}") << c.name;
      EXPECT_EQ(CurrentInputMethod(), u"{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}") << c.name;
    } else {
      EXPECT_EQ(request, "") << c.name;
      EXPECT_EQ(CurrentInputMethod(), u"") << c.name;
    }
  }
}

TEST_F(SessionTest, ControlSocketIsPrivateToItsUser) {
  FakeHost host;
  struct stat st;
  ASSERT_EQ(stat(platform::SipHostSocketPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  // A second host does not take the socket over while the first one answers.
  std::string error;
  EXPECT_EQ(platform::OpenSipHostSocket(&error), -1);
  EXPECT_EQ(error, "another siphost is running");
  // Left in the queue, this connection would be the one the later NextRequest picks up.
  host.NextRequest(1000);  // the probe connection of the second host
  if (geteuid() != 0)
    GTEST_SKIP() << "another user's attempt needs root to set up";
  // The child's exit status carries the verdict: 3 when it could not change user, 1 when the
  // request got through, 0 when it did not. The group is changed first, because after setuid the
  // right to do so is gone.
  pid_t other = fork();
  if (other == 0) {
    // Another user: neither connecting nor a request may reach the host.
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(3);
    std::string reply;
    _exit(platform::SendSipHostRequest("hide", &reply) == platform::SipRequestResult::kDone ? 1
                                                                                            : 0);
  }
  std::string request = host.NextRequest(1000);
  EXPECT_TRUE(request == "" || request == "(refused)") << request;
  EXPECT_EQ(Wait(other), 0);
}

}  // namespace

namespace {

std::string Setting(const char* name) {
  RunResult r = RunProgram("tavorn-reg", {"get", "HKLM\\SOFTWARE\\TAVORN", name});
  // The printed value ends in a newline, so an empty value reads "\n" and stays distinct from
  // "(missing)".
  return r.status == 0 ? r.out : "(missing)";
}

}  // namespace

// Registering installs the keyboard: a first start has the keyboard "Standard" and the skin
// "Default", and a user's own choice survives registering again.
TEST_F(SessionTest, RegisteringSetsTheKeyboardAndSkinOnlyWhenMissing) {
  std::string module = BinaryPath("libtavorn.so");
  ASSERT_EQ(Setting("Skin"), "(missing)");
  ASSERT_EQ(RunProgram("siphost", {"--register", module}).status, 0);
  EXPECT_EQ(Setting("Keyboard"), "Standard\n");
  EXPECT_EQ(Setting("Skin"), "Default\n");
  SetSettingText(u"Skin", u"Mine");
  // An empty Keyboard still counts as present, so registering must not put "Standard" back.
  SetSettingText(u"Keyboard", u"");
  ASSERT_EQ(RunProgram("siphost", {"--register", module}).status, 0);
  EXPECT_EQ(Setting("Skin"), "Mine\n");
  EXPECT_EQ(Setting("Keyboard"), "\n");
}
