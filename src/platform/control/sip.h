#pragma once
// The input panel requests an input method and the launcher make of the panel host.
//
// In the host's own process the requests go straight to the host (HostServices::ShowPanel,
// SelectInputMethod);
// in any other process they go to the running siphost of the same user over its socket
// (platform/control/sip_socket.h).
#include <string>

#include "platform/system/types.h"

struct GUID;  // contract/sip_interface.h

// Hides (0, SIPF_OFF) or shows (1, SIPF_ON) the input panel. TRUE when a host took the
// request. Showing leads to IInputMethod::Showing and, for a changed size, to new
// GetInfo and ReceiveSipInfo calls.
BOOL SipShowIM(DWORD flags);

// Makes the input method with class id `clsid` the current one: the registry value
// "DefaultIm" under HKEY_CURRENT_USER "\ControlPanel\Sip" gets the id in braces, and a
// running host switches to it; without a host, siphost is started. TRUE when the value was
// written and a host took the request or was started.
BOOL SipSetCurrentIM(const GUID* clsid);

namespace platform {

// Where the host keeps the current input method.
inline constexpr char16_t kSipSettingsKey[] = u"\\ControlPanel\\Sip";
inline constexpr char16_t kCurrentImValue[] = u"DefaultIm";

// The class id as text in braces, upper-case hex: "{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}".
std::u16string GuidText(const GUID& guid);
// Reads such a text (braces required, hex of either case); false for anything else.
bool ParseGuidText(const std::u16string& text, GUID* guid);

// The current input method's class id text from the registry, or "" when none is set
// or the value is no class id.
std::u16string CurrentInputMethodText();
bool WriteCurrentInputMethod(const GUID& clsid);

}  // namespace platform
