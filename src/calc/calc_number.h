#pragma once
// Number texts of the calculator display: the 15-significant-digit format without an
// exponent, the decimal parse of a typed entry and the digit grouping used for painting.
// All work in the caller's fixed buffers.

// Writes v as the display shows it (integers keep a trailing separator, at most 15 digit
// characters, trailing zeros of the fraction removed) into out. Returns false, with an empty
// or "0"-and-separator text, when v cannot be shown: not finite, or 1e15 and more in magnitude.
// capacity must be at least 18.
bool FormatNumber(double v, char16_t separator, char16_t* out, int capacity);

// The value of an optional '-', digits, a separator and a fraction; 0 for a text that holds
// no number. length is the number of units of text.
double ParseDecimal(const char16_t* text, int length, char16_t separator);

// Copies text into out with a space between the digit groups of its integer part (every
// three digits counted from the separator, none after a leading '-'). capacity must be at
// least 22 for any display text.
void GroupDigits(const char16_t* text, char16_t separator, char16_t* out, int capacity);
