#pragma once
// The clipboard's Unicode text, read the way the keyboard's assignments read it: open,
// take format CF_UNICODETEXT, close. The clipboard is the desktop's, or the host's own
// (HostServices::OwnClipboard).
#include <string>

#include "platform/system/types.h"

constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for reading (owner may be nullptr). Fails while it is already open.
BOOL OpenClipboard(HWND owner);
// The clipboard's NUL-terminated text for CF_UNICODETEXT, valid until CloseClipboard;
// nullptr when the clipboard is not open, holds no text, or for any other format.
const WCHAR* GetClipboardData(UINT format);
BOOL CloseClipboard();

namespace platform {

// Puts `text` on the clipboard: the host's own when it keeps one (a scripted session's),
// else the desktop's.
void WriteClipboardText(const std::u16string& text);

}  // namespace platform
