// siphost typing into a real X11 client under Xvfb: the keyboard is clicked with xdotool,
// the client prints the key presses it received.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/auto_show.h"
#include "host/xtest_sink.h"
#include "session_fixture.h"
#include "x11_state.h"

namespace {

bool OnPath(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Starts a program with its output in `outFile` (and `.err`); `fd3`, when given, becomes the
// program's descriptor 3.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outFile, int fd3 = -1) {
  // Emptied before the child starts: display numbers come again, and a reader must never
  // take an earlier test's output (a bus address, READY) for this one's.
  std::ofstream(outFile, std::ios::trunc).close();
  std::ofstream(outFile + ".err", std::ios::trunc).close();
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::freopen(outFile.c_str(), "w", stdout);
    FILE* err = std::freopen((outFile + ".err").c_str(), "w", stderr);
    (void)out;
    (void)err;
    if (fd3 == 3)
      fcntl(3, F_SETFD, 0);
    else if (fd3 >= 0)
      dup2(fd3, 3);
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

// The standard output of a shell command.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

void Stop(pid_t pid) {
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Starts Xvfb with -displayfd and sets `display` to the number it took; -1 when it did
// not come up within 20 s.
pid_t StartXvfb(const std::vector<std::string>& options, std::string& display) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0)
    return -1;
  std::vector<std::string> argv = {"Xvfb", "-displayfd", "3"};
  argv.insert(argv.end(), options.begin(), options.end());
  pid_t pid = Spawn(argv, std::string(TAVORN_BINARY_DIR) + "/e2e-xvfb-" + std::to_string(getpid()),
                    ready[1]);
  close(ready[1]);
  std::string number;
  pollfd readable{ready[0], POLLIN, 0};
  char c = 0;
  while (pid > 0 && poll(&readable, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(ready[0]);
  if (pid <= 0 || c != '\n' || number.empty()) {
    Stop(pid);
    return -1;
  }
  display = ":" + number;
  return pid;
}

// One Xvfb server and one focused key client per test.
class XvfbSession : public SessionTest {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("openbox"))
      GTEST_SKIP() << "Xvfb, xdotool or openbox missing (scripts/setup installs them)";
    SessionTest::SetUp();
    // A display of its own: the server takes the first free number itself and names it once
    // it accepts clients, so two tests starting at once never share one server.
    xvfb_ = StartXvfb({"-screen", "0", screen_, "-dpi", dpi_, "-nolisten", "tcp"}, display_);
    ASSERT_GT(xvfb_, 0) << "no X display could be started";
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");  // siphost runs on the X server, not offscreen
    // A real window manager: openbox binds Alt+drag to moving windows, as most do.
    // It runs its start-up command once it manages windows; a window mapped earlier may
    // never be mapped.
    std::string wmReady = std::string(TAVORN_BINARY_DIR) + "/e2e-openbox-" + display_.substr(1);
    unlink(wmReady.c_str());
    wm_ = Spawn({"openbox", "--startup", "touch " + wmReady}, wmReady + ".out");
    ASSERT_TRUE(WaitFor([&] { return access(wmReady.c_str(), F_OK) == 0; }, 20000));
    clientOut_ = std::string(TAVORN_BINARY_DIR) + "/e2e-client-" + display_.substr(1) + ".out";
    client_ = Spawn({BinaryPath("xkey_client"), "--seconds", "20"}, clientOut_);
    ASSERT_TRUE(
        WaitFor([&] { return ReadAll(clientOut_).find("READY") != std::string::npos; }, 20000));
    WarmUp();
  }
  void TearDown() override {
    if (host_ > 0) {
      RunProgram("siphost", {"--quit"});
      WaitFor([&] { return waitpid(host_, nullptr, WNOHANG) == host_; }, 10000);
      Stop(host_);
    }
    Stop(client_);
    for (pid_t helper : helpers_)
      Stop(helper);
    Stop(wm_);
    Stop(xvfb_);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
  }

  void StartHost(std::vector<std::string> args = {}) {
    args.insert(args.begin(), BinaryPath("siphost"));
    hostOut_ = std::string(TAVORN_BINARY_DIR) + "/e2e-host-" + display_.substr(1) + ".out";
    host_ = Spawn(args, hostOut_);
    ASSERT_TRUE(WaitFor(
        [] {
          return RunProgram("siphost", {"--locate", "0x41"}).status == 0;
        },
        30000))
        << "siphost did not answer within 30 s:\n"
        << ReadAll(hostOut_ + ".err");
    // The host answers as soon as it listens; the window manager maps the panel a moment
    // later, and a click before that lands on whatever is below it.
    std::string mapped =
        "xdotool search --onlyvisible --pid " + std::to_string(host_) + " >/dev/null 2>&1";
    WaitFor([&] { return std::system(mapped.c_str()) == 0; }, 10000);
  }

  // The screen point of a key's centre as numbers.
  std::pair<int, int> Locate(int keyId) {
    std::istringstream xy(KeyPoint(keyId));
    int x = -1, y = -1;
    xy >> x >> y;
    return {x, y};
  }

  // The screen point of a key's centre, "X Y".
  std::string KeyPoint(int keyId) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", keyId);
    RunResult at = RunProgram("siphost", {"--locate", id});
    EXPECT_EQ(at.status, 0) << at.err;
    std::istringstream xy(at.out);
    std::string x, y;
    xy >> x >> y;
    return x + " " + y;
  }

  void Xdotool(const std::string& arguments) {
    std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  void Click(int keyId) { Xdotool("mousemove " + KeyPoint(keyId) + " click 1"); }
  void Clicks(std::initializer_list<int> keyIds) {
    for (int k : keyIds)
      Click(k);
  }
  // Clicks at a person's pace, for keys whose characters the display's keymap lacks: each
  // such character changes the keymap, and on a loaded machine a click sent right after a
  // change can lose its release, so that the panel takes the next click's move for a stroke.
  template <typename Keys>
  void PacedClicks(const Keys& keyIds) {
    for (int k : keyIds) {
      Click(k);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }
  // The stylus held on a key for `ms`.
  void Hold(int keyId, int ms) {
    Xdotool("mousemove " + KeyPoint(keyId) + " mousedown 1 sleep " + std::to_string(ms / 1000.0) +
            " mouseup 1");
  }
  // A stroke from the key's centre by (dx, dy) screen pixels.
  void Stroke(int keyId, int dx, int dy) {
    Xdotool("mousemove " + KeyPoint(keyId) + " mousedown 1 sleep 0.05 mousemove_relative -- " +
            std::to_string(dx) + " " + std::to_string(dy) + " sleep 0.05 mouseup 1");
  }

  // The client's KEY lines after the warm-up keys.
  std::vector<std::string> KeyLines() {
    std::vector<std::string> keys;
    for (const std::string& line : Lines(ReadAll(clientOut_))) {
      if (line.rfind("KEY ", 0) == 0)
        keys.push_back(line);
    }
    keys.erase(keys.begin(), keys.begin() + long(std::min(warmUpKeys_, keys.size())));
    return keys;
  }

  // Keys sent in the first moments of a new server can go astray: Escape, repeated until
  // the client hears it, comes before every test's keys.
  void WarmUp() {
    for (int i = 0; i < 50 && KeyLines().empty(); ++i) {
      Xdotool("key Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    warmUpKeys_ = KeyLines().size();
  }

  // The text the client's key presses typed, control characters as \xNN.
  std::string Typed() {
    std::string text;
    for (const std::string& line : KeyLines()) {
      size_t open = line.find('"');
      if (open != std::string::npos && line.back() == '"')
        text += line.substr(open + 1, line.size() - open - 2);
    }
    return text;
  }
  std::string WaitTyped(const std::string& expected) {
    WaitFor([&] { return Typed().size() >= expected.size(); }, 15000);
    return Typed();
  }

  // The client's KEY lines once `count` of them have arrived.
  std::vector<std::string> Keys(size_t count) {
    std::vector<std::string> keys;
    WaitFor(
        [&] {
          keys = KeyLines();
          return keys.size() >= count;
        },
        15000);
    return keys;
  }

  // What the client's KEY lines typed, once it reaches `length` bytes (or the wait ends).
  std::string TypedText(size_t length) {
    WaitFor([&] { return Typed().size() >= length; }, 15000);
    return Typed();
  }

  std::string screen_ = "480x640x24";
  std::string dpi_ = "96";
  std::string display_;
  std::string clientOut_, hostOut_;
  pid_t xvfb_ = -1, wm_ = -1, client_ = -1, host_ = -1;
  size_t warmUpKeys_ = 0;
  std::vector<pid_t> helpers_;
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

// A latched modifier is held on the server only with the key it modifies: were Alt down
// between the taps, openbox would take the next click on the panel as a window move and
// the panel would never hear another tap.
TEST_F(XvfbSession, LatchedModifiersGoDownWithTheirKeyAndTheNextTapsStillReachThePanel) {
  StartHost();
  Clicks({0x12, 0x46, 0x41});
  EXPECT_EQ(Keys(3),
            (std::vector<std::string>{"KEY Alt_L 0 \"\"", "KEY f 8 \"f\"", "KEY a 0 \"a\""}));
  Clicks({0x11, 0x10, 0x25, 0x42});
  EXPECT_EQ(Keys(7), (std::vector<std::string>{"KEY Alt_L 0 \"\"", "KEY f 8 \"f\"", "KEY a 0 \"a\"",
                                               "KEY Control_L 0 \"\"", "KEY Shift_L 4 \"\"",
                                               "KEY Left 5 \"\"", "KEY b 0 \"b\""}));
}

TEST_F(XvfbSession, AModifierLatchedAndUnlatchedSendsNothing) {
  StartHost();
  Clicks({0x12, 0x12, 0x11, 0x11, 0x41});
  EXPECT_EQ(Keys(1), (std::vector<std::string>{"KEY a 0 \"a\""}));
}

TEST_F(XvfbSession, ACtrlStrokeGivesCtrlC) {
  StartHost();
  Stroke(0x43, -22, 22);  // left and down: Ctrl latched for the key under the start
  Click(0x44);
  EXPECT_EQ(Keys(3), (std::vector<std::string>{"KEY Control_L 0 \"\"", "KEY c 4 \"\\x03\"",
                                               "KEY d 0 \"d\""}));
}

// The panel's Caps is the keyboard's own: the server's Lock is never toggled by it, and a
// Lock the user's hardware keyboard turned on does not change what is typed.
TEST_F(XvfbSession, CapsTypesTheKeyboardsCharactersWhateverTheServersLock) {
  for (bool serverLock : {false, true}) {
    SCOPED_TRACE(serverLock ? "server Caps Lock on" : "server Caps Lock off");
    if (serverLock)
      Xdotool("key Caps_Lock");
    StartHost();
    size_t before = Typed().size();
    Clicks(
        {0x14, 0x41, 0x42, 0x43, 0x20, 0x41, 0x10, 0x42, 0x43, 0x14, 0x20, 0x41, 0x10, 0x42, 0x43});
    EXPECT_EQ(WaitTyped("ABC AbC aBc").substr(before), "ABC AbC aBc");
    RunProgram("siphost", {"--quit"});
    waitpid(host_, nullptr, 0);
    host_ = -1;
  }
  // The Lock is still as the user's keyboard set it: its x types a capital.
  size_t before = Typed().size();
  Xdotool("key x");
  EXPECT_EQ(WaitTyped(Typed() + "X").substr(before), "X");
}

// The module registered from a folder of its own (a copy of the built one) whose custom
// Alt characters put oe on AltGr+O and the trade mark sign on AltGr+X.
std::string InstallWithCustomAlt() {
  std::string dir = std::string(TAVORN_BINARY_DIR) + "/e2e-custom-alt-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // A copy: the module finds its folder through the path of its mapped file.
  std::filesystem::copy_file(BinaryPath("libtavorn.so"), dir + "/libtavorn.so");
  std::filesystem::create_directory_symlink(BinaryPath("LANGUAGE"), dir + "/LANGUAGE");
  std::string records(256 * 6, '\0');
  auto put = [&records](int code, char16_t alt, int flags) {
    for (int half : {0, 2}) {
      records[size_t(code * 6 + half)] = char(alt & 0xFF);
      records[size_t(code * 6 + half + 1)] = char(alt >> 8);
    }
    records[size_t(code * 6 + 4)] = char(flags);
  };
  put(0x4F, 0x0153, 3);
  put(0x58, 0x2122, 1);
  std::ofstream(dir + "/customalt.dat", std::ios::binary) << records;
  return dir;
}

TEST_F(XvfbSession, EightBitModeTypesCodePage1252Characters) {
  std::string dir = InstallWithCustomAlt();
  ASSERT_EQ(RunProgram("siphost", {"--register", dir + "/libtavorn.so"}).status, 0);
  SetSetting(u"LangCustomAlt", 1);
  StartHost();
  Hold(0x103, 3400);  // the language key held three seconds: 8-bit mode
  PacedClicks(std::initializer_list<int>{0x100, 0x35, 0x100, 0x58, 0x100,
                                         0x4F});  // AltGr+5 is the Euro sign
  EXPECT_EQ(WaitTyped("\u20AC\u2122\u0153"), "\u20AC\u2122\u0153");
  RunProgram("siphost", {"--register", BinaryPath("libtavorn.so")});
  std::filesystem::remove_all(dir);
}

TEST_F(XvfbSession, DeadKeysOfTheGermanAndFrenchMapsTypeTheirCharacters) {
  SetSettingText(u"LangPrimary", u"German");
  SetSettingText(u"LangSecondary", u"French");
  StartHost();
  PacedClicks(std::initializer_list<int>{0xBB, 0x45, 0xBD});  // German: the dead acute, e; sharp s
  EXPECT_EQ(WaitTyped("\u00E9\u00DF"), "\u00E9\u00DF");
  PacedClicks(std::initializer_list<int>{0x103, 0xDB, 0x45});  // French: the dead circumflex, e
  EXPECT_EQ(WaitTyped("\u00E9\u00DF\u00EA"), "\u00E9\u00DF\u00EA");
}

// The generated maps have no dead tilde in German or French; the Spanish one has it on
// AltGr with the n-tilde key.
TEST_F(XvfbSession, TheDeadTildeOfTheSpanishMapTypesNTilde) {
  SetSettingText(u"LangPrimary", u"Spanish");
  StartHost();
  PacedClicks(std::initializer_list<int>{0x100, 0xBA, 0x4E});
  EXPECT_EQ(WaitTyped("\u00F1"), "\u00F1");
}

// The panel's X11 window: the one of siphost's windows that is a dock.
std::string PanelWindow() {
  return Output(
      "for w in $(xdotool search --class siphost); do "
      "xprop -id $w _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DOCK && "
      "echo $w; done | head -1 | tr -d '\\n'");
}

std::string Strut(const std::string& window) {
  return Output("xprop -id " + window + " _NET_WM_STRUT_PARTIAL | tr -d '\\n'");
}

TEST_F(XvfbSession, TheShownPanelReservesItsBandAndGivesItBackWhenHidden) {
  StartHost();
  std::string panel = PanelWindow();
  ASSERT_FALSE(panel.empty());
  const std::string band160 =
      "_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, 0, 160, 0, 0, 0, 0, 0, 0, 0, 479";
  EXPECT_TRUE(WaitFor([&] { return Strut(panel) == band160; }, 10000)) << Strut(panel);
  EXPECT_EQ(Output("xprop -id " + panel + " _NET_WM_STRUT | tr -d '\\n'"),
            "_NET_WM_STRUT(CARDINAL) = 0, 0, 0, 160");
  ASSERT_EQ(RunProgram("siphost", {"--toggle"}).status, 0);
  EXPECT_TRUE(WaitFor([&] { return Strut(panel).find("not found") != std::string::npos; }, 10000))
      << Strut(panel);
  ASSERT_EQ(RunProgram("siphost", {"--toggle"}).status, 0);
  EXPECT_TRUE(WaitFor([&] { return Strut(panel) == band160; }, 10000)) << Strut(panel);
  // A double tap on Fn shows the function-key row: the band grows with the panel.
  Xdotool("mousemove " + KeyPoint(0x102) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(WaitFor(
      [&] {
        return Strut(panel) ==
               "_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, 0, 180, 0, 0, 0, 0, 0, 0, 0, 479";
      },
      10000))
      << Strut(panel);
  EXPECT_EQ(Output("xdotool getwindowgeometry " + panel + " | tr -d '\\n'"),
            "Window " + panel + "  Position: 0,460 (screen: 0)  Geometry: 480x180");
}

// While the keyboard just sits shown, the host holds neither the settings file nor SQLite;
// the next show reads the settings again and finds what another program wrote meanwhile.
TEST_F(XvfbSession, TheShownKeyboardHoldsNoSqliteAndTheNextShowReadsNewSettings) {
  StartHost();
  const std::string maps = "/proc/" + std::to_string(host_) + "/maps";
  auto holdsSqlite = [&] { return ReadAll(maps).find("libsqlite3") != std::string::npos; };
  EXPECT_TRUE(WaitFor([&] { return !holdsSqlite(); }, 10000)) << ReadAll(maps);
  Stroke(0x58, 30, 0);  // to the right: the Space gesture
  EXPECT_EQ(Keys(1), (std::vector<std::string>{"KEY space 0 \" \""}));
  SetSetting(u"GestSpace", 0);
  ASSERT_EQ(RunProgram("siphost", {"--toggle"}).status, 0);
  ASSERT_EQ(RunProgram("siphost", {"--toggle"}).status, 0);
  Stroke(0x58, 30, 0);  // the gesture is off now: the key under the start
  EXPECT_EQ(Keys(2), (std::vector<std::string>{"KEY space 0 \" \"", "KEY x 0 \"x\""}));
  EXPECT_TRUE(WaitFor([&] { return !holdsSqlite(); }, 10000)) << ReadAll(maps);
}

// A phone-sized screen with the panel at 2.25: --locate gives the scaled centres, clicks
// there type the keys, a stroke of 45 screen pixels is the 20-pixel Space gesture, and the
// reserved band is the scaled panel's height.
class XvfbScaledSession : public XvfbSession {
 protected:
  void SetUp() override {
    screen_ = "1080x1920x24";
    XvfbSession::SetUp();
  }
};

TEST_F(XvfbScaledSession, ClicksStrokesAndTheBandAtScale225) {
  StartHost({"--scale", "2.25"});
  auto [qx, qy] = Locate(0x51);
  auto [px, py] = Locate(0x50);
  EXPECT_GT(px, 480) << "P lies beyond the 480 pixels of the unscaled panel";
  EXPECT_EQ(qy, py);
  EXPECT_GT(qy, 1920 - 360) << "docked at the bottom, 160 x 2.25 pixels high";
  Clicks({0x48, 0x49});
  Stroke(0x48, 45, 0);
  Click(0x50);
  EXPECT_EQ(TypedText(4), "hi p");
  std::string panel = PanelWindow();
  ASSERT_FALSE(panel.empty());
  const std::string band =
      "_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, 0, 360, 0, 0, 0, 0, 0, 0, 0, 1079";
  EXPECT_TRUE(WaitFor([&] { return Strut(panel) == band; }, 3000)) << Strut(panel);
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

TEST_F(XvfbSession, TheTrayIconAppearsWhenATrayStartsAfterTheHost) {
  if (!OnPath("trayer"))
    GTEST_SKIP() << "trayer missing (scripts/setup installs it)";
  StartHost();
  EXPECT_TRUE(WaitFor(
      [&] { return ReadAll(hostOut_ + ".err").find("no system tray") != std::string::npos; },
      15000));
  std::string err = ReadAll(hostOut_ + ".err");
  EXPECT_NE(err.find("siphost --toggle, siphost --options and siphost --quit"), std::string::npos)
      << err;
  helpers_.push_back(Spawn({"trayer", "--edge", "top", "--widthtype", "request"},
                           std::string(TAVORN_BINARY_DIR) + "/e2e-trayer.out"));
  // The icon docked in the tray: one of siphost's windows is a child of a window of the
  // tray's X client (window ids carry their client's id above the low 21 bits).
  auto embedded = [] {
    std::string tray = Output("xdotool search --class trayer | head -1");
    if (tray.empty())
      return false;
    unsigned long trayClient = std::stoul(tray) >> 21;
    std::istringstream parents(
        Output("for w in $(xdotool search --class siphost); do xwininfo -tree -id $w | "
               "sed -n 's/.*Parent window id: \\(0x[0-9a-f]*\\).*/\\1/p'; done"));
    std::string parent;
    while (parents >> parent) {
      if (std::stoul(parent, nullptr, 16) >> 21 == trayClient)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(WaitFor(embedded, 20000));
  // The note came once.
  err = ReadAll(hostOut_ + ".err");
  EXPECT_EQ(err.find("no system tray"), err.rfind("no system tray"));
}

// The running host opens its options dialog and says so at once, however long the dialog
// stays open; the panel still takes taps meanwhile.
TEST_F(XvfbSession, OptionsOfARunningHostAnswerAtOnce) {
  StartHost();
  RunResult options = RunProgram("siphost", {"--options"});
  EXPECT_EQ(options.status, 0) << options.err;
  EXPECT_NE(options.err.find("already running; asked it to options"), std::string::npos)
      << options.err;
  EXPECT_TRUE(
      WaitFor([] { return !Output("xdotool search --name 'Tavorn options'").empty(); }, 10000));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the reply timeout
  RunResult again = RunProgram("siphost", {"--options"});
  EXPECT_EQ(again.status, 0) << again.err;
}

bool Viewable(const std::string& window) {
  return Output("xwininfo -id " + window + " | grep -c IsViewable").find('1') == 0;
}

// With a session bus the accessibility bus starts on demand, and a GTK application tells
// it where its focus is: its text entry shows the panel, its button hides it.
TEST_F(XvfbSession, AutoShowFollowsTheFocusOfAGtkApplication) {
  if (!OnPath("dbus-daemon") || access("/usr/libexec/at-spi-bus-launcher", X_OK) != 0 ||
      std::system("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\"); "
                  "from gi.repository import Gtk' 2>/dev/null") != 0) {
    GTEST_SKIP() << "dbus-daemon, at-spi2-core or python3-gi with GTK 3 missing";
  }
  std::string busFile = std::string(TAVORN_BINARY_DIR) + "/e2e-dbus-" + display_.substr(1);
  helpers_.push_back(Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, busFile));
  std::string address;
  ASSERT_TRUE(WaitFor(
      [&] {
        address = ReadAll(busFile);
        return address.find('\n') != std::string::npos;
      },
      15000));
  setenv("DBUS_SESSION_BUS_ADDRESS", address.substr(0, address.find('\n')).c_str(), 1);
  StartHost();
  std::string appOut = std::string(TAVORN_BINARY_DIR) + "/e2e-gtk-" + display_.substr(1) + ".out";
  std::ofstream(appOut, std::ios::trunc).close();
  FILE* app = popen(
      ("/usr/bin/python3 " TAVORN_SOURCE_DIR "/tests/e2e/gtk_focus_app.py > " + appOut + " 2>&1")
          .c_str(),
      "w");
  ASSERT_NE(app, nullptr);
  auto focus = [app](const char* widget) {
    std::fprintf(app, "%s\n", widget);
    std::fflush(app);
  };
  EXPECT_TRUE(WaitFor([&] { return ReadAll(appOut).find("READY") != std::string::npos; }, 20000))
      << ReadAll(appOut);
  std::string panel = PanelWindow();
  ASSERT_FALSE(panel.empty());
  // The application starts with its button focused: the panel the host showed stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_TRUE(Viewable(panel));
  ASSERT_EQ(RunProgram("siphost", {"--toggle"}).status, 0);
  EXPECT_TRUE(WaitFor([&] { return !Viewable(panel); }, 10000));
  focus("entry");
  EXPECT_TRUE(WaitFor([&] { return Viewable(panel); }, 15000)) << "the entry took the focus";
  focus("entry2");  // from one field to the next: the panel stays
  std::this_thread::sleep_for(std::chrono::milliseconds(kAutoHideDelayMs * 2));
  EXPECT_TRUE(Viewable(panel)) << "the second entry took the focus";
  focus("button");
  EXPECT_TRUE(WaitFor([&] { return !Viewable(panel); }, 15000)) << "the button took the focus";
  focus("entry");
  EXPECT_TRUE(WaitFor([&] { return Viewable(panel); }, 15000)) << "the entry took it again";
  pclose(app);
  EXPECT_EQ(ReadAll(hostOut_ + ".err").find("accessibility"), std::string::npos)
      << ReadAll(hostOut_ + ".err");
}

TEST_F(XvfbSession, WithoutAnAccessibilityBusTheHostSaysSoOnceAndRuns) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  StartHost({"--auto-show"});
  Click(0x41);
  EXPECT_EQ(Keys(1), (std::vector<std::string>{"KEY a 0 \"a\""}));
  std::string err = ReadAll(hostOut_ + ".err");
  EXPECT_NE(err.find("siphost: no accessibility bus;"), std::string::npos) << err;
  EXPECT_EQ(err.find("accessibility"), err.rfind("accessibility bus"));
}

// A user with two layouts whose keyboard switched to the second one (Russian): Latin
// characters still arrive as themselves, and the layout's own ones through its keys.
TEST_F(XvfbSession, CharactersArriveAsSentWhileTheUsersSecondLayoutIsOn) {
  if (!OnPath("setxkbmap"))
    GTEST_SKIP() << "setxkbmap missing (scripts/setup installs x11-xkb-utils)";
  ASSERT_EQ(std::system("setxkbmap -layout us,ru"), 0);
  ASSERT_TRUE(LockKeyboardGroup(1));
  ASSERT_EQ(LockedKeyboardGroup(), 1);
  std::string error;
  std::unique_ptr<XTestSink> sink = XTestSink::Open(&error);
  ASSERT_NE(sink, nullptr) << error;
  sink->Text(u"ab\u0436C");
  EXPECT_EQ(WaitTyped("ab\u0436C"), "ab\u0436C");
  sink.reset();
  EXPECT_EQ(LockedKeyboardGroup(), 1);
}

// The user's own keyboard loads a second layout, switches to it and turns Caps Lock on and
// off while the panel is up: each tap types what the panel sends in whatever layout and Lock
// the display has at that moment.
TEST_F(XvfbSession, LayoutAndLockChangedByTheUsersKeyboardWhileTheHostRunsTypeAsSent) {
  if (!OnPath("setxkbmap"))
    GTEST_SKIP() << "setxkbmap missing (scripts/setup installs x11-xkb-utils)";
  StartHost();
  PacedClicks(std::initializer_list<int>{0x41, 0x10, 0x42});
  EXPECT_EQ(WaitTyped("aB"), "aB");
  ASSERT_EQ(std::system("setxkbmap -layout us,ru"), 0);
  ASSERT_TRUE(LockKeyboardGroup(1));
  PacedClicks(std::initializer_list<int>{0x41, 0x10, 0x42});
  EXPECT_EQ(WaitTyped("aBaB"), "aBaB");
  Xdotool("key Caps_Lock");
  PacedClicks(std::initializer_list<int>{0x43, 0x10, 0x44});
  EXPECT_EQ(WaitTyped("aBaBcD"), "aBaBcD");
  ASSERT_TRUE(LockKeyboardGroup(0));
  PacedClicks(std::initializer_list<int>{0x45, 0x10, 0x46});
  EXPECT_EQ(WaitTyped("aBaBcDeF"), "aBaBcDeF");
  Xdotool("key Caps_Lock");
  PacedClicks(std::initializer_list<int>{0x47, 0x10, 0x48});
  EXPECT_EQ(WaitTyped("aBaBcDeFgH"), "aBaBcDeFgH");
  // The user's keyboard types in its own layout and Lock again.
  Xdotool("key Caps_Lock");
  size_t before = Typed().size();
  Xdotool("key x");
  EXPECT_EQ(WaitTyped(Typed() + "X").substr(before), "X");
}

// A character the display's keymap lacks goes through a spare keycode, whose mapping is put
// back when the host quits; the client keeps the keyboard focus through that.
TEST_F(XvfbSession, TheClientKeepsTheFocusWhenTheHostQuitsAfterUsingASpareKeycode) {
  SetSettingText(u"LangPrimary", u"German");
  StartHost();
  Click(0xBD);  // sharp s
  EXPECT_EQ(WaitTyped("\u00DF"), "\u00DF");
  std::string focus = Output("xdotool getwindowfocus");
  ASSERT_EQ(RunProgram("siphost", {"--quit"}).status, 0);
  waitpid(host_, nullptr, 0);
  host_ = -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Output("xkbcomp -xkb $DISPLAY - 2>/dev/null | grep -c ssharp"), "0\n");
  EXPECT_EQ(Output("xdotool getwindowfocus"), focus);
  Xdotool("key x");
  EXPECT_EQ(WaitTyped("\u00DFx"), "\u00DFx");
}

// The generated Czech map (from the system's XKB layout): dead caron and the Czech letters
// of the digit row reach the client as the characters they compose.
TEST_F(XvfbSession, GeneratedCzechMapTypesComposedCharactersIntoTheClient) {
  SetSettingText(u"LangPrimary", u"Czech");
  StartHost();
  const int shift = 0x10;
  const int keys[] = {shift, 0xBB, shift, 0x59, 0x4C, 0x55, shift, 0xBB,  0x54, 0x4F,
                      0x55,  0x34, 0x4B,  0x37, 0x20, 0x4B, 0xBA,  shift, 0xBB, 0x4E};
  PacedClicks(keys);
  const std::string expected = "Žluťoučký kůň";
  EXPECT_EQ(TypedText(expected.size()), expected);
}

}  // namespace
