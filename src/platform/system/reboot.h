#pragma once
// The reboot request. On the handheld it went to the HAL; here it is handed to the panel
// host (siphost), which passes the Ctrl+Alt+Delete chord to the desktop session the way a
// hardware keyboard would (HostServices::Reboot). Without a host nothing happens and the call
// reports failure.
#include "platform/system/types.h"

constexpr DWORD IOCTL_HAL_REBOOT = 0x0101003C;

// Only IOCTL_HAL_REBOOT is known; any other code fails. The buffers are not used.
BOOL KernelIoControl(DWORD ioControlCode, void* inBuffer, DWORD inSize, void* outBuffer,
                     DWORD outSize, DWORD* bytesReturned);
