#pragma once
// Key delivery to the host: the only place that calls the active IIMCallback, and the
// per-key visual state (shown pressed or released) with its repainting.
#include <cstdint>

#include "common/wstring.h"
#include "contract/sip_interface.h"
#include "platform/system/types.h"

// Key-event flags of SendVirtualKey.
constexpr DWORD KEYEVENT_DOWN = 4;  // key down, silent
constexpr DWORD KEYEVENT_UP = 6;    // key up, silent

// Key-state flags of SendCharEvents.
constexpr UINT KEYSTATE_DOWN = 0x80;
constexpr UINT KEYSTATE_PREV_DOWN = 0x40;
constexpr UINT KEYSTATE_NO_CHARACTER = 0x10000;
constexpr UINT KEYSTATE_CAPITAL = 0x08000000;
constexpr UINT KEYSTATE_SHIFT = 0x22000000;
constexpr UINT KEYSTATE_CONTROL = 0x44000000;
constexpr UINT KEYSTATE_ALT = 0x11000000;
constexpr UINT KEYSTATE_ALTGR = 0x100000;  // never sent

// One virtual-key event (only the low 8 bits of vk count); nothing is sent for a code
// whose low 8 bits are 0, which makes SendVirtualKey(0, 0) the key-sound request that is
// logged, never reaches the host as a key and plays the host's key click
// (HostServices::KeySound). Returns the host's result, or 0 when nothing was sent.
HRESULT SendVirtualKey(UINT vk, DWORD flags);
// A key event carrying characters; in ansiMode the first character goes as its
// Windows-1252 byte.
HRESULT SendCharEvents(UINT vk, UINT keyFlags, UINT chars, UINT* shiftStates, UINT* characters);
// The whole text as one system string, line feeds removed.
void SendText(WString text);
// Refreshes the record from the input method, then asks the host to apply it.
HRESULT UpdateImInfo(IMINFO* pimi);

// Show a key of the current layout pressed or released, repainting just that key.
void SetKeyDown(uint16_t id);
void SetKeyUp(uint16_t id);
// Marks the key's area of the keyboard window for repainting.
void InvalidateKey(uint16_t id);
// Marks the whole keyboard window for repainting.
void InvalidateKeyboard();
