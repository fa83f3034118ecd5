/*
 * Forwards the reboot code to the installed host; the byte count is zeroed first, so failing calls
 * report zero too.
 */
#include "platform/system/reboot.h"

#include "platform/system/host_services.h"

BOOL KernelIoControl(DWORD ioControlCode, void*, DWORD, void*, DWORD, DWORD* bytesReturned) {
  if (bytesReturned != nullptr) {
    *bytesReturned = 0;
  }
  platform::HostServices* host = platform::InstalledHostServices();
  if (ioControlCode != IOCTL_HAL_REBOOT || host == nullptr) {
    return FALSE;
  }
  return host->Reboot() ? TRUE : FALSE;
}
