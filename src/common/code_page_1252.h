#pragma once
// The device's 8-bit code page, Windows-1252: every byte has a character (the five bytes the
// code page leaves unassigned stand for themselves), most characters have no byte.

char16_t CharFrom1252(unsigned char byte);

// The byte for `ch`, or -1 when code page 1252 has none.
int CharTo1252(char16_t ch);
