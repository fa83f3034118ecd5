#pragma once
// The millisecond tick counter: unsigned 32-bit, wrapping after about 49.7 days. Callers take
// differences as unsigned 32-bit values so the wrap does no harm.
#include "platform/system/types.h"

DWORD GetTickCount();

namespace platform {

// Replaces the system counter, for tests and for a host's virtual clock; nullptr restores it.
using TickSource = DWORD (*)();
void SetTickSource(TickSource source);

}  // namespace platform
