#pragma once
// The actions that reach outside the keyboard: Fn texts and built-in Fn actions, custom
// Alt and custom text assignment from the clipboard, the delayed screenshot and the soft
// reset.
#include <cstdint>

#include "common/wstring.h"

struct KeyInfo;

// The product name that Fn+V types and the message boxes carry as their title.
inline constexpr char16_t PRODUCT_NAME[] = u"TAVORN";
inline constexpr char16_t ASSIGN_TEXT_QUESTION[] =
    u"Assign custom text from clipboard?\nYes\tto assign\nNo \tto clear";
inline constexpr char16_t SCREENSHOT_QUESTION[] = u"Screenshot in 5 seconds?";
constexpr unsigned SCREENSHOT_DELAY_MS = 5000;

// Fn latched, Alt and Shift not, layout 0: the key's Fn text or built-in action.
void RunFnAction(KeyInfo& key);
// Fn and AltGr latched: the key's custom Alt characters from the clipboard (with Ctrl:
// cleared).
void AssignCustomAlt(KeyInfo& key);
// A custom text key pressed with Fn or Ctrl: custom text `number` from the clipboard.
void AssignCustomText(uint16_t number);
// Ctrl+Alt+Delete: the reboot request.
void SoftReset();
// Timer 2: the screen into a BMP file in the documents folder, then the information sound.
void TakeScreenshot();
// The clipboard's Unicode text into `text`; whether there was any.
bool ReadClipboardText(WString& text);
