#pragma once
// libtavorn.so loaded once per test program, with its exports looked up by name.
#include <string>

#include "contract/module_exports.h"

struct TavornModule {
  void* handle = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllRegisterServerFn registerServer = nullptr;
  DllUnregisterServerFn unregisterServer = nullptr;
};

// Loads the module on first use (the test fails when it cannot be loaded).
const TavornModule& Module();
// The module file's absolute path.
std::string ModulePath();

// A class factory for `clsid`, or nullptr.
IClassFactory* GetFactory(const CLSID& clsid);
// A new input method object, or nullptr.
IInputMethod* CreateInputMethod();

// Empties the registry store of this test program.
void ClearRegistry();
