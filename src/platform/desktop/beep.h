#pragma once
// System sounds. MessageBeep(0) is the default beep, MB_ICONINFORMATION (0x40) the
// information sound.
#include "platform/system/types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

BOOL MessageBeep(UINT type);

namespace platform {

// While a recorder is set, beeps are handed to it instead of the sound system.
using BeepRecorder = void (*)(UINT type);
void SetBeepRecorder(BeepRecorder recorder);

}  // namespace platform
