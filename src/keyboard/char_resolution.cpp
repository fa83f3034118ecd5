// Which character a key gives in the keyboard's current state.
#include "keyboard/keyboard.h"
#include "platform/system/text.h"
#include "settings/debug_log.h"
#include "settings/globals.h"

namespace {

uint16_t ToUpperIfLower(uint16_t ch) {
  return IsCharLowerW(char16_t(ch)) ? uint16_t(CharUpperUnit(char16_t(ch))) : ch;
}

}  // namespace

// Steps shared by typing and painting: the chosen pair after Shift inversion, with the
// flags to report and each missing character filled from the other.
void CKeyboard::ChoosePair(const KeyInfo& key, bool useAlt, uint16_t& normalChar,
                           uint16_t& shiftedChar, uint16_t& flags) const {
  if (useAlt) {
    normalChar = key.alt;
    shiftedChar = key.altShifted;
    flags = key.altFlags;
    // Custom characters apply only to language 0, with the setting on, and to codes 1 to 0xFF,
    // which index customAlt directly.
    if (languageIndex == 0 && Globals.LangCustomAlt != 0 && key.code >= 1 && key.code <= 0xFF) {
      const CustomAltEntry& custom = customAlt[key.code];
      // One custom character is enough to replace the whole pair and its flags. A missing half is
      // then filled below from the other custom character, not from the key's own.
      if (custom.alt != 0 || custom.altShifted != 0) {
        normalChar = custom.alt;
        shiftedChar = custom.altShifted;
        flags = custom.flags;
      }
    }
  } else {
    normalChar = key.normal;
    shiftedChar = key.shifted;
    flags = key.normalFlags;
  }
  // Letters are left out of the inversion: with it on, a 2/@ key gives @ unshifted, while a/A
  // stays as it is.
  if (invertShift && !(flags & CHAR_LETTER)) {
    uint16_t swapped = normalChar;
    normalChar = shiftedChar;
    shiftedChar = swapped;
  }
  if (bitmapPerLayout && layoutIndex != 0)
    flags &= uint16_t(~CHAR_SHOWN);
  // A key with only one character gives it with or without Shift; if both are 0, the result stays
  // 0.
  if (normalChar == 0)
    normalChar = shiftedChar;
  if (shiftedChar == 0)
    shiftedChar = normalChar;
}

char16_t CKeyboard::GetChar(const KeyInfo& key, uint16_t* flagsOut) {
  uint16_t normalChar;
  uint16_t shiftedChar;
  uint16_t flags;
  ChoosePair(key, IsAltGrLatched(), normalChar, shiftedChar, flags);
  if (flagsOut != nullptr)
    *flagsOut = flags;
  uint16_t result = normalChar;
  // In other layouts Shift, Caps and forced upper case have no effect here, and the first
  // character of the pair is used.
  if (layoutIndex == 0) {
    bool shift = IsShiftLatched() && !(key.state & KEY_NO_SHIFT);
    bool caps = IsCapsLatched();
    bool letter = (flags & CHAR_LETTER) != 0;
    // Shift and Caps cancel out on letters: a/A gives A with either one and a with both.
    if (letter && caps) {
      result = shift ? normalChar : shiftedChar;
    } else {
      result = shift ? shiftedChar : normalChar;
    }
    uint16_t before = result;
    int step = 0;
    if (!letter) {
      step = 1;
      // On other keys Caps does not pick the shifted character but raises a lower-case result: é
      // becomes É, 2 stays 2.
      if (caps) {
        step = 2;
        if (IsCharLowerW(char16_t(result))) {
          result = uint16_t(CharUpperUnit(char16_t(result)));
          step = 3;
        }
      }
    }
    DebugPrint(u"%-15.15s: %c %04X (%04X) %d", u"GetChar - UC", unsigned(before), unsigned(result),
               step, unsigned(result));
    if (forceUpper)
      result = ToUpperIfLower(result);
  }
  DebugPrint(u"%-15.15s: %04X", u"GetChar", unsigned(result));
  // Combined last, so the dead key meets the character in its final case. It stays pending here;
  // CharacterPath clears it on a press.
  if (pendingDeadKey != 0)
    result = DecodeChar(pendingDeadKey, result);
  DebugPrint(u"%-15.15s: %04X (%04X)", u"GetChar", unsigned(result), unsigned(pendingDeadKey));
  return char16_t(result);
}

char16_t CKeyboard::GetPlaneChar(int plane, const KeyInfo& key, uint16_t* flagsOut) {
  // AltGr moves the plane up by two, and planes 3 and 4 read the AltGr pair: plane 1 becomes 3,
  // plane 2 becomes 4. Plane 3 would become 5, which is refused with character and flags 0.
  int p = plane + (IsAltGrLatched() ? 2 : 0);
  if (p > 4 || p < 0) {
    if (flagsOut != nullptr)
      *flagsOut = 0;
    return 0;
  }
  uint16_t normalChar;
  uint16_t shiftedChar;
  uint16_t flags;
  ChoosePair(key, p >= 3, normalChar, shiftedChar, flags);
  if (flagsOut != nullptr)
    *flagsOut = flags;
  bool shift = IsShiftLatched() && !(key.state & KEY_NO_SHIFT);
  bool caps = IsCapsLatched();
  bool letter = (flags & CHAR_LETTER) != 0;
  uint16_t result;
  if (letter) {
    result = caps ? (shift ? normalChar : shiftedChar) : (shift ? shiftedChar : normalChar);
  } else {
    // Planes 1 and 3 follow the current Shift state; the others show the opposite one. Without
    // Shift, a 2/@ key gives 2 on plane 1 and @ on plane 2.
    bool currentState = p == 1 || p == 3;
    bool wantShifted = currentState ? shift : !shift;
    result = wantShifted ? shiftedChar : normalChar;
    if (caps)
      result = ToUpperIfLower(result);
  }
  // DispCaps is read here but not in GetChar, so it does not change what is typed.
  if (forceUpper || Globals.DispCaps != 0)
    result = ToUpperIfLower(result);
  if (pendingDeadKey != 0)
    result = DecodeChar(pendingDeadKey, result);
  return char16_t(result);
}
