// The panel host driving the real module in this process: where Showing puts the panel,
// how GetInfo and SetImInfo size it, and what the host does with each callback call.
#include "host/panel_host.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "contract/module_exports.h"
#include "host/module_loader.h"
#include "host/theme_sound.h"
#include "platform/desktop/metrics.h"
#include "platform/registry/registry.h"
#include "platform/system/host_services.h"
#include "platform/system/sysstring.h"
#include "platform/system/text.h"
#include "platform/window/window.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_qt.h"
#include "session_fixture.h"

namespace {

struct RecordingSink final : DeliverySink {
  std::vector<std::string> events;
  void VirtualKey(BYTE vk, bool down) override {
    events.push_back("vk " + std::to_string(vk) + (down ? " down" : " up"));
  }
  void Character(UINT vk, UINT flags, char16_t ch) override {
    events.push_back("ch " + std::to_string(vk) + " " + std::to_string(flags) + " " +
                     std::to_string(ch));
  }
  void Text(const std::u16string& text) override {
    events.push_back("text " + std::string(text.begin(), text.end()));
  }
};

class PanelHostTest : public SessionTest {
 protected:
  static void SetUpTestSuite() {
    SessionTest::SetUpTestSuite();
    static int argc = 1;
    static char name[] = "panel_host_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
      new QApplication(argc, argv);
  }
  void SetUp() override {
    SessionTest::SetUp();
    platform::SetScreenMetricsForTest(480, 640, 26);
    platform::UseVirtualClock(true);
  }
  void TearDown() override { platform::ClearMetricsForTest(); }

  RECT PanelRect(PanelHost& host) {
    RECT r{};
    GetWindowRect(host.Panel(), &r);
    return r;
  }
};

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

TEST_F(PanelHostTest, ShowingDocksThePanelAtTheBottomAboveTheMenuBar) {
  struct Case {
    uint32_t fnVisible;
    const char* panel;
    const char* keyboard;
  };
  const Case cases[] = {{1, "0,434 480x180", "0,434 480x180"},
                        {0, "0,454 480x160", "0,454 480x160"}};
  for (const Case& c : cases) {
    SetSetting(u"FnVisible", c.fnVisible);
    RecordingSink sink;
    PanelHost host(&sink, nullptr);
    std::string error;
    ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
    host.Show();
    EXPECT_TRUE(host.Visible());
    EXPECT_EQ(Describe(PanelRect(host)), c.panel) << c.fnVisible;
    RECT keyboard{};
    GetWindowRect(host.KeyboardWindow(), &keyboard);
    EXPECT_EQ(Describe(keyboard), c.keyboard) << c.fnVisible;
    host.Hide();
    EXPECT_FALSE(host.Visible());
    host.Stop();
  }
}

// The keyboard covers the whole panel, so the panel never paints and has no image; the
// keyboard's image is its own size.
TEST_F(PanelHostTest, APanelCoveredByTheKeyboardNeedsNoPictureOfItsOwn) {
  RecordingSink sink;
  PanelHost host(&sink, nullptr);
  std::string error;
  ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
  host.Show();
  platform::DispatchPendingPaints();
  RECT keyboard{};
  GetClientRect(host.KeyboardWindow(), &keyboard);
  EXPECT_EQ(platform::WindowImage(host.KeyboardWindow()).size(),
            QSize(keyboard.right, keyboard.bottom));
  EXPECT_TRUE(platform::WindowImage(host.Panel()).isNull());
  RECT update;
  EXPECT_FALSE(GetUpdateRect(host.Panel(), &update, FALSE));  // validated all the same
  host.Stop();
}

TEST_F(PanelHostTest, SetImInfoResizesThePanelKeepingItsBottomEdge) {
  RecordingSink sink;
  PanelHost host(&sink, nullptr);
  std::string error;
  ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
  host.Show();
  IMINFO info{};
  info.cbSize = sizeof info;
  info.rcSipRect = RECT{0, -26, 480, 154};  // the function-key row shown
  EXPECT_EQ(host.SetImInfo(&info), S_OK);
  EXPECT_EQ(Describe(PanelRect(host)), "0,434 480x180");
  RECT keyboard{};
  GetWindowRect(host.KeyboardWindow(), &keyboard);
  EXPECT_EQ(Describe(keyboard), "0,434 480x180");  // ReceiveSipInfo followed
  info.rcSipRect = RECT{0, 0, 0, 0};               // an empty rectangle changes nothing
  host.SetImInfo(&info);
  EXPECT_EQ(Describe(PanelRect(host)), "0,434 480x180");
  EXPECT_EQ(host.SetImInfo(nullptr), E_POINTER);
  host.Stop();
}

TEST_F(PanelHostTest, CallbackCallsReachTheSinkAndTheStringIsFreed) {
  RecordingSink sink;
  PanelHost host(&sink, nullptr);
  long before = platform::LiveSystemStringCount();
  host.SendVirtualKey(0x10, 4);
  host.SendVirtualKey(0x10, 6);
  host.SendVirtualKey(0, 0);  // the key-sound request is no key
  UINT shift = 0x80, ch = 0x41;
  host.SendCharEvents(0x41, 0x80, 1, &shift, &ch);
  EXPECT_EQ(host.SendCharEvents(0x41, 0x80, 1, nullptr, nullptr), E_POINTER);
  host.SendString(SysAllocString(u"ab"), 2);
  host.SendString(SysAllocStringLen(u"xyz", 3), 9);  // a length past the string is cut
  EXPECT_EQ(platform::LiveSystemStringCount(), before);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"vk 16 down", "vk 16 up", "ch 65 128 65",
                                                   "text ab", "text xyz"}));
  void* object = &host;
  EXPECT_EQ(host.QueryInterface(IID_IUnknown, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(PanelHostTest, SwitchingToAnUnregisteredMethodKeepsTheCurrentOne) {
  RecordingSink sink;
  PanelHost host(&sink, nullptr);
  std::string error;
  ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
  host.Show();
  EXPECT_FALSE(host.SwitchTo(u"{00000000-1111-2222-3333-444444444444}", &error));
  EXPECT_NE(error.find("is not registered"), std::string::npos) << error;
  EXPECT_NE(host.Method(), nullptr);
  EXPECT_TRUE(host.Visible());
  EXPECT_NE(host.KeyboardWindow(), nullptr);
  EXPECT_FALSE(host.SwitchTo(u"not a class id", &error));
  host.Stop();
  EXPECT_EQ(host.Panel(), nullptr);
}

// The module path is UTF-16 in the registry and UTF-8 for dlopen: a folder named with a
// character beyond U+FFFF (a surrogate pair in UTF-16) must reach the file system as that
// one character.
TEST_F(PanelHostTest, AModuleInAFolderNamedBeyondTheBasicPlaneLoads) {
  const std::u16string keyName =
      u"CLSID\\" + std::u16string(kTavornClassIdText) + u"\\InProcServer32";
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  std::vector<WCHAR> built(4096, 0);
  DWORD type = REG_NONE;
  DWORD size = DWORD(built.size() * sizeof(WCHAR)) - 2;
  ASSERT_EQ(
      RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(built.data()), &size),
      ERROR_SUCCESS);
  const std::string folder = ::testing::TempDir() + "module-\xF0\x9F\x98\x80";  // U+1F600
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string link = folder + "/libtavorn.so";
  ASSERT_EQ(symlink(platform::Utf16ToUtf8(built.data()).c_str(), link.c_str()), 0);
  const std::u16string linkText = platform::Utf8ToUtf16(link.c_str());
  ASSERT_NE(linkText.find(u"\U0001F600"), std::u16string::npos);
  auto setPath = [&](const WCHAR* path) {
    return RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                          DWORD((std::char_traits<char16_t>::length(path) + 1) * 2));
  };
  ASSERT_EQ(setPath(linkText.c_str()), ERROR_SUCCESS);

  LoadedInputMethod loaded;
  std::string error;
  const bool ok = LoadInputMethod(kTavornClassIdText, &loaded, &error);
  setPath(built.data());
  RegCloseKey(key);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(loaded.path, link);
  UnloadInputMethod(&loaded);
  std::filesystem::remove_all(folder);
}

// The module loaded ahead on another thread is the one the host then loads (the same
// handle); where the lookup or the load fails, the preload does nothing and the host's own
// load reports exactly what it reports without one.
TEST_F(PanelHostTest, AModuleLoadedAheadIsTheOneTheHostLoadsAndFailuresStayTheHosts) {
  constexpr char16_t kOther[] = u"{00000000-1111-2222-3333-444444444444}";
  const std::u16string keyName = u"CLSID\\" + std::u16string(kOther) + u"\\InProcServer32";
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const WCHAR missing[] = u"/nonexistent/libmissing.so";
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing),
                           sizeof missing),
            ERROR_SUCCESS);
  RegCloseKey(key);
  struct Case {
    std::u16string classId;
    bool loads;
    const char* error;  // the start of the host's error when it does not load
  };
  const Case cases[] = {
      {kTavornClassIdText, true, ""},
      {u"{00000000-1111-2222-3333-555555555555}", false, "input method "},
      {kOther, false, "cannot load /nonexistent/libmissing.so: "},
      {u"not a class id", false, "not a class id: not a class id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.classId.c_str()));
    LoadedInputMethod alone;
    std::string aloneError;
    const bool aloneLoads = LoadInputMethod(c.classId, &alone, &aloneError);
    UnloadInputMethod(&alone);

    void* ahead = nullptr;
    std::thread([&] { ahead = PreloadInputMethod(c.classId); }).join();
    EXPECT_EQ(ahead != nullptr, c.loads);
    LoadedInputMethod loaded;
    std::string error;
    EXPECT_EQ(LoadInputMethod(c.classId, &loaded, &error), c.loads);
    EXPECT_EQ(aloneLoads, c.loads);
    EXPECT_EQ(error, aloneError);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    if (c.loads) {
      EXPECT_EQ(loaded.library, ahead);
    }
    UnloadInputMethod(&loaded);
    if (ahead != nullptr)
      dlclose(ahead);
  }
  RegDeleteKeyW(HKEY_CLASSES_ROOT, (u"CLSID\\" + std::u16string(kOther)).c_str());
}

std::vector<std::string> soundsAsked;

// The theme of Debian's sound-theme-freedesktop: no "button-pressed".
bool RecordSound(const char* name) {
  soundsAsked.push_back(name);
  return std::string(name) != "button-pressed";
}

// With KeySound on, a tap plays the theme's click once (on the release); with it off,
// nothing. Without a recorder and without a sound server the click is silently skipped.
struct ClickingHost final : platform::HostServices {
  void KeySound() override { PlayKeyClick(); }
};

TEST_F(PanelHostTest, KeySoundPlaysTheThemesClickThroughTheHost) {
  ClickingHost services;
  platform::HostServicesScope installed(services);
  SetThemeSoundRecorder(RecordSound);
  for (uint32_t keySound : {1u, 0u}) {
    SetSetting(u"KeySound", keySound);
    soundsAsked.clear();
    RecordingSink sink;
    PanelHost host(&sink, nullptr);
    std::string error;
    ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
    host.Show();
    RECT key{};
    ASSERT_TRUE(platform::LocateKey(0x41, &key));
    LPARAM at = MAKELPARAM((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    SendMessage(host.KeyboardWindow(), WM_LBUTTONDOWN, 1, at);
    SendMessage(host.KeyboardWindow(), WM_LBUTTONUP, 0, at);
    host.Stop();
    EXPECT_EQ(sink.events.size(), 2u);
    if (keySound == 1) {
      EXPECT_EQ(soundsAsked, (std::vector<std::string>{"button-pressed", "audio-volume-change"}));
    } else {
      EXPECT_TRUE(soundsAsked.empty());
    }
  }
  SetThemeSoundRecorder(nullptr);
  // The real sound libraries are tried in a child: with no sound card they load and give up,
  // and the child must come back normally. (In the sanitizer build, a leak check at the end
  // of a process that has loaded them misreads their thread-local blocks and aborts.)
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayKeyClick();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const char* theme = "/usr/share/sounds/freedesktop/stereo";
  if (std::filesystem::exists(theme)) {
    EXPECT_TRUE(std::filesystem::exists(std::string(theme) + "/audio-volume-change.oga"));
  }
}

}  // namespace
