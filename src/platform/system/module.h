#pragma once
// Modules (the shared objects and the program of a process) and the user's folders.
//
// An HMODULE is the load address of a module; `ModuleFromAddress` finds it from any code or
// data address inside the module (dladdr), and null stands for the main program.
#include <string>
#include <vector>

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

// The user's own files of the keyboard: $XDG_DATA_HOME (default ~/.local/share) followed by
// "/tavorn" ("" when neither is an absolute path). What the keyboard writes goes there, and
// LANGUAGE and LAYOUT trees there add to (and by name override) those of the install folder.
std::u16string UserDataFolder();
// The file `relative` below the user's data folder when it exists there, else below
// `installDir`, each found in any letter case as PathBelowAnyCase finds it; "" without an
// install folder (such a keyboard has no files at all).
std::u16string FindDataFile(const WCHAR* installDir, const WCHAR* relative);
// Where the keyboard writes the user's file `relative`: below the user's data folder, which
// is created (mode 0700) when missing. "" when the folder is unknown or cannot be made.
std::u16string UserDataFileForWriting(const WCHAR* relative);
// The folders a search for the user's and the installed files goes through, the user's
// first; only folders that are known (a missing install folder is left out).
std::vector<std::u16string> DataFolders(const WCHAR* installDir);

}  // namespace platform
