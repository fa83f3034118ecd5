#pragma once
// System strings (BSTR): length-prefixed, NUL-terminated UTF-16 text allocated by one side
// of an interface call and freed by the other. The engine allocates the string that
// IIMCallback::SendString carries; the host frees it with SysFreeString.
#include "platform/system/types.h"

using BSTR = WCHAR*;

// A new system string holding `length` units of `text` (zeros when text is null) and a NUL.
// nullptr when memory runs out.
BSTR SysAllocStringLen(const WCHAR* text, UINT length);
// A new system string copied from a NUL-terminated text; nullptr for a null text.
BSTR SysAllocString(const WCHAR* text);
// Frees a system string; nullptr is ignored.
void SysFreeString(BSTR string);
// The length in units (the embedded NULs included); 0 for nullptr.
UINT SysStringLen(BSTR string);

namespace platform {
// Strings allocated and not yet freed in this process; tests use it to check ownership.
long LiveSystemStringCount();
}  // namespace platform
