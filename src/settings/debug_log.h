#pragma once
// The debug log: one UTF-16 line per call appended to the log file while the Debug
// setting is on; nothing at all while it is off.

void DebugPrint(const char16_t* format, ...);
