#include "input/key_press.h"

#include "input/engine_state.h"
#include "input/fn_actions.h"
#include "input/key_delivery.h"
#include "input/key_latch.h"
#include "input/stylus.h"
#include "keyboard/keyboard.h"
#include "settings/debug_log.h"
#include "settings/globals.h"

namespace {

constexpr uint16_t VK_F24 = 0x87;

bool InRange(uint16_t value, uint16_t first, uint16_t last) {
  return value >= first && value <= last;
}

// Ordinary keys whose codes go to the host as virtual keys without a character.
bool SendsBareVirtualKey(uint16_t code) {
  return code == VK_ESCAPE || code == VK_DELETE || InRange(code, VK_F1, VK_F24);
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

// An ordinary key: AltGr with an arrow jumps to Home or End, Ctrl+Alt+Delete asks for the
// soft reset, Esc, Delete and the F-keys go as virtual keys, and so does any key while
// Ctrl or Alt is latched; every other key takes the character path.
void SendOrdinaryKey(CKeyboard& keyboard, const KeyInfo& key, bool down, UINT flags, DWORD event) {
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
  } else if (code == VK_DELETE && ctrl && (alt || keyboard.IsAltGrLatched())) {
    // One request per tap: the press asks the host; the release has nothing left to ask.
    if (down) {
      SoftReset();
    }
  } else if (SendsBareVirtualKey(code) || ctrl || alt) {
    SendVirtualKey(code & 0xFF, event);
  } else {
    CharacterPath(keyboard, key, down, flags, event);
  }
}

void SendCustomText(CKeyboard& keyboard, const KeyInfo& key) {
  uint16_t number = uint16_t(key.code - ID_TEXT_FIRST + 16 * keyboard.textPage);
  if (keyboard.IsKeyLatched(ID_FN) || keyboard.IsKeyLatched(VK_CONTROL)) {
    AssignCustomText(number);
  } else {
    SendText(keyboard.GetCustomText(number));
  }
}

// The events of one press or release, by the key's kind. Ctrl chords and custom texts act
// on the press; their release goes the ordinary way.
void SendKeyEvents(CKeyboard& keyboard, KeyInfo& key, bool down, UINT flags, DWORD event) {
  switch (key.kind) {
    case KeyKind::kModifier:
      // Shift also shows or hides the shift alternates; AltGr's code has no low byte and
      // sends nothing.
      if (key.code == VK_SHIFT) {
        keyboard.ToggleShiftVariants(down);
      }
      SendVirtualKey(key.code & 0xFF, event);
      return;
    case KeyKind::kFn:
      SendVirtualKey(key.code & 0xFF, event);  // virtual key 0x02
      return;
    case KeyKind::kLock:
      SendVirtualKeyTap(VK_CAPITAL);  // on the press and again on the release
      return;
    case KeyKind::kCtrlChord:
      if (down) {
        static constexpr uint16_t kChordLetters[] = {0x41, 0x43, 0x56, 0x58};
        SendCtrlChord(kChordLetters[key.code - ID_SELECT_ALL]);
        return;
      }
      break;
    case KeyKind::kCustomText:
      if (down) {
        SendCustomText(keyboard, key);
        return;
      }
      break;
    case KeyKind::kOrdinary:
    case KeyKind::kLayoutSwitch:
    case KeyKind::kLanguage:
    case KeyKind::kTextPage:
      break;
  }
  SendOrdinaryKey(keyboard, key, down, flags, event);
}

bool ShiftReleasedAround(CKeyboard& keyboard, const KeyInfo& key) {
  return keyboard.IsShiftLatched() && (key.state & KEY_NO_SHIFT) != 0;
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

DispatchResult SwitchLanguage(CKeyboard& keyboard, uint16_t id) {
  SetKeyUp(id);
  ReleaseLatchedKeys(id);
  keyboard.ChangeLanguage();
  DispatchResult result;
  result.repaintKeyboard = true;
  return result;
}

// A tap on a modifier, Caps or Fn toggles its latch.
DispatchResult ToggleLatch(const KeyInfo& key) {
  bool latch = NextLatch(LatchOf(key), LatchEvent::kTapOnItself, HoldOf(key)) == Latch::kLatched;
  SetKeyPress(key.id, latch, Globals.KeySound == 0);
  Stylus.modifierToggled = true;
  DispatchResult result;
  result.repaintKeyboard = true;
  return result;
}

// Every other key: Fn with AltGr assigns a custom Alt character, Fn alone in the default
// layout runs the Fn action; otherwise the key's kind decides. The modifier-toggled flag
// is handled by the caller.
void DispatchTappedKey(CKeyboard& keyboard, KeyInfo& key, DispatchResult& result) {
  uint16_t id = key.id;
  bool fn = keyboard.IsKeyLatched(ID_FN);
  if (fn && keyboard.IsAltGrLatched()) {
    AssignCustomAlt(key);
    return;
  }
  if (fn && !keyboard.IsKeyLatched(VK_MENU) && !keyboard.IsShiftLatched() &&
      keyboard.layoutIndex == LAYOUT_DEFAULT) {
    RunFnAction(key);
    return;
  }
  if (key.kind == KeyKind::kTextPage) {
    keyboard.textPage = uint16_t(key.code - VK_F1);
    SetKeyUp(id);
    ReleaseLatchedKeys(id);
    result.repaintKeyboard = true;
    return;
  }
  bool customText = key.kind == KeyKind::kCustomText;
  SetKeyPress(id, true, true);
  SetKeyPress(id, false, Globals.KeySound == 0);
  ReleaseLatchedKeys(id);
  // A custom text key brings the keyboard back to the default layout (without resizing).
  if (customText) {
    keyboard.SetLayout(LAYOUT_DEFAULT);
    result.repaintKeyboard = true;
  }
}

}  // namespace

bool IsLatchingKind(KeyKind kind) {
  return kind == KeyKind::kModifier || kind == KeyKind::kLock || kind == KeyKind::kFn;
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
  const Latch before = LatchOf(key);
  bool latched = before == Latch::kLatched;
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
  SetLatch(key, NextLatch(before, down ? LatchEvent::kPress : LatchEvent::kRelease, HoldOf(key)));
  // In the calculator layout every key, a held layout key too, goes to the calculator.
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
    const LatchHold hold = HoldOf(key);
    if (hold == LatchHold::kUntilTapped) {
      continue;  // Caps and sticky keys are left as they are, shown state included
    }
    const Latch latch = LatchOf(key);
    if (NextLatch(latch, LatchEvent::kOtherKeyTapped, hold) != latch) {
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
  switch (key.kind) {
    case KeyKind::kLayoutSwitch:
      return SwitchLayout(*keyboard, id);
    case KeyKind::kLanguage:
      return SwitchLanguage(*keyboard, id);
    case KeyKind::kModifier:
    case KeyKind::kLock:
    case KeyKind::kFn:
      return ToggleLatch(key);
    case KeyKind::kOrdinary:
    case KeyKind::kCtrlChord:
    case KeyKind::kCustomText:
    case KeyKind::kTextPage:
      DispatchTappedKey(*keyboard, key, result);
      break;
  }
  if (Stylus.modifierToggled) {
    Stylus.modifierToggled = false;
    result.repaintKeyboard = true;
  }
  return result;
}
