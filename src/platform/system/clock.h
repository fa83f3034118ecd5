#pragma once
// The millisecond tick counter: unsigned 32-bit, wrapping after about 49.7 days. Callers take
// differences as unsigned 32-bit values so the wrap does no harm. A host may count
// on a clock of its own (HostServices::TickCount).
#include "platform/system/types.h"

DWORD GetTickCount();
