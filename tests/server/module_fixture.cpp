/*
 * Loads the module under test and creates its objects the way a COM host would, through the
 * exported functions only. The first call of Module opens the library and looks up the exports;
 * GetFactory asks for a class factory, and CreateInputMethod uses one to make an object.
 * ClearRegistry empties three registry roots so that tests do not see each other's keys.
 */
#include "module_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/registry/registry.h"

namespace {

template <typename Fn>
Fn Lookup(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

void DeleteAllBelow(HKEY root) {
  WCHAR name[REG_MAX_NAME_LENGTH + 1];
  for (;;) {
    // Set again on each pass, because the call replaces it with the length of the name found.
    DWORD length = REG_MAX_NAME_LENGTH + 1;
    // Index 0 every time: deleting a key moves the next one to the front.
    if (RegEnumKeyExW(root, 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      return;
    }
    // Stopping here prevents an endless loop over a key that cannot be deleted.
    if (RegDeleteKeyW(root, name) != ERROR_SUCCESS) {
      return;
    }
  }
}

}  // namespace

std::string ModulePath() {
  char resolved[PATH_MAX];
  return realpath(TAVORN_MODULE_PATH, resolved) != nullptr ? resolved : TAVORN_MODULE_PATH;
}

const TavornModule& Module() {
  // Initialised once; a failed load is kept too, with all pointers null.
  static TavornModule module = [] {
    TavornModule m;
    m.handle = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.handle == nullptr) {
      ADD_FAILURE() << dlerror();
      return m;
    }
    m.canUnloadNow = Lookup<DllCanUnloadNowFn>(m.handle, "DllCanUnloadNow");
    m.getClassObject = Lookup<DllGetClassObjectFn>(m.handle, "DllGetClassObject");
    m.registerServer = Lookup<DllRegisterServerFn>(m.handle, "DllRegisterServer");
    m.unregisterServer = Lookup<DllUnregisterServerFn>(m.handle, "DllUnregisterServer");
    return m;
  }();
  return module;
}

IClassFactory* GetFactory(const CLSID& clsid) {
  void* object = nullptr;
  if (Module().getClassObject == nullptr ||
      Module().getClassObject(clsid, IID_IClassFactory, &object) != S_OK) {
    return nullptr;
  }
  return static_cast<IClassFactory*>(object);
}

IInputMethod* CreateInputMethod() {
  IClassFactory* factory = GetFactory(CLSID_TavornInputMethod);
  if (factory == nullptr) {
    return nullptr;
  }
  void* object = nullptr;
  HRESULT result = factory->CreateInstance(nullptr, IID_IInputMethod, &object);
  // The new object does not need the factory any more.
  factory->Release();
  return result == S_OK ? static_cast<IInputMethod*>(object) : nullptr;
}

void ClearRegistry() {
  DeleteAllBelow(HKEY_CLASSES_ROOT);
  DeleteAllBelow(HKEY_CURRENT_USER);
  DeleteAllBelow(HKEY_LOCAL_MACHINE);
}
