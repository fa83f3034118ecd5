/*
 * Sorts a key into its kind, first by id and only then by code, so a listed id wins whatever code
 * the map gives it; a key that passes no test is kOrdinary.
 */
#include "keyboard/key_kind.h"

#include "keyboard/keyboard.h"

KeyKind KeyKindOf(int layout, uint16_t id, uint16_t code) {
  switch (id) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case ID_ALTGR:
      return KeyKind::kModifier;
    case VK_CAPITAL:
      return KeyKind::kLock;
    case ID_FN:
      return KeyKind::kFn;
    case ID_NEXT_LAYOUT:
    case ID_LAYOUT_0:
    case ID_LAYOUT_1:
    case ID_LAYOUT_2:
    case ID_LAYOUT_3:
      return KeyKind::kLayoutSwitch;
    case ID_LANGUAGE:
      return KeyKind::kLanguage;
    default:
      break;
  }
  if (code >= ID_SELECT_ALL && code <= ID_CUT)
    return KeyKind::kCtrlChord;
  if (code >= ID_TEXT_FIRST && code <= ID_TEXT_LAST)
    return KeyKind::kCustomText;
  // On the other layouts F1 to F12 stay ordinary keys.
  if (layout == LAYOUT_TEXT && code >= VK_F1 && code <= VK_F12)
    return KeyKind::kTextPage;
  return KeyKind::kOrdinary;
}
