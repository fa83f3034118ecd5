#pragma once
// Reading a font size the user typed.
#include <cstdint>
#include <string_view>

// The number at the start of `text`: optional blanks, an optional sign and the decimal
// digits that follow ("12pt" gives 12); 0 when no digit comes first ("pt12"). Numbers
// beyond the 32-bit range stop at its ends. The size settings keep the low 16 bits.
int32_t LeadingNumber(std::u16string_view text);
int16_t FontSizeFromText(std::u16string_view text);
