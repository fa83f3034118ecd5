/*
 * Carries out the key presses that do more than type a key: they send stored or computed text,
 * take assignments from the clipboard, switch the keyboard's resolution class or start a
 * screenshot. RunFnAction looks for a stored Fn text first and falls back to the built-in action;
 * text leaves through SendText. Assignments end up in Globals or in the keyboard object. A
 * screenshot comes in two halves: a timer started after the question, and TakeScreenshot, which
 * stops that timer and writes the picture.
 */
#include "input/fn_actions.h"

#include "input/build_version.h"
#include "input/date_time_text.h"
#include "input/engine_state.h"
#include "input/key_delivery.h"
#include "input/key_press.h"
#include "input/stylus.h"
#include "keyboard/keyboard.h"
#include "platform/control/sip.h"
#include "platform/desktop/beep.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/datetime.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/files.h"
#include "platform/system/reboot.h"
#include "platform/window/window.h"
#include "render/dib_surface.h"
#include "settings/globals.h"

namespace {

constexpr uint16_t KEY_D = 0x44;
constexpr uint16_t KEY_H = 0x48;
constexpr uint16_t KEY_R = 0x52;
constexpr uint16_t KEY_S = 0x53;
constexpr uint16_t KEY_T = 0x54;
constexpr uint16_t KEY_V = 0x56;

// Fn+A..Z are texts 0-25, Fn+F1..F12 texts 26-37; -1 for other codes.
int FnTextIndex(uint16_t code) {
  if (code >= 0x41 && code <= 0x5A) {
    return code - 0x41;
  }
  if (code >= VK_F1 && code <= VK_F12) {
    // VK_F1 is 0x70, and 0x70 - 0x56 = 26, the first index after the letters.
    return code - 0x56;
  }
  return -1;
}

enum class Assignment { kFromClipboard, kClear, kCancelled };

Assignment AskAssignment() {
  switch (
      MessageBox(nullptr, ASSIGN_TEXT_QUESTION, PRODUCT_NAME, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return Assignment::kFromClipboard;
    case IDNO:
      return Assignment::kClear;
    // Closing the box, or a MessageBox that fails and returns 0, counts as Cancel, so a text
    // changes only on an explicit answer.
    default:
      return Assignment::kCancelled;
  }
}

// The clipboard's text without line feeds (carriage returns stay); empty without text.
WString ClipboardTextForAssignment() {
  WString text;
  // The result need not be tested: without clipboard text, `text` stays empty as constructed.
  ReadClipboardText(text);
  text.Replace(u"\n", u"");
  return text;
}

// Yes without text on the clipboard stores an empty string, just as No does; RunFnAction then
// falls back to the key's built-in action. `index` must be a result of FnTextIndex other than -1.
void AssignFnText(int index) {
  Assignment answer = AskAssignment();
  if (answer == Assignment::kCancelled) {
    return;
  }
  Globals.FnText[index] =
      answer == Assignment::kFromClipboard ? ClipboardTextForAssignment() : WString(u"");
  WriteGlobals(0);
}

SYSTEMTIME Now() {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  return time;
}

void SwitchScreenClass(CKeyboard& keyboard) {
  if (Globals.HiResScreen == 0) {
    return;
  }
  // Only the keyboard's own value is toggled, and before Init runs. Globals.HiRes is left alone,
  // so the next IMInitKeyboard goes back to the configured class.
  keyboard.hiRes = keyboard.hiRes != 0 ? 0 : 1;
  keyboard.Release();
  keyboard.Init();
  // Showing the panel again makes CInputMethod::Showing place and size it from the keyboard's
  // present width and height.
  SipShowIM(SIPF_OFF);
  SipShowIM(SIPF_ON);
}

void AskForScreenshot() {
  if (MessageBox(nullptr, SCREENSHOT_QUESTION, PRODUCT_NAME, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    SetTimer(KeyboardWindow, TIMER_SCREENSHOT, SCREENSHOT_DELAY_MS);
  }
}

void SendVersion() {
  WString text;
  text.Format(u"%s %d.%d.%d.%d", PRODUCT_NAME, TAVORN_BUILD_MAJOR, TAVORN_BUILD_MINOR,
              TAVORN_BUILD_NUMBER, TAVORN_BUILD_REVISION);
  SendText(text);
}

void RunBuiltInAction(CKeyboard& keyboard, uint16_t code) {
  switch (code) {
    case KEY_D:
      SendText(DateText(Now(), Globals.DateFormat));
      break;
    case KEY_H:
      SendText(TimeText(Now(), Globals.TimeFormat));
      break;
    case KEY_T:
      SendText(DateTimeText(Now(), Globals.DateTimeFormat));
      break;
    case KEY_R:
      SwitchScreenClass(keyboard);
      break;
    case KEY_S:
      AskForScreenshot();
      break;
    case KEY_V:
      SendVersion();
      break;
    default:
      break;
  }
}

void StoreCustomAlt(CKeyboard& keyboard, uint16_t code) {
  CustomAltEntry& entry = keyboard.customAlt[code];
  if (keyboard.IsKeyLatched(VK_CONTROL)) {
    entry = CustomAltEntry{0, 0, 0};
    keyboard.SaveCustomAlt();
    return;
  }
  WString text;
  // Both tests are needed: ReadClipboardText also returns true for a clipboard text of length
  // zero.
  if (!ReadClipboardText(text) || text.IsEmpty()) {
    return;
  }
  // An entry holds one 16-bit unit per character: half of a character from outside that
  // range (an emoji, say) would type garbage, so such a clipboard assigns nothing.
  auto isSurrogate = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
  if (isSurrogate(text.CharAt(0)) || isSurrogate(text.CharAt(1))) {
    return;
  }
  entry.alt = text.CharAt(0);
  if (text.Length() >= 2) {
    entry.altShifted = text.CharAt(1);
  }
  // The third character is a switch and is never typed: "äÄN" stores ä and Ä with CHAR_SHOWN
  // alone, while "äÄx" adds CHAR_LETTER.
  char16_t marker = text.CharAt(2);
  entry.flags = marker == u'N' || marker == u'n' ? CHAR_SHOWN : CHAR_SHOWN | CHAR_LETTER;
  keyboard.SaveCustomAlt();
}

}  // namespace

void RunFnAction(KeyInfo& key) {
  CKeyboard* keyboard = TheKeyboard;
  if (keyboard == nullptr) {
    return;
  }
  // Copied before any action, because Fn+R runs Release and Init on the keyboard and `key` may not
  // describe the same key afterwards.
  uint16_t id = key.id;
  uint16_t code = key.code;
  bool ctrl = keyboard->IsKeyLatched(VK_CONTROL);
  bool typed = false;
  int index = FnTextIndex(code);
  if (index >= 0) {
    if (ctrl) {
      AssignFnText(index);
    } else if (!Globals.FnText[index].IsEmpty()) {
      SendText(Globals.FnText[index]);
      typed = true;
    }
  }
  // With Ctrl latched a key only assigns, so no built-in action follows. Without Ctrl, Fn+D (code
  // 0x44, index 3) types FnText[3] if that is set and the date otherwise.
  if (!typed && !ctrl) {
    RunBuiltInAction(*keyboard, code);
  }
  SetKeyUp(id);
  ReleaseLatchedKeys(id);
  if (Globals.KeySound != 0) {
    SendVirtualKey(0, 0);
  }
}

void AssignCustomAlt(KeyInfo& key) {
  CKeyboard* keyboard = TheKeyboard;
  if (keyboard == nullptr) {
    return;
  }
  uint16_t id = key.id;
  // Keeps the index into customAlt between 1 and 0xFF. A key with another code assigns nothing but
  // is still released below.
  if (key.code >= 1 && key.code <= 0xFF) {
    StoreCustomAlt(*keyboard, key.code);
  }
  SetKeyUp(id);
  // Comes after StoreCustomAlt, which still has to see whether Ctrl is latched.
  ReleaseLatchedKeys(id);
}

void AssignCustomText(uint16_t number) {
  CKeyboard* keyboard = TheKeyboard;
  if (keyboard == nullptr) {
    return;
  }
  Assignment answer = AskAssignment();
  if (answer == Assignment::kFromClipboard) {
    keyboard->SetCustomText(number, ClipboardTextForAssignment());
  } else if (answer == Assignment::kClear) {
    keyboard->SetCustomText(number, u"");
  }
}

void SoftReset() {
  KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
}

void TakeScreenshot() {
  // A timer set by SetTimer repeats until it is killed; without this line a screenshot would
  // follow every five seconds.
  KillTimer(KeyboardWindow, TIMER_SCREENSHOT);
  SYSTEMTIME time = Now();
  WString name;
  name.Format(u"%04d%02d%02d-%02d%02d%02d.bmp", time.wYear, time.wMonth, time.wDay, time.wHour,
              time.wMinute, time.wSecond);
  const WString path(platform::PathBelow(Globals.DocumentsDir, name).c_str());
  // A new account's documents folder may not exist yet. Without any documents folder (no
  // home, no "My Documents" value) there is no file to write.
  if (!path.IsEmpty() && platform::CreateFolders(Globals.DocumentsDir)) {
    DibSurface surface;
    surface.CaptureScreen();
    surface.SaveToFile(path);
  }
  MessageBeep(MB_ICONINFORMATION);
}

bool ReadClipboardText(WString& text) {
  if (!OpenClipboard(nullptr)) {
    return false;
  }
  // The data belongs to the clipboard, so it is read before CloseClipboard; after that the pointer
  // is only compared with null.
  const WCHAR* data = GetClipboardData(CF_UNICODETEXT);
  if (data != nullptr) {
    text = data;
  }
  CloseClipboard();
  return data != nullptr;
}
