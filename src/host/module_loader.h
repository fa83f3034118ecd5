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
// any failure (nothing stays loaded then).
bool LoadInputMethod(const std::u16string& classId, LoadedInputMethod* loaded, std::string* error);
// Releases the object. The module stays mapped for the rest of the process.
void UnloadInputMethod(LoadedInputMethod* loaded);

// Calls DllRegisterServer (or DllUnregisterServer) of the module file; the HRESULT, or
// E_FAIL with *error set when the module cannot be loaded or lacks the function.
HRESULT CallModuleRegistration(const std::string& modulePath, bool registering, std::string* error);

// The module installed with this siphost: <prefix>/lib/tavorn/libtavorn.so for a siphost in
// <prefix>/bin; "" when there is none (a build folder, or a program copied elsewhere).
std::string InstalledModulePath();

// A first start after installation: when `classId` has no registration yet (or one whose
// module file is gone) and siphost was installed with a module, registers that module (as an
// installer does) and gives a user who has not chosen a keyboard and skin yet the "Standard"
// keyboard with the "Default" skin. True when it registered; false when nothing was to be done, or
// with *error set.
bool RegisterInstalledModuleOnFirstStart(const std::u16string& classId, std::string* error);
