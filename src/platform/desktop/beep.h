#pragma once
// System sounds. MessageBeep(0) is the default beep, MB_ICONINFORMATION (0x40) the
// information sound. A host may take the sounds itself (HostServices::Beep).
#include "platform/system/types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

BOOL MessageBeep(UINT type);
