#pragma once
// Work a program starts ahead of time on threads of its own.

namespace platform {

// Lets the calling thread give way to every other thread of normal priority, the
// user-interface thread and the display server among them: on a busy processor the work it
// does ahead then waits for them instead of delaying them, and runs wherever a processor is
// free. For threads that only prepare what the user-interface thread uses later.
void GiveWayToForegroundWork();

}  // namespace platform
