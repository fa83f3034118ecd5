#pragma once
// The clipboard's Unicode text, read the way the keyboard's assignments read it: open,
// take format CF_UNICODETEXT, close.
#include "platform/system/types.h"

constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for reading (owner may be nullptr). Fails while it is already open.
BOOL OpenClipboard(HWND owner);
// The clipboard's NUL-terminated text for CF_UNICODETEXT, valid until CloseClipboard;
// nullptr when the clipboard is not open, holds no text, or for any other format.
const WCHAR* GetClipboardData(UINT format);
BOOL CloseClipboard();

namespace platform {

// Makes the clipboard hold `text` for this process (nullptr: no text at all) instead of the
// desktop's clipboard, for tests and scripted sessions.
void SetClipboardOverride(const WCHAR* text);
// Back to the desktop's clipboard.
void ClearClipboardOverride();

}  // namespace platform
