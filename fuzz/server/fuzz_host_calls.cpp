// IInputMethod calls, reference counting and keyboard window messages in any order and
// with any arguments, as a careless host might make them: never a crash, never an
// out-of-bounds access, and once every object is released the module can be unloaded.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "contract/module_exports.h"
#include "platform/control/sip.h"
#include "platform/desktop/metrics.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/host_services.h"
#include "platform/window/window.h"

namespace {

class NullCallback final : public IIMCallback {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetImInfo(IMINFO* info) override {
    if (info == nullptr) {
      __builtin_trap();
    }
    return S_OK;
  }
  HRESULT SendVirtualKey(BYTE, DWORD) override { return S_OK; }
  HRESULT SendCharEvents(UINT, UINT, UINT, UINT*, UINT*) override { return S_OK; }
  HRESULT SendString(BSTR text, DWORD) override {
    SysFreeString(text);
    return S_OK;
  }
};

// A host that answers No and takes the reboot and every panel request, with a text on its
// own clipboard.
struct FuzzHost final : platform::HostServices {
  std::optional<bool> ShowPanel(bool) override { return true; }
  bool Reboot() override { return true; }
  std::optional<int> AnswerMessageBox(const WCHAR*, const WCHAR*, UINT) override { return IDNO; }
  std::optional<std::u16string>* OwnClipboard() override { return &clipboard; }
  std::optional<std::u16string> clipboard = u"clip";
};

DllCanUnloadNowFn canUnloadNow = nullptr;
DllGetClassObjectFn getClassObject = nullptr;
HWND panel = nullptr;
NullCallback callback;

// Everything the keyboard writes (registry, log, screenshots, custom files) goes to a
// scratch home; every question is answered No and no request leaves the process.
void PrepareProcess() {
  char scratch[] = "/tmp/tavorn-fuzz-host-XXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    abort();
  }
  std::string home = scratch;
  mkdir((home + "/run").c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::SetScreenMetricsForTest(480, 640, 26);
  static FuzzHost services;
  static platform::HostServicesScope installed(services);
  platform::UseVirtualClock(true);

  void* module = dlopen(TAVORN_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    abort();
  }
  canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(module, "DllCanUnloadNow"));
  getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(module, "DllGetClassObject"));

  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"FuzzPanel";
  RegisterClass(&wc);
  panel = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"FuzzPanel", u"", WS_POPUP, 0, 0, 480,
                         180, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(panel, SW_SHOWNOACTIVATE);
}

IInputMethod* NewInputMethod() {
  void* object = nullptr;
  if (getClassObject(CLSID_TavornInputMethod, IID_IClassFactory, &object) != S_OK) {
    abort();
  }
  auto* factory = static_cast<IClassFactory*>(object);
  object = nullptr;
  factory->CreateInstance(nullptr, IID_IInputMethod, &object);
  factory->Release();
  return static_cast<IInputMethod*>(object);
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int16_t Short() { return int16_t(Byte() | Byte() << 8); }
};

// The stylus and paint messages the window procedure handles, and one it passes on.
constexpr UINT kMessages[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                              WM_PAINT,       WM_TIMER,     WM_SIZE};

void SendWindowMessage(Reader& in) {
  HWND keyboard = GetWindow(panel, GW_CHILD);
  UINT message = kMessages[in.Byte() % (sizeof kMessages / sizeof kMessages[0])];
  int x = in.Short();
  int y = in.Short();
  if (keyboard == nullptr) {
    return;
  }
  if (message == WM_TIMER) {
    SendMessage(keyboard, WM_TIMER, 1, 0);  // the stroke timer; the screenshot one writes files
  } else if (message == WM_PAINT) {
    InvalidateRect(keyboard, nullptr, FALSE);
    UpdateWindow(keyboard);
  } else {
    SendMessage(keyboard, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
}

void RunCall(IInputMethod* im, ULONG& extraRefs, Reader& in) {
  IMINFO info = {};
  SIPINFO sip = {};
  DWORD data = 0;
  switch (in.Byte() % 16) {
    case 0:
      im->Select(panel);
      break;
    case 1:
      im->Select(nullptr);
      break;
    case 2:
      im->Deselect();
      break;
    case 3:
      im->Showing();
      break;
    case 4:
      im->Hiding();
      break;
    case 5:
      im->GetInfo(&info);
      break;
    case 6:
      im->GetInfo(nullptr);
      break;
    case 7:
      sip.rcSipRect = RECT{in.Short(), in.Short(), in.Short(), in.Short()};
      im->ReceiveSipInfo(&sip);
      break;
    case 8:
      im->ReceiveSipInfo(nullptr);
      break;
    case 9:
      im->RegisterCallback(&callback);
      break;
    case 10:
      im->RegisterCallback(nullptr);
      break;
    case 11:
      im->GetImData(in.Byte(), in.Byte() & 1 ? &data : nullptr);
      break;
    case 12:
      im->SetImData(in.Byte(), &data);
      break;
    case 13:
      im->AddRef();
      ++extraRefs;
      break;
    case 14:
      if (extraRefs > 0) {
        im->Release();
        --extraRefs;
      }
      break;
    default:
      SendWindowMessage(in);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // Two objects, as two hosts in one process could make them.
  IInputMethod* objects[2] = {NewInputMethod(), NewInputMethod()};
  ULONG extraRefs[2] = {0, 0};
  while (in.More()) {
    int which = in.Byte() & 1;
    if (objects[which] != nullptr) {
      RunCall(objects[which], extraRefs[which], in);
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (objects[i] == nullptr) {
      continue;
    }
    objects[i]->Deselect();
    while (extraRefs[i]-- > 0) {
      objects[i]->Release();
    }
    objects[i]->Release();
  }
  if (canUnloadNow() != S_OK || GetWindow(panel, GW_CHILD) != nullptr) {
    __builtin_trap();  // an object or a window outlived its last release
  }
  return 0;
}
