/*
 * Returns a millisecond tick count, from the installed host when it supplies one, otherwise from
 * the steady clock cut to 32 bits.
 */
#include "platform/system/clock.h"

#include <chrono>

#include "platform/system/host_services.h"

DWORD GetTickCount() {
  if (platform::HostServices* host = platform::InstalledHostServices()) {
    if (std::optional<DWORD> now = host->TickCount())
      return *now;
  }
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}
