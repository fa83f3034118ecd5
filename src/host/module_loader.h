#pragma once
// Finding an input method through its class registration and creating it.
#include <string>

#include "contract/sip_interface.h"

struct LoadedInputMethod {
  void* library = nullptr;  // dlopen handle
  IInputMethod* method = nullptr;
  std::u16string classId;
  std::string path;
};

// Looks HKEY_CLASSES_ROOT\CLSID\<classId>\InProcServer32 up, loads that file and creates
// the object through DllGetClassObject and the class factory. False with *error set on
// any failure (nothing stays loaded then). On a first start after installation (Tavorn's
// class id unregistered, or registered to a module file that is gone, and a module
// installed with siphost) it registers the installed module first, with the first
// keyboard and skin settings of a user who has none yet.
bool LoadInputMethod(const std::u16string& classId, LoadedInputMethod* loaded, std::string* error);
// The class id of the input method to select: the current one from the registry, else
// Tavorn's.
std::u16string CurrentInputMethodClassId();

// Opens the settings store and loads the module that LoadInputMethod(classId) would load,
// without creating anything: on a thread while the host starts, so that LoadInputMethod
// later finds both done. The module's handle, or nullptr when the lookup or the load fails
// (LoadInputMethod meets the same failure and reports it) or when a first start must register
// the installed module first (left to LoadInputMethod). Makes no Qt object.
void* PreloadInputMethod(const std::u16string& classId);

// Releases the object. The module stays mapped for the rest of the process.
void UnloadInputMethod(LoadedInputMethod* loaded);

// Calls DllRegisterServer (or DllUnregisterServer) of the module file; the HRESULT, or
// E_FAIL with *error set when the module cannot be loaded or lacks the function.
HRESULT CallModuleRegistration(const std::string& modulePath, bool registering, std::string* error);

// The module installed with this siphost: <prefix>/lib/tavorn/libtavorn.so for a siphost in
// <prefix>/bin; "" when there is none (a build folder, or a program copied elsewhere).
std::string InstalledModulePath();
