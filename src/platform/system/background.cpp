#include "platform/system/background.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

// Low enough that a woken foreground thread takes the processor at once, high enough that
// the work still gets a fair share of a processor that others keep busy.
constexpr int kBackgroundNice = 10;

}  // namespace

void GiveWayToForegroundWork() {
  // On Linux the nice value belongs to each thread: this sets the caller's alone. Raising it
  // needs no privilege; where it fails anyway the work just runs at the usual priority.
  setpriority(PRIO_PROCESS, id_t(gettid()), kBackgroundNice);
}

}  // namespace platform
