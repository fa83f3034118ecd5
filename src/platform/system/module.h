#pragma once
// Modules (the shared objects and the program of a process) and the user's folders.
//
// An HMODULE is the load address of a module; `ModuleFromAddress` finds it from any code or
// data address inside the module (dladdr), and null stands for the main program.
#include <string>

#include "platform/system/types.h"

// The full path of the module's file; the result is its length in units without the NUL.
// A buffer too small gets the path cut to size - 1 units and a NUL, and the result is size.
// 0 when the module is unknown or the buffer is empty.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);

namespace platform {

// The module that holds `address`, or nullptr when no module does.
HMODULE ModuleFromAddress(const void* address);
// The full path of the module's file ("" when unknown).
std::u16string ModuleFilePath(HMODULE module);
// The folder holding the module's file, without a trailing '/' ("" when unknown).
std::u16string ModuleFolder(HMODULE module);

// Test seam: makes every module live in `folder` (its file keeps its own name) until
// cleared with nullptr.
void SetModuleFolderForTest(const char16_t* folder);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents ("" when HOME is not an absolute
// path). The folder need not exist.
std::u16string DocumentsFolder();
// $XDG_CONFIG_HOME (default ~/.config) and $XDG_STATE_HOME (default ~/.local/state),
// each followed by "/tavorn": where the registry and the debug log live.
std::u16string ConfigFolder();
std::u16string StateFolder();

}  // namespace platform
