#pragma once
// Self-registration of the input method class under
// HKEY_CLASSES_ROOT\CLSID\{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}.
#include "platform/system/types.h"

// Writes the class key with its display name and the InProcServer32, DefaultIcon and
// IsSIPInputMethod subkeys; `modulePath` is the module file's absolute path. S_OK, or
// E_FAIL when the class key cannot be created.
HRESULT RegisterInputMethodClass(const char16_t* modulePath);
// Deletes the class key with everything below it. S_OK, or E_FAIL when it cannot be
// deleted (for example because it does not exist).
HRESULT UnregisterInputMethodClass();
