// Stylus and timer messages in any order and at any coordinates, on a keyboard of every
// kind of key, with the clock moving by the amounts the input gives: never a crash, never
// an out-of-bounds access, and the host sees only what a key can send.
#include <cstddef>
#include <cstdint>

#include "input/engine_state.h"
#include "input/stylus.h"
#include "keyboard/keyboard.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/host_services.h"
#include "settings/globals.h"

namespace {

DWORD ticks = 0;

// A host that answers No, takes the reboot, counts its own ticks and has a text on its
// clipboard.
struct FuzzHost final : platform::HostServices {
  bool Reboot() override { return true; }
  std::optional<DWORD> TickCount() override { return ticks; }
  std::optional<int> AnswerMessageBox(const WCHAR*, const WCHAR*, UINT) override { return IDNO; }
  std::optional<std::u16string>* OwnClipboard() override { return &clipboard; }
  std::optional<std::u16string> clipboard;
};

class NullCallback final : public IIMCallback {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetImInfo(IMINFO*) override { return S_OK; }
  HRESULT SendVirtualKey(BYTE, DWORD) override { return S_OK; }
  HRESULT SendCharEvents(UINT, UINT, UINT chars, UINT*, UINT*) override {
    if (chars != 1) {
      __builtin_trap();
    }
    return S_OK;
  }
  HRESULT SendString(BSTR string, DWORD) override {
    SysFreeString(string);
    return S_OK;
  }
};

// Keys with the special codes the engine acts on, on layouts 0 to 3; the Fn texts and
// custom files go to a scratch folder, and every question is answered No.
const uint16_t kCodes[] = {0x41,           0x45,        0x31,        VK_SHIFT,      VK_CONTROL,
                           VK_MENU,        VK_CAPITAL,  ID_ALTGR,    ID_FN,         ID_LANGUAGE,
                           ID_NEXT_LAYOUT, ID_LAYOUT_0, ID_LAYOUT_3, ID_SELECT_ALL, ID_CUT,
                           VK_LEFT,        VK_UP,       VK_DELETE,   VK_ESCAPE,     VK_F1,
                           VK_SPACE,       VK_BACK,     VK_RETURN,   0xDE,          0x44,
                           0x48,           0x54,        0x56,        0x20};

CKeyboard* MakeKeyboard() {
  auto* keyboard = new CKeyboard(nullptr, nullptr);
  keyboard->installDir = u"/tmp/tavorn-fuzz-stylus";
  keyboard->definition.layoutCount = 4;
  keyboard->fnRowVisible = 1;
  keyboard->fnRowHeight = 20;
  for (int layout = 0; layout < KEYBOARD_LAYOUTS; ++layout) {
    keyboard->definition.layouts[layout].height = 200;
    keyboard->definition.layouts[layout].width = 300;
    int count = 0;
    int index = 0;
    for (uint16_t code : kCodes) {
      KeyInfo& key = keyboard->keys[layout][code];
      key.id = key.ref = key.mapId = key.code = code;
      key.rect = RECT{30 * (index % 10), 40 * (index / 10), 30 * (index % 10) + 30,
                      40 * (index / 10) + 40};
      key.normal = code == 0xDE ? u'^' : char16_t(code & 0x7F);
      key.shifted = key.normal;
      key.normalFlags = code == 0xDE ? CHAR_DEAD : CHAR_LETTER;
      key.alt = u'\u00E1';
      key.altFlags = CHAR_SHOWN;
      ++index;
    }
    for (int id = 1; id < KEYBOARD_SLOTS && count < KEYBOARD_HIT_LIST_SIZE - 1; ++id) {
      if (keyboard->keys[layout][id].code != 0) {
        keyboard->hitLists[layout][count++] = uint16_t(id);
      }
    }
  }
  return keyboard;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NullCallback host;
  ResetGlobals();
  Globals.GestSensitivity = 15;
  static FuzzHost services;
  static platform::HostServicesScope installed(services);
  services.clipboard = u"\u0105\u0104n";
  CKeyboard* keyboard = MakeKeyboard();
  TheKeyboard = keyboard;
  ActiveCallback = &host;
  Stylus = StylusState();
  for (size_t i = 0; i + 4 <= size; i += 4) {
    int32_t x = int8_t(data[i + 1]) * 3;
    int32_t y = int8_t(data[i + 2]) * 2;
    switch (data[i] % 6) {
      case 0:
        OnLButtonDown(x, y);
        break;
      case 1:
        OnMouseMove(x, y);
        break;
      case 2:
        OnLButtonUp(x, y);
        break;
      case 3:
        OnLButtonDblClk(x, y);
        break;
      case 4:
        OnTimer(TIMER_STROKE);
        break;
      default:
        ticks += DWORD(data[i + 3]) * 40;
        break;
    }
  }
  TheKeyboard = nullptr;
  ActiveCallback = nullptr;
  delete keyboard;
  return 0;
}
