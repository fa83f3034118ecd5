// siphost typing into a real X11 client under Xvfb: the keyboard is clicked with xdotool,
// the client prints the key presses it received.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/xtest_sink.h"
#include "session_fixture.h"

namespace {

bool OnPath(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& outFile) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::freopen(outFile.c_str(), "w", stdout);
    FILE* err = std::freopen((outFile + ".err").c_str(), "w", stderr);
    (void)out;
    (void)err;
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (condition())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

void Stop(pid_t pid) {
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// One Xvfb server and one focused key client per test.
class XvfbSession : public SessionTest {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool missing";
    SessionTest::SetUp();
    display_ = ":" + std::to_string(70 + getpid() % 200);
    std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
    xvfb_ = Spawn({"Xvfb", display_, "-screen", "0", screen_, "-dpi", dpi_, "-nolisten", "tcp"},
                  std::string(TAVORN_BINARY_DIR) + "/e2e-xvfb.log");
    ASSERT_TRUE(WaitFor([&] { return access(socket.c_str(), F_OK) == 0; }, 5000));
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");  // siphost runs on the X server, not offscreen
    clientOut_ = std::string(TAVORN_BINARY_DIR) + "/e2e-client-" + display_.substr(1) + ".out";
    client_ = Spawn({BinaryPath("xkey_client"), "--seconds", "20"}, clientOut_);
    ASSERT_TRUE(
        WaitFor([&] { return ReadAll(clientOut_).find("READY") != std::string::npos; }, 5000));
  }
  void TearDown() override {
    if (host_ > 0) {
      RunProgram("siphost", {"--quit"});
      WaitFor([&] { return waitpid(host_, nullptr, WNOHANG) == host_; }, 3000);
      Stop(host_);
    }
    Stop(client_);
    Stop(xvfb_);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
  }

  void StartHost(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{BinaryPath("siphost")};
    argv.insert(argv.end(), options.begin(), options.end());
    host_ = Spawn(argv, std::string(TAVORN_BINARY_DIR) + "/e2e-host.out");
    ASSERT_TRUE(WaitFor(
        [] {
          return RunProgram("siphost", {"--locate", "0x41"}).status == 0;
        },
        10000));
  }

  // Where --locate puts the key's centre on the screen.
  static std::pair<int, int> Locate(int keyId) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", keyId);
    RunResult at = RunProgram("siphost", {"--locate", id});
    EXPECT_EQ(at.status, 0) << at.err;
    std::istringstream xy(at.out);
    int x = -1, y = -1;
    xy >> x >> y;
    return {x, y};
  }

  void Click(int keyId) {
    auto [x, y] = Locate(keyId);
    std::string command =
        "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // The client's KEY lines once `count` of them have arrived.
  std::vector<std::string> Keys(size_t count) {
    std::vector<std::string> keys;
    WaitFor(
        [&] {
          keys.clear();
          for (const std::string& line : Lines(ReadAll(clientOut_))) {
            if (line.rfind("KEY ", 0) == 0)
              keys.push_back(line);
          }
          return keys.size() >= count;
        },
        5000);
    return keys;
  }

  // What the client's KEY lines typed, once it reaches `length` bytes (or the wait ends).
  std::string TypedText(size_t length) {
    std::string text;
    WaitFor(
        [&] {
          text.clear();
          for (const std::string& line : Lines(ReadAll(clientOut_))) {
            const size_t open = line.find('"');
            if (line.rfind("KEY ", 0) == 0 && open != std::string::npos && line.back() == '"')
              text += line.substr(open + 1, line.size() - open - 2);
          }
          return text.size() >= length;
        },
        5000);
    return text;
  }

  std::string screen_ = "480x640x24";
  std::string dpi_ = "96";
  std::string display_;
  std::string clientOut_;
  pid_t xvfb_ = -1, client_ = -1, host_ = -1;
};

TEST_F(XvfbSession, ClickedKeysTypeHelloWorldAndEnterIntoTheFocusedClient) {
  StartHost();
  const int keys[] = {0x10, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0xBC, 0x20, 0x10,
                      0x57, 0x4F, 0x52, 0x4C, 0x44, 0x10, 0x31, 0x0D};
  for (int k : keys)
    Click(k);
  std::vector<std::string> expected = {
      "KEY Shift_L 0 \"\"",    "KEY H 1 \"H\"", "KEY e 0 \"e\"",      "KEY l 0 \"l\"",
      "KEY l 0 \"l\"",         "KEY o 0 \"o\"", "KEY comma 0 \",\"",  "KEY space 0 \" \"",
      "KEY Shift_L 0 \"\"",    "KEY W 1 \"W\"", "KEY o 0 \"o\"",      "KEY r 0 \"r\"",
      "KEY l 0 \"l\"",         "KEY d 0 \"d\"", "KEY Shift_L 0 \"\"", "KEY exclam 1 \"!\"",
      "KEY Return 0 \"\\x0D\""};
  EXPECT_EQ(Keys(expected.size()), expected);
}

// A phone-sized screen with the panel at 2.25: --locate gives the scaled centres, clicks
// there type the keys, and a stroke of 45 screen pixels is the 20-pixel Space gesture.
class XvfbScaledSession : public XvfbSession {
 protected:
  void SetUp() override {
    screen_ = "1080x1920x24";
    XvfbSession::SetUp();
  }
};

TEST_F(XvfbScaledSession, ClicksAndStrokesAtScale225TypeIntoTheClient) {
  StartHost({"--scale", "2.25"});
  auto [qx, qy] = Locate(0x51);
  auto [px, py] = Locate(0x50);
  EXPECT_GT(px, 480) << "P lies beyond the 480 pixels of the unscaled panel";
  EXPECT_EQ(qy, py);
  EXPECT_GT(qy, 1920 - 405) << "docked at the bottom, 180 x 2.25 pixels high";
  for (int k : {0x48, 0x49})
    Click(k);
  auto [hx, hy] = Locate(0x48);
  const std::string stroke = "xdotool mousemove " + std::to_string(hx) + " " + std::to_string(hy) +
                             " mousedown 1 mousemove " + std::to_string(hx + 45) + " " +
                             std::to_string(hy) + " mouseup 1";
  ASSERT_EQ(std::system(stroke.c_str()), 0);
  Click(0x50);
  EXPECT_EQ(TypedText(4), "hi p");
}

// A 1920-pixel desktop screen of 508 mm (96 dpi, as RandR reports it): spanning the width
// would make keys 34 mm tall, so the automatic scale stops at 12 mm per key row, centred.
class XvfbDesktopSession : public XvfbSession {
 protected:
  void SetUp() override {
    screen_ = "1920x1080x24";
    XvfbSession::SetUp();
  }
};

TEST_F(XvfbDesktopSession, AutomaticScaleKeepsKeysAtMost12MillimetresTall) {
  StartHost();
  auto [ax, ay] = Locate(0x41);
  auto [zx, zy] = Locate(0x5A);
  const double rowMm = (zy - ay) * 25.4 / 96;
  EXPECT_LE(rowMm, 12.5) << zy - ay << " pixels between the rows of A and Z";
  EXPECT_GE(rowMm, 10.0);
  auto [left, top] = Locate(0x1B);
  auto [right, bottom] = Locate(0x27);
  EXPECT_NEAR((left + right) / 2.0, 960, 60) << "centred on the screen";
  EXPECT_LT(bottom, 1080);
  Click(0x41);
  EXPECT_EQ(TypedText(1), "a");
}

TEST_F(XvfbSession, CtrlThenAReachesTheClientAsCtrlA) {
  StartHost();
  Click(0x11);
  Click(0x41);
  EXPECT_EQ(Keys(2), (std::vector<std::string>{"KEY Control_L 0 \"\"", "KEY a 4 \"\\x01\""}));
}

TEST_F(XvfbSession, CharactersMissingFromTheKeymapGoThroughASpareKeycode) {
  std::string error;
  std::unique_ptr<XTestSink> sink = XTestSink::Open(&error);
  ASSERT_NE(sink, nullptr) << error;
  sink->Text(u"a\u00E9\u20AC\u0416A");
  sink->VirtualKey(0x10, false);            // never pressed: ignored
  sink->Character(0x41, 0x00010040, u'a');  // a release types nothing
  // Unicode keysyms on spare keycodes; the capital through Shift of the "a" key.
  EXPECT_EQ(Keys(6), (std::vector<std::string>{"KEY a 0 \"a\"", "KEY eacute 0 \"\u00E9\"",
                                               "KEY U20AC 0 \"\u20AC\"", "KEY U0416 0 \"\u0416\"",
                                               "KEY Shift_L 0 \"\"", "KEY A 1 \"A\""}));
  // The keymap is restored only now: a client reads a remapped keycode when it handles the
  // press, so the mapping must outlive every press still on its way.
  sink.reset();
}

// The generated Czech map (from the system's XKB layout): dead caron and the Czech letters
// of the digit row reach the client as the characters they compose.
TEST_F(XvfbSession, GeneratedCzechMapTypesComposedCharactersIntoTheClient) {
  SetSettingText(u"LangPrimary", u"Czech");
  StartHost();
  const int shift = 0x10;
  const int keys[] = {shift, 0xBB, shift, 0x59, 0x4C, 0x55, shift, 0xBB,  0x54, 0x4F,
                      0x55,  0x34, 0x4B,  0x37, 0x20, 0x4B, 0xBA,  shift, 0xBB, 0x4E};
  for (int k : keys)
    Click(k);
  const std::string expected = "Žluťoučký kůň";
  EXPECT_EQ(TypedText(expected.size()), expected);
}

}  // namespace
