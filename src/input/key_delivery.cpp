/*
 * Passes keys, characters and strings to the host's active callback and keeps each key's pressed
 * look in step with the screen. Without a callback the sending functions return quietly, so
 * callers need no check of their own. SetKeyDown and SetKeyUp change one state bit and repaint
 * through InvalidateKey; all three find the key with ExistingKey, which turns away ids the current
 * layout lacks.
 */
#include "input/key_delivery.h"

#include "input/engine_state.h"
#include "input/input_method.h"
#include "keyboard/keyboard.h"
#include "platform/system/host_services.h"
#include "platform/system/sysstring.h"
#include "platform/system/text.h"
#include "platform/window/window.h"
#include "settings/debug_log.h"

namespace {

// The key of the current layout that `id` names, or nullptr.
KeyInfo* ExistingKey(uint16_t id) {
  if (TheKeyboard == nullptr || id == 0) {
    return nullptr;
  }
  KeyInfo& key = TheKeyboard->GetKey(id);
  // GetKey returns a reference, so a missing key can only show itself as a record with id 0.
  return key.id == 0 ? nullptr : &key;
}

UINT ToAnsiByte(UINT character) {
  WCHAR wide = WCHAR(character);
  char bytes[2] = {0, 0};
  WideCharToMultiByte(CP_ACP, 0, &wide, 1, bytes, 2, nullptr, nullptr);
  // The cast through unsigned char prevents sign extension: the euro sign is byte 0x80 in
  // Windows-1252 and must not become 0xFFFFFF80. A failed conversion gives 0.
  return UINT(static_cast<unsigned char>(bytes[0]));
}

void LogKeyState(const char16_t* tag, const KeyInfo& key) {
  DebugPrint(u"%-15.15s: %04X %04X  flag:%04X", tag, key.id, key.code, key.state);
}

}  // namespace

HRESULT SendVirtualKey(UINT vk, DWORD flags) {
  DebugPrint(u"%-15.15s: %04X %04X", u"SendVirtualKey", vk & 0xFF, flags);
  // A code such as 0x100 has low bits 0 and is dropped here, but makes no click, since that test
  // looks at the whole of vk.
  if (ActiveCallback == nullptr || (vk & 0xFF) == 0) {
    // The key-sound request: the host's click, never a key event.
    if (ActiveCallback != nullptr && vk == 0 && flags == 0) {
      if (platform::HostServices* host = platform::InstalledHostServices()) {
        host->KeySound();
      }
    }
    return 0;
  }
  return ActiveCallback->SendVirtualKey(BYTE(vk), flags);
}

// Both arrays need at least one element even without a callback, because the log line reads them
// first. In ansiMode the caller's characters[0] is overwritten.
HRESULT SendCharEvents(UINT vk, UINT keyFlags, UINT chars, UINT* shiftStates, UINT* characters) {
  DebugPrint(u"%-15.15s: %04X %04X : %04X %04X", u"SendCharEvents", vk, keyFlags, shiftStates[0],
             characters[0]);
  if (ActiveCallback == nullptr) {
    return 0;
  }
  if (TheKeyboard != nullptr && TheKeyboard->ansiMode != 0) {
    characters[0] = ToAnsiByte(characters[0]);
  }
  return ActiveCallback->SendCharEvents(vk, keyFlags, chars, shiftStates, characters);
}

// `text` is a copy, so removing line feeds leaves the caller's string, a stored Fn text for
// instance, as it was.
void SendText(WString text) {
  if (ActiveCallback == nullptr) {
    return;
  }
  text.Replace(u"\n", u"");
  // The host owns the string from the call on.
  BSTR string = SysAllocStringLen(text.Text(), UINT(text.Length()));
  if (string == nullptr) {
    return;
  }
  ActiveCallback->SendString(string, DWORD(text.Length()));
}

HRESULT UpdateImInfo(IMINFO* pimi) {
  if (ActiveCallback == nullptr) {
    return 0;
  }
  if (TheKeyboard != nullptr && TheKeyboard->inputMethod != nullptr && pimi != nullptr) {
    // GetInfo refills the record first, so the host receives the present icons and rectangle.
    TheKeyboard->inputMethod->GetInfo(pimi);
  }
  return ActiveCallback->SetImInfo(pimi);
}

void SetKeyDown(uint16_t id) {
  KeyInfo* key = ExistingKey(id);
  // A key already shown pressed is not repainted again.
  if (key == nullptr || (key->state & KEY_SHOWN_DOWN) != 0) {
    return;
  }
  LogKeyState(u"SetKeyDown", *key);
  key->state |= KEY_SHOWN_DOWN;
  InvalidateKey(id);
}

void SetKeyUp(uint16_t id) {
  KeyInfo* key = ExistingKey(id);
  if (key == nullptr || (key->state & KEY_SHOWN_DOWN) == 0) {
    return;
  }
  LogKeyState(u"SetKeyUp", *key);
  key->state &= uint16_t(~KEY_SHOWN_DOWN);
  InvalidateKey(id);
}

void InvalidateKey(uint16_t id) {
  KeyInfo* key = ExistingKey(id);
  if (key == nullptr) {
    return;
  }
  // Works on a copy, so the key's own rectangles stay unshifted. A rect of (0,30,20,50) with a
  // rect2 of (20,40,40,60) gives (0,30,40,60), and with a hidden 30-pixel row (0,0,40,30).
  RECT area = key->rect;
  if (!IsRectEmpty(key->rect2)) {
    UnionRect(area, key->rect, key->rect2);
  }
  // Without the function-key row the keyboard is drawn shifted up by its height.
  if (TheKeyboard->fnRowVisible == 0) {
    OffsetRect(area, 0, -TheKeyboard->fnRowHeight);
  }
  DebugPrint(u"%-15.15s: %04X (%3d,%3d,%3d,%3d)", u"InvalidateKey", id, area.left, area.top,
             area.right, area.bottom);
  InvalidateRect(KeyboardWindow, &area, FALSE);
}

void InvalidateKeyboard() {
  InvalidateRect(KeyboardWindow, nullptr, FALSE);
}
