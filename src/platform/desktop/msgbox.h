#pragma once
// Modal message boxes without an owner window, as the keyboard's questions use them.
#include "platform/system/types.h"

constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_BUTTON_MASK = 0x0000000F;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows `text` under `caption` with the buttons of `type` (MB_YESNO, MB_YESNOCANCEL, or OK)
// and returns the button chosen. Closing the box counts as Cancel, or No when there is no
// Cancel button. Without a running application nothing can be asked: the same answer. A
// host that answers boxes itself (HostServices::AnswerMessageBox) is asked instead.
int MessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
