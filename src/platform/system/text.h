#pragma once
// Text conversions and single-unit case rules.
#include <cstddef>
#include <string>

#include "platform/system/types.h"

// Code pages. The device's 8-bit code page (CP_ACP) is Windows-1252 here; CP_UTF8 is also
// understood.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// UTF-16 to 8-bit. `wideLength` -1 converts up to and including the NUL. With `outSize` 0
// the result is the number of bytes needed and nothing is written. Otherwise at most
// `outSize` bytes are written and the result is their number, or 0 when the output did not
// fit (the bytes that fit are written). Characters the code page lacks become
// `defaultChar`'s first byte ('?' when null) and set `*usedDefault`. `flags` is ignored.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideLength, char* out,
                        int outSize, const char* defaultChar, BOOL* usedDefault);
// 8-bit to UTF-16, by the same rules (`byteLength` -1 includes the NUL; `outSize` 0 asks
// for the size). Every byte of Windows-1252 has a character; the five bytes the code page
// leaves unassigned map to the control characters of the same number.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int byteLength, WCHAR* out,
                        int outSize);

// Unicode simple case rules for one UTF-16 unit; surrogate units are never changed, nor is
// a unit whose mapping lies outside the basic plane.
BOOL IsCharLowerW(WCHAR ch);
WCHAR CharUpperUnit(WCHAR ch);
WCHAR CharLowerUnit(WCHAR ch);

namespace platform {

// The unit's simple case folding (what case-insensitive comparisons compare), by the same
// rules.
char16_t FoldCaseUnit(char16_t unit);

// UTF-16 and UTF-8; an unpaired surrogate or a malformed byte sequence becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, size_t length);
std::string Utf16ToUtf8(const char16_t* text);  // up to the NUL; "" for null
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const char* text, size_t length);
std::u16string Utf8ToUtf16(const char* text);  // up to the NUL; empty for null

}  // namespace platform
