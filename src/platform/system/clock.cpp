#include "platform/system/clock.h"

#include <chrono>

namespace {
platform::TickSource tickSource = nullptr;
}

DWORD GetTickCount() {
  if (tickSource != nullptr) {
    return tickSource();
  }
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

namespace platform {
void SetTickSource(TickSource source) {
  tickSource = source;
}
}  // namespace platform
