#include "platform/system/reboot.h"

namespace {
platform::RebootHandler rebootHandler = nullptr;
}

BOOL KernelIoControl(DWORD ioControlCode, void*, DWORD, void*, DWORD, DWORD* bytesReturned) {
  if (bytesReturned != nullptr) {
    *bytesReturned = 0;
  }
  if (ioControlCode != IOCTL_HAL_REBOOT || rebootHandler == nullptr) {
    return FALSE;
  }
  return rebootHandler() ? TRUE : FALSE;
}

namespace platform {
void SetRebootHandler(RebootHandler handler) {
  rebootHandler = handler;
}
}  // namespace platform
