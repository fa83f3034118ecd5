#include "input/key_press.h"

#include "input/engine_state.h"
#include "input/fn_actions.h"
#include "input/key_delivery.h"
#include "input/stylus.h"
#include "keyboard/keyboard.h"
#include "settings/debug_log.h"
#include "settings/globals.h"

namespace {

constexpr uint16_t VK_F24 = 0x87;

bool InRange(uint16_t value, uint16_t first, uint16_t last) {
  return value >= first && value <= last;
}

// The keys sent as plain virtual keys (the AltGr code has no low byte and sends nothing;
// Fn goes as virtual key 0x02).
bool IsPlainVirtualKey(uint16_t code) {
  return code == VK_ESCAPE || code == VK_DELETE || InRange(code, VK_F1, VK_F24) ||
         code == VK_CONTROL || code == VK_MENU || code == ID_ALTGR || code == ID_FN;
}

void SendVirtualKeyTap(uint16_t vk) {
  SendVirtualKey(vk, KEYEVENT_DOWN);
  SendVirtualKey(vk, KEYEVENT_UP);
}

// Ctrl held around one tap of `vk`.
void SendCtrlChord(uint16_t vk) {
  SendVirtualKey(VK_CONTROL, KEYEVENT_DOWN);
  SendVirtualKeyTap(vk);
  SendVirtualKey(VK_CONTROL, KEYEVENT_UP);
}

void SendOneCharEvent(uint16_t code, UINT flags, char16_t ch) {
  UINT shiftState[1] = {flags};
  UINT character[1] = {ch};
  SendCharEvents(code & 0xFF, flags, 1, shiftState, character);
}

// In the calculator layout a released key goes to the calculator, not to the host.
void CalculatorRelease(CKeyboard& keyboard, const KeyInfo& key) {
  uint16_t charFlags = 0;
  char16_t ch = keyboard.GetChar(key, &charFlags);
  if ((charFlags & CHAR_VIRTUAL_KEY) != 0) {
    HandleCommand(keyboard.calculator, key.code);
  } else {
    HandleChar(keyboard.calculator, ch);
  }
  InvalidateKey(ID_CALC_DISPLAY);
  if (key.code == ID_CALC_DISPLAY || ch == ID_CALC_DISPLAY) {
    SendText(DisplayText(keyboard.calculator));
  }
}

void CharacterPath(CKeyboard& keyboard, const KeyInfo& key, bool down, UINT flags, DWORD event) {
  uint16_t charFlags = 0;
  char16_t ch = keyboard.GetChar(key, &charFlags);
  if ((charFlags & CHAR_VIRTUAL_KEY) != 0) {
    SendVirtualKey(ch & 0xFF, event);
    return;
  }
  if (!down) {
    SendOneCharEvent(key.code, flags, ch);
    return;
  }
  if (IsDeadKey(ch) && (charFlags & CHAR_DEAD) != 0) {
    keyboard.pendingDeadKey = keyboard.pendingDeadKey == ch ? 0 : ch;
    InvalidateKeyboard();
    return;
  }
  if (keyboard.pendingDeadKey != 0) {
    keyboard.pendingDeadKey = 0;
    InvalidateKeyboard();
  }
  if (ch == 0) {
    flags |= KEYSTATE_NO_CHARACTER;
  }
  SendOneCharEvent(key.code, flags, ch);
}

// The events of one press or release: the first matching row of the key press table.
void SendKeyEvents(CKeyboard& keyboard, KeyInfo& key, bool down, UINT flags, DWORD event) {
  uint16_t code = key.code;
  bool ctrl = keyboard.IsKeyLatched(VK_CONTROL);
  bool alt = keyboard.IsKeyLatched(VK_MENU);
  if (down && InRange(code, VK_LEFT, VK_DOWN) && keyboard.IsAltGrLatched()) {
    uint16_t target = code == VK_LEFT || code == VK_UP ? VK_HOME : VK_END;
    if (code == VK_UP || code == VK_DOWN) {
      SendCtrlChord(target);
    } else {
      SendOneCharEvent(target, flags | KEYSTATE_NO_CHARACTER, 0);
    }
  } else if (down && InRange(code, ID_SELECT_ALL, ID_CUT)) {
    static constexpr uint16_t kChordLetters[] = {0x41, 0x43, 0x56, 0x58};
    SendCtrlChord(kChordLetters[code - ID_SELECT_ALL]);
  } else if (code == VK_DELETE && ctrl && (alt || keyboard.IsAltGrLatched())) {
    // One request per tap: the press asks the host; the release has nothing left to ask.
    if (down) {
      SoftReset();
    }
  } else if (code == VK_CAPITAL) {
    SendVirtualKeyTap(VK_CAPITAL);
  } else if (down && IsCustomTextCode(code)) {
    uint16_t number = uint16_t(code - ID_TEXT_FIRST + 16 * keyboard.textPage);
    if (keyboard.IsKeyLatched(ID_FN) || ctrl) {
      AssignCustomText(number);
    } else {
      SendText(keyboard.GetCustomText(number));
    }
  } else if (IsPlainVirtualKey(code)) {
    SendVirtualKey(code & 0xFF, event);
  } else if (code == VK_SHIFT) {
    keyboard.ToggleShiftVariants(down);
    SendVirtualKey(VK_SHIFT, event);
  } else if (ctrl || alt) {
    SendVirtualKey(code & 0xFF, event);
  } else {
    CharacterPath(keyboard, key, down, flags, event);
  }
}

bool ShiftReleasedAround(CKeyboard& keyboard, const KeyInfo& key) {
  return keyboard.IsShiftLatched() && (key.state & KEY_NO_SHIFT) != 0;
}

bool IsLayoutKey(uint16_t id) {
  return id == ID_NEXT_LAYOUT || InRange(id, ID_LAYOUT_0, ID_LAYOUT_3);
}

DispatchResult SwitchLayout(CKeyboard& keyboard, uint16_t id) {
  SetKeyUp(id);
  ReleaseLatchedKeys(id);
  int16_t next =
      id == ID_NEXT_LAYOUT ? int16_t(keyboard.layoutIndex + 1) : int16_t(id - ID_LAYOUT_0);
  DispatchResult result;
  result.sizeChanged = keyboard.SetLayout(next);
  result.repaintKeyboard = !result.sizeChanged;
  return result;
}

// Ordinary keys and the Fn and text-page actions; the modifier-toggled flag is handled by
// the caller.
void DispatchOrdinaryKey(CKeyboard& keyboard, KeyInfo& key, DispatchResult& result) {
  uint16_t id = key.id;
  bool fn = keyboard.IsKeyLatched(ID_FN);
  if (fn && keyboard.IsAltGrLatched()) {
    AssignCustomAlt(key);
  } else if (fn && !keyboard.IsKeyLatched(VK_MENU) && !keyboard.IsShiftLatched() &&
             keyboard.layoutIndex == LAYOUT_DEFAULT) {
    RunFnAction(key);
  } else if (keyboard.layoutIndex == LAYOUT_TEXT && InRange(key.code, VK_F1, VK_F12)) {
    keyboard.textPage = uint16_t(key.code - VK_F1);
    SetKeyUp(id);
    ReleaseLatchedKeys(id);
    result.repaintKeyboard = true;
  } else {
    bool customText = IsCustomTextCode(key.code);
    SetKeyPress(id, true, true);
    SetKeyPress(id, false, Globals.KeySound == 0);
    ReleaseLatchedKeys(id);
    if (customText) {
      keyboard.SetLayout(LAYOUT_DEFAULT);
      result.repaintKeyboard = true;
    }
  }
}

}  // namespace

bool IsCustomTextCode(uint16_t code) {
  return InRange(code, ID_TEXT_FIRST, ID_TEXT_LAST);
}

bool IsModifierKey(uint16_t id) {
  return id == VK_SHIFT || id == VK_CONTROL || id == VK_MENU || id == VK_CAPITAL ||
         id == ID_ALTGR || id == ID_FN;
}

void SetKeyPress(uint16_t id, bool down, bool silent) {
  DebugPrint(u"%-15.15s: %04X %s", u"SetKeyPress", id, down ? u"down" : u"up");
  CKeyboard* keyboard = TheKeyboard;
  if (keyboard == nullptr) {
    return;
  }
  KeyInfo& key = keyboard->GetKey(id);
  if (key.code == 0) {
    return;
  }
  UINT flags;
  DWORD event;
  if (down) {
    SetKeyDown(id);
    flags = KEYSTATE_DOWN;
    event = KEYEVENT_DOWN;
  } else {
    SetKeyUp(id);
    flags = KEYSTATE_NO_CHARACTER | KEYSTATE_PREV_DOWN;
    event = KEYEVENT_UP;
  }
  bool latched = (key.state & KEY_LATCHED) != 0;
  if (!down && !latched) {
    return;
  }
  flags |= GetModifierFlags() & ~MODIFIER_ALTGR;
  if (ShiftReleasedAround(*keyboard, key)) {
    SendVirtualKey(VK_SHIFT, KEYEVENT_UP);
    flags &= ~MODIFIER_SHIFT;
  }
  // The bits are set, not summed: a release already carries "previously down".
  if (latched) {
    flags |= KEYSTATE_PREV_DOWN;
  }
  if (down) {
    key.state |= KEY_LATCHED;
  } else {
    key.state &= uint16_t(~KEY_LATCHED);
  }
  if (keyboard->layoutIndex == LAYOUT_CALC) {
    if (!down) {
      CalculatorRelease(*keyboard, key);
    }
  } else {
    SendKeyEvents(*keyboard, key, down, flags, event);
    if (!silent) {
      SendVirtualKey(0, 0);
    }
  }
  if (ShiftReleasedAround(*keyboard, key)) {
    SendVirtualKey(VK_SHIFT, KEYEVENT_DOWN);
  }
}

uint32_t GetModifierFlags() {
  CKeyboard* keyboard = TheKeyboard;
  if (keyboard == nullptr) {
    return 0;
  }
  uint32_t flags = 0;
  if (keyboard->IsKeyLatched(VK_CAPITAL)) {
    flags |= MODIFIER_CAPS;
  }
  if (keyboard->IsKeyLatched(VK_SHIFT)) {
    flags |= MODIFIER_SHIFT;
  }
  if (keyboard->IsKeyLatched(VK_CONTROL)) {
    flags |= MODIFIER_CTRL;
  }
  if (keyboard->IsKeyLatched(VK_MENU)) {
    flags |= MODIFIER_ALT;
  }
  if (keyboard->IsKeyLatched(ID_ALTGR)) {
    flags |= MODIFIER_ALTGR;
  }
  return flags;
}

void ReleaseLatchedKeys(uint16_t id) {
  CKeyboard* keyboard = TheKeyboard;
  if (keyboard == nullptr) {
    return;
  }
  const uint16_t* hitList = keyboard->hitLists[keyboard->layoutIndex];
  for (int i = 0; i < KEYBOARD_HIT_LIST_SIZE && hitList[i] != 0; ++i) {
    uint16_t other = hitList[i];
    if (other == id) {
      continue;
    }
    const KeyInfo& key = keyboard->GetKey(other);
    if (key.code == VK_CAPITAL || (key.normalFlags & CHAR_STICKY) != 0) {
      continue;
    }
    if ((key.state & KEY_LATCHED) != 0) {
      SetKeyPress(other, false, true);
    } else {
      SetKeyUp(other);
    }
  }
}

DispatchResult DispatchKeyRelease(uint16_t id) {
  DispatchResult result;
  CKeyboard* keyboard = TheKeyboard;
  if (keyboard == nullptr || id == 0) {
    return result;
  }
  KeyInfo& key = keyboard->GetKey(id);
  if (key.id == 0) {
    return result;
  }
  if (IsLayoutKey(id)) {
    return SwitchLayout(*keyboard, id);
  }
  if (id == ID_LANGUAGE) {
    SetKeyUp(id);
    ReleaseLatchedKeys(id);
    keyboard->ChangeLanguage();
    result.repaintKeyboard = true;
    return result;
  }
  if (IsModifierKey(id)) {
    SetKeyPress(id, (key.state & KEY_LATCHED) == 0, Globals.KeySound == 0);
    Stylus.modifierToggled = true;
    result.repaintKeyboard = true;
    return result;
  }
  DispatchOrdinaryKey(*keyboard, key, result);
  if (Stylus.modifierToggled) {
    Stylus.modifierToggled = false;
    result.repaintKeyboard = true;
  }
  return result;
}
