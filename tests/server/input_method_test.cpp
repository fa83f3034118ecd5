// CInputMethod as the panel host drives it: selection, sizes, icons, callbacks, the keyboard
// window and the log, on the offscreen platform with a 480 x 640 screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "module_fixture.h"
#include "platform/control/sip.h"
#include "platform/desktop/metrics.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/imagelist_qt.h"
#include "platform/registry/registry.h"
#include "platform/system/host_services.h"
#include "platform/system/module.h"
#include "platform/system/text.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_qt.h"

namespace {

// Registered in SetUp and unregistered in TearDown, so each test creates its panel from a fresh
// class.
constexpr char16_t kPanelClass[] = u"TestInputPanel";

// What the keyboard sent to the host.
class RecordingCallback final : public IIMCallback {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The reference count is a constant because tests keep this object as a local variable; nothing
  // may delete it through Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetImInfo(IMINFO*) override {
    ++imInfoCalls;
    return S_OK;
  }
  HRESULT SendVirtualKey(BYTE vk, DWORD flags) override {
    // The shift binds tighter than the or: the key code fills the low byte and the flags start at
    // bit 8. Key 0x41 with flags 2 is recorded as 0x241.
    keys.push_back(vk | flags << 8);
    return S_OK;
  }
  // Only the character array is kept, one entry per count; the key code, its state and the shift
  // array are ignored.
  HRESULT SendCharEvents(UINT, UINT, UINT count, UINT*, UINT* chars) override {
    for (UINT i = 0; i < count; ++i) {
      characters.push_back(char16_t(chars[i]));
    }
    return S_OK;
  }
  HRESULT SendString(BSTR text, DWORD) override {
    // The receiver frees the string here, so the sender must not use it after the call.
    SysFreeString(text);
    return S_OK;
  }

  int imInfoCalls = 0;
  std::vector<DWORD> keys;
  std::u16string characters;
};

// Writes a number where the module looks for its settings. Creating the object loads them, so a
// test calls this before Create or SelectPanel; a later change is picked up only through
// RefreshFlag. A failed ASSERT leaves this helper, not the calling test.
void SetSetting(const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
}

// False means that the key or the value is missing. The path has no leading backslash although
// SetSetting uses one; both spellings reach the same key.
bool ReadSetting(const char16_t* name, DWORD* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVORN", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  // In and out parameter: it tells the call how much room `value` has, one DWORD.
  DWORD size = 4;
  bool found = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

RECT WindowRect(HWND hwnd) {
  // The preset of -1 makes a call that fills nothing show up as a mismatch, not as a plausible
  // rectangle of zeros.
  RECT rect = {-1, -1, -1, -1};
  GetWindowRect(hwnd, &rect);
  return rect;
}

RECT ClientRect(HWND hwnd) {
  RECT rect = {-1, -1, -1, -1};
  GetClientRect(hwnd, &rect);
  return rect;
}

::testing::AssertionResult RectIs(const RECT& r, int left, int top, int right, int bottom) {
  if (r.left == left && r.top == top && r.right == right && r.bottom == bottom) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Reduces the log to plain characters so that tests can search it. A missing file gives an empty
// string, because the loop then has nothing to run over.
std::string LogText() {
  std::string path = platform::Utf16ToUtf8(platform::StateFolder().c_str()) + "/tavorn.txt";
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string text;  // the log is UTF-16LE; its messages are ASCII
  // Starts behind the two bytes of the byte order mark and takes the low byte of each pair: FF FE
  // 53 00 65 00 becomes "Se". The test on i + 1 drops an odd byte at the end.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text.push_back(bytes[i]);
  }
  return text;
}

// Gives each test an empty registry, no old log, a known screen and a visible panel 100 x 50 at
// (10, 20). The input method itself is not created here, because creating it loads the settings
// and a test may want to store some first.
class InputMethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Module().handle, nullptr);
    ClearRegistry();
    // LogText must see only what this test logs. The result is ignored, since usually there is no
    // file to remove.
    std::remove((platform::Utf16ToUtf8(platform::StateFolder().c_str()) + "/tavorn.txt").c_str());
    // The third number is the menu bar height, which decides both the icon size and where the
    // panel ends: 640 - 26 = 614.
    platform::SetScreenMetricsForTest(480, 640, 26);
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kPanelClass;
    RegisterClass(&wc);
    panel = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPanelClass, u"", WS_POPUP, 10, 20,
                           100, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    // The keyboard window is a child, and IsWindowVisible reports a child as visible only while
    // its parent is.
    ShowWindow(panel, SW_SHOWNOACTIVATE);
  }

  void TearDown() override {
    // Null when the test never created an object or has already released it and cleared the
    // pointer.
    if (inputMethod != nullptr) {
      // The result is not checked because some tests have deselected already or never selected.
      inputMethod->Deselect();
      // Zero proves that neither the test nor the module still holds a reference.
      EXPECT_EQ(inputMethod->Release(), 0u);
    }
    // The panel goes before its class, since a class cannot be unregistered while one of its
    // windows exists.
    DestroyWindow(panel);
    UnregisterClass(kPanelClass, nullptr);
    platform::ClearMetricsForTest();
    // Has to come after the Release above: the module may report that it can be unloaded only when
    // no object of it is left.
    EXPECT_EQ(Module().canUnloadNow(), S_OK);
  }

  void Create() {
    // Overwrites the pointer without releasing it, so a test that creates a second object must
    // release the first one itself.
    inputMethod = CreateInputMethod();
    ASSERT_NE(inputMethod, nullptr);
  }

  void SelectPanel() {
    Create();
    ASSERT_EQ(inputMethod->Select(panel), S_OK);
  }

  // The keyboard window: the one child of the panel.
  HWND KeyboardWindow() const { return panel->children.size() == 1 ? panel->children[0] : nullptr; }

  // Presses and releases at a point in the keyboard window's client area. SendMessage returns only
  // after the window has handled the message, so the callback's records can be checked straight
  // afterwards.
  void Tap(int x, int y) {
    HWND keyboard = KeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    SendMessage(keyboard, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // The key state is 0 because the button is no longer down when the release is reported.
    SendMessage(keyboard, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  HWND panel = nullptr;
  IInputMethod* inputMethod = nullptr;
};

TEST_F(InputMethodTest, AnswersForIUnknownAndIInputMethodOnly) {
  Create();
  void* object = nullptr;
  ASSERT_EQ(inputMethod->QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, inputMethod);
  // Creation holds one reference and the successful query added a second, so this release leaves
  // 1.
  EXPECT_EQ(inputMethod->Release(), 1u);
  // A marker that is neither null nor the input method, so that any write by the failing query
  // would be noticed.
  object = &object;
  EXPECT_EQ(inputMethod->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, &object);  // untouched
}

TEST_F(InputMethodTest, CreatingTheObjectLoadsTheSettings) {
  Create();
  DWORD value = 0;
  ASSERT_TRUE(ReadSetting(u"GestSensitivity", &value));
  EXPECT_EQ(value, 15u);
  ASSERT_TRUE(ReadSetting(u"HiRes", &value));
  EXPECT_EQ(value, 1u);  // a 480-pixel screen
}

// One row of expectations for a FnVisible value. All three figures must describe the same height:
// with the function row 614 - 434 = 180 and 154 - (-26) = 180, without it 160 each.
struct PanelFigures {
  DWORD fnVisible;
  RECT panel;        // where Showing puts the panel (x, y, right, bottom on the screen)
  RECT sipRect;      // what GetInfo reports
  int windowHeight;  // the keyboard window
};

class PanelFiguresTest : public InputMethodTest,
                         public ::testing::WithParamInterface<PanelFigures> {};

TEST_P(PanelFiguresTest, ShowingAndGetInfoAgreeOnTheVgaKeyboard) {
  const PanelFigures& f = GetParam();
  // Stored before SelectPanel, because the object reads the setting when it is created.
  SetSetting(u"FnVisible", f.fnVisible);
  SelectPanel();
  EXPECT_TRUE(RectIs(ClientRect(KeyboardWindow()), 0, 0, 480, f.windowHeight));
  EXPECT_TRUE(IsWindowVisible(KeyboardWindow()));

  ASSERT_EQ(inputMethod->Showing(), S_OK);
  // The panel spans the screen's width and ends at 614, the top of the menu bar; the fixture's 100
  // x 50 at (10, 20) is gone.
  EXPECT_TRUE(RectIs(WindowRect(panel), f.panel.left, f.panel.top, f.panel.right, f.panel.bottom));

  IMINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_EQ(inputMethod->GetInfo(&info), S_OK);
  EXPECT_EQ(info.cbSize, sizeof info);
  EXPECT_EQ(info.fdwFlags, 3u);
  EXPECT_EQ(info.iNarrow, 0);
  EXPECT_EQ(info.iWide, 0);
  EXPECT_TRUE(
      RectIs(info.rcSipRect, f.sipRect.left, f.sipRect.top, f.sipRect.right, f.sipRect.bottom));
}

INSTANTIATE_TEST_SUITE_P(
    FunctionRow, PanelFiguresTest,
    ::testing::Values(PanelFigures{1, {0, 434, 480, 614}, {0, -26, 480, 154}, 180},
                      PanelFigures{0, {0, 454, 480, 614}, {0, -6, 480, 154}, 160}));

// Input and result for one menu bar height: the width and height of the wide and of the narrow
// icon.
struct IconFigures {
  int menuBarHeight;
  int wideCx, wideCy, narrowCx, narrowCy;
};

class IconTest : public InputMethodTest, public ::testing::WithParamInterface<IconFigures> {};

TEST_P(IconTest, MenuBarHeightChoosesTheIconSize) {
  const IconFigures& f = GetParam();
  // Replaces the fixture's metrics before the object exists, so that everything it derives from
  // them uses this height.
  platform::SetScreenMetricsForTest(480, 640, f.menuBarHeight);
  SelectPanel();
  IMINFO info = {};
  ASSERT_EQ(inputMethod->GetInfo(&info), S_OK);
  auto wide = static_cast<HIMAGELIST>(info.hImageWide);
  auto narrow = static_cast<HIMAGELIST>(info.hImageNarrow);
  int cx = 0;
  int cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(wide, &cx, &cy));
  EXPECT_EQ(cx, f.wideCx);
  EXPECT_EQ(cy, f.wideCy);
  ASSERT_TRUE(ImageList_GetIconSize(narrow, &cx, &cy));
  EXPECT_EQ(cx, f.narrowCx);
  EXPECT_EQ(cy, f.narrowCy);
  EXPECT_EQ(ImageList_GetImageCount(wide), 1);
  EXPECT_EQ(ImageList_GetImageCount(narrow), 1);
  // White is the transparent colour; the keyboard body in the middle is opaque.
  QImage icon = platform::ImageListImage(wide, 0);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  // Half the size lands inside the drawing for both variants: (16, 8) in the 32 x 16 icon and (32,
  // 16) in the 64 x 32 one.
  EXPECT_EQ(qAlpha(icon.pixel(f.wideCx / 2, f.wideCy / 2)), 255);
}

// The limit lies between 32 and 33: a bar of 32 still gets the small icons, one pixel more doubles
// both sizes.
INSTANTIATE_TEST_SUITE_P(MenuBar, IconTest,
                         ::testing::Values(IconFigures{26, 32, 16, 16, 16},
                                           IconFigures{32, 32, 16, 16, 16},
                                           IconFigures{33, 64, 32, 32, 32}));

TEST_F(InputMethodTest, SecondSelectFailsUntilDeselect) {
  SelectPanel();
  // Even the same panel is refused. The refusal leaves the first selection intact, which the
  // successful Deselect below relies on.
  EXPECT_EQ(inputMethod->Select(panel), E_FAIL);
  EXPECT_EQ(inputMethod->Deselect(), S_OK);
  // KeyboardWindow gives nullptr when the panel does not have exactly one child, so this shows
  // that the child is gone.
  EXPECT_EQ(KeyboardWindow(), nullptr);
  EXPECT_EQ(inputMethod->Select(panel), S_OK);
  EXPECT_NE(KeyboardWindow(), nullptr);
}

TEST_F(InputMethodTest, GetInfoWithoutWindowLeavesTheRectangle) {
  Create();
  EXPECT_EQ(inputMethod->GetInfo(nullptr), E_POINTER);
  IMINFO info = {};
  // Four different marker values, so that a write to any edge is noticed.
  info.rcSipRect = RECT{1, 2, 3, 4};
  ASSERT_EQ(inputMethod->GetInfo(&info), S_OK);
  EXPECT_TRUE(RectIs(info.rcSipRect, 1, 2, 3, 4));
  EXPECT_EQ(info.fdwFlags, 3u);
}

TEST_F(InputMethodTest, ImDataIsNeitherWrittenNorKept) {
  Create();
  EXPECT_EQ(inputMethod->GetImData(4, nullptr), E_POINTER);
  // An arbitrary marker: the call reports success and still leaves the buffer alone.
  DWORD data = 0x12345678;
  EXPECT_EQ(inputMethod->GetImData(4, &data), S_OK);
  EXPECT_EQ(data, 0x12345678u);
  EXPECT_EQ(inputMethod->SetImData(4, &data), S_OK);
  EXPECT_EQ(inputMethod->Hiding(), S_OK);
}

TEST_F(InputMethodTest, CallbackRegisteredBeforeSelectBecomesActive) {
  SetSetting(u"FnVisible", 1);
  RecordingCallback callback;
  Create();
  ASSERT_EQ(inputMethod->RegisterCallback(&callback), S_OK);
  ASSERT_EQ(inputMethod->Select(panel), S_OK);
  // The point depends on the stored FnVisible: the function row makes the keyboard 180 instead of
  // 160 high, so the same point need not hit the same key without it.
  Tap(67, 100);                           // the A key
  EXPECT_EQ(callback.characters, u"aa");  // press and release carry the character
}

TEST_F(InputMethodTest, DeselectedCallbackIsNotUsedByTheNextSelect) {
  SetSetting(u"FnVisible", 1);
  RecordingCallback callback;
  SelectPanel();
  ASSERT_EQ(inputMethod->RegisterCallback(&callback), S_OK);
  Tap(67, 100);
  // Proves that the callback was in use, so that the empty record after the second Select means it
  // was dropped and not that the tap missed.
  EXPECT_FALSE(callback.characters.empty());
  callback.characters.clear();
  ASSERT_EQ(inputMethod->Deselect(), S_OK);
  ASSERT_EQ(inputMethod->Select(panel), S_OK);
  Tap(67, 100);
  EXPECT_TRUE(callback.characters.empty());
}

TEST_F(InputMethodTest, ReceiveSipInfoResizesTheKeyboardWindow) {
  SelectPanel();
  SIPINFO info = {};
  info.rcSipRect = RECT{0, 454, 300, 554};
  ASSERT_EQ(inputMethod->ReceiveSipInfo(&info), S_OK);
  // The client size comes from the differences: 300 - 0 wide and 554 - 454 = 100 high.
  EXPECT_TRUE(RectIs(ClientRect(KeyboardWindow()), 0, 0, 300, 100));
  EXPECT_EQ(inputMethod->ReceiveSipInfo(nullptr), S_OK);
  // A garbage rectangle gives a bounded window, not gigabytes of window picture.
  info.rcSipRect = RECT{-32768, 100, 32767, 0};
  ASSERT_EQ(inputMethod->ReceiveSipInfo(&info), S_OK);
  // The width 32767 + 32768 = 65535 is cut to 4096, and the negative height 0 - 100 is raised to
  // 0.
  EXPECT_TRUE(RectIs(ClientRect(KeyboardWindow()), 0, 0, 4096, 0));
}

TEST_F(InputMethodTest, ShowingReinitialisesOnlyWhenAnotherInstanceSignalled) {
  SelectPanel();  // function row hidden
  SetSetting(u"FnVisible", 1);
  ASSERT_EQ(inputMethod->Showing(), S_OK);
  // The new FnVisible is not used yet: the top is still 640 - 26 - 160 = 454, because no refresh
  // was requested.
  EXPECT_TRUE(RectIs(WindowRect(panel), 0, 454, 480, 614));
  // The sign that another instance leaves in the store; with it the next Showing loads the
  // settings again and the top moves up by 20 to 434.
  SetSetting(u"RefreshFlag", 1);
  ASSERT_EQ(inputMethod->Showing(), S_OK);
  EXPECT_TRUE(RectIs(WindowRect(panel), 0, 434, 480, 614));
  // Preset to the value that would be wrong, so that only a real read can yield the 0 expected
  // below.
  DWORD flag = 1;
  ASSERT_TRUE(ReadSetting(u"RefreshFlag", &flag));
  EXPECT_EQ(flag, 0u);
}

TEST_F(InputMethodTest, ShowingWithoutPanelOnlyReloads) {
  Create();
  EXPECT_EQ(inputMethod->Showing(), S_OK);
  // Still the place from SetUp: 10 + 100 = 110 and 20 + 50 = 70.
  EXPECT_TRUE(RectIs(WindowRect(panel), 10, 20, 110, 70));
}

TEST_F(InputMethodTest, ReleasingASelectedObjectTakesTheWindowAlong) {
  SelectPanel();
  HWND keyboard = KeyboardWindow();
  ASSERT_NE(keyboard, nullptr);
  // Released without Deselect on purpose: the last release must also destroy the keyboard window.
  EXPECT_EQ(inputMethod->Release(), 0u);
  // TearDown would otherwise call into the released object.
  inputMethod = nullptr;
  EXPECT_FALSE(IsWindow(keyboard));
  // The class is free again for the next object.
  SelectPanel();
}

TEST_F(InputMethodTest, PaintDrawsTheKeyboardAndLogsEveryStep) {
  // Has to be stored before the object is created, since the lines of the first Select are
  // expected in the log too.
  SetSetting(u"Debug", 1);
  RecordingCallback callback;
  SelectPanel();
  HWND keyboard = KeyboardWindow();
  ASSERT_NE(keyboard, nullptr);
  // Paints at once instead of waiting for a message loop, so that the paint line is logged before
  // the failing Select below.
  UpdateWindow(keyboard);
  EXPECT_EQ(inputMethod->Select(panel), E_FAIL);
  QImage picture = platform::WindowImage(keyboard);
  ASSERT_EQ(picture.size(), QSize(480, 160));
  std::set<QRgb> colours;  // keys, labels and background: far more than a blank fill
  // Every second pixel in both directions is enough to tell a drawn keyboard from a blank fill.
  for (int y = 0; y < picture.height(); y += 2) {
    for (int x = 0; x < picture.width(); x += 2) {
      colours.insert(picture.pixel(x, y));
    }
  }
  EXPECT_GT(colours.size(), 2u);
  // From here to Deselect the calls follow the order of the expected lines; moving one means
  // moving its line as well.
  inputMethod->RegisterCallback(&callback);
  inputMethod->Showing();
  inputMethod->Hiding();
  IMINFO info = {};
  inputMethod->GetInfo(&info);
  SIPINFO sip = {};
  sip.rcSipRect = RECT{0, 0, 480, 160};
  inputMethod->ReceiveSipInfo(&sip);
  inputMethod->Deselect();

  std::string log = LogText();
  // Fragments of the log in the order in which they must appear. Those without a line end are
  // followed by text that is not checked, and the spelling must match the log exactly.
  const char* lines[] = {"Select start ",
                         "IMInitKeyboard - begin\r\n",
                         "IMInitKeyboard - end\r\n",
                         "IMCreate\r\n",
                         "Select register class 9B04FF7C-9EB0-4579-889B-11B49E216687\r\n",
                         "CreataWindow - after ",
                         "Select ok\r\n",
                         "Paint          : 0,0  480,160\r\n",
                         "Select register class - fail\r\n",
                         "RegisterCallback\r\n",
                         "Showing\r\n",
                         "Hiding\r\n",
                         "GetInfo\r\n",
                         "ReceiveSipInfo\r\n",
                         "IMDestroy\r\n",
                         "Deselect\r\n"};
  // Each search starts at the previous hit, which enforces the order while allowing other lines in
  // between. A fragment that is not found leaves the position alone, so the remaining ones are
  // still checked.
  size_t from = 0;
  for (const char* line : lines) {
    size_t at = log.find(line, from);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) {
      from = at;
    }
  }
}

// SipShowIM as the in-process host sees it.
struct RecordingPanel final : platform::HostServices {
  std::optional<bool> ShowPanel(bool show) override {
    requests.push_back(show);
    return true;
  }
  std::vector<bool> requests;
};

TEST_F(InputMethodTest, UserOptionsDlgRunsTheDialogThenHidesAndShowsThePanel) {
  // Static because QApplication keeps references to argc and argv, which must outlive it.
  static int argc = 1;
  static char name[] = "server_tests";
  static char* argv[] = {name, nullptr};
  // A process can have only one application object, so an existing one is reused.
  if (QApplication::instance() == nullptr) {
    new QApplication(argc, argv);
  }
  SelectPanel();
  RecordingPanel host;
  std::vector<bool>& panelRequests = host.requests;
  // Held by pointer so that the scope can be ended before the end of the test.
  auto installed = std::make_unique<platform::HostServicesScope>(host);
  // Cancels the dialog as soon as it is up, as a user would.
  bool dialogSeen = false;
  // Requests made up to the closing of the dialog are the baseline; only those after it are
  // judged.
  size_t requestsWhileOpen = 0;
  QTimer closer;
  // Runs inside the dialog's own event loop, while the test is blocked in UserOptionsDlg. A tick
  // that finds no modal window does nothing, and the next one tries again.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      dialogSeen = true;
      requestsWhileOpen = panelRequests.size();
      dialog->close();
    }
  });
  closer.start(10);
  // Returns only after the timer has closed the dialog.
  EXPECT_EQ(inputMethod->UserOptionsDlg(panel), S_OK);
  closer.stop();
  // Ends the recording before the checks, so that nothing TearDown does can reach `host`.
  installed.reset();
  EXPECT_TRUE(dialogSeen);
  // After the dialog: hidden, then shown again, so that Showing applies what it stored.
  ASSERT_EQ(panelRequests.size(), requestsWhileOpen + 2);
  EXPECT_FALSE(panelRequests[requestsWhileOpen]);
  EXPECT_TRUE(panelRequests[requestsWhileOpen + 1]);
}

}  // namespace
