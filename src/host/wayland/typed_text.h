#pragma once
// The input method's UTF-16 text as code points and UTF-8, and which characters are plain
// text a text input can take as a committed string.
#include <string>
#include <vector>

// The code points of `text`; a high surrogate at its end waits in *pendingHigh for the low
// one of the next call, and an unpaired surrogate is dropped.
std::vector<char32_t> CodePoints(const std::u16string& text, char16_t* pendingHigh);
void AppendUtf8(char32_t ch, std::string* out);
// Neither a control character nor a surrogate.
bool Plain(char32_t ch);
