#pragma once
// The process-wide values the input engine works on. The input method object (Select,
// RegisterCallback, IMCreate, IMDestroy) sets them; the delivery, key press, stylus and Fn
// code only reads them. Everything runs on the panel host's user-interface thread.
#include "contract/sip_interface.h"
#include "platform/system/types.h"

class CKeyboard;

// The one keyboard of the process, from IMCreate to IMDestroy; nullptr otherwise.
extern CKeyboard* TheKeyboard;
// The keyboard window (a child of the input panel), or nullptr.
extern HWND KeyboardWindow;
// The host's callback that receives every key, character and string; nullptr while none
// is registered. No reference is held on it.
extern IIMCallback* ActiveCallback;
// The panel information GetInfo fills and UpdateImInfo hands to the host.
extern IMINFO SharedImInfo;
