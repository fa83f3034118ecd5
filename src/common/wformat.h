#pragma once
// printf-style formatting of wide (UTF-16) text, shared by WString::Format and the debug log.
// Conversions: %s (wide text), %S (narrow text in code page 1252), %c (wide character), %d, %u, %x,
// %X, with flags '-' and '0', a width and a precision (%-15.15s, %3d, %04X); %% is a percent sign.
#include <cstdarg>

// Writes at most capacity - 1 units and a terminating NUL into out (capacity >= 1).
// Returns the number of units written, without the NUL.
int FormatWideV(char16_t* out, int capacity, const char16_t* format, va_list args);
int FormatWide(char16_t* out, int capacity, const char16_t* format, ...);
