#pragma once
// Dead-key composition: a dead key followed by a base character gives one composed
// character.
#include <cstdint>

// The composed character for the low 16 bits of deadKey and base; the dead key itself
// when base is a space and deadKey is a dead key; otherwise base.
char16_t DecodeChar(uint32_t deadKey, uint32_t base);
// True when ch is one of the dead keys (a space never is).
bool IsDeadKey(uint32_t ch);
