// The four functions the module exports (see exports.map; nothing else is visible).
#include <new>

#include "contract/module_exports.h"
#include "input/input_method.h"
#include "platform/system/module.h"
#include "server/class_factory.h"
#include "server/registration.h"

extern "C" {

HRESULT DllCanUnloadNow() {
  return LockCount == 0 ? S_OK : S_FALSE;
}

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  CClassFactory* factory = new (std::nothrow) CClassFactory(clsid);
  if (factory == nullptr) {
    if (object != nullptr) {
      *object = nullptr;
    }
    return E_OUTOFMEMORY;
  }
  // The factory lives on only when the query added a reference.
  HRESULT result = factory->QueryInterface(riid, object);
  factory->Release();
  return result;
}

HRESULT DllRegisterServer() {
  std::u16string path = platform::ModuleFilePath(ModuleInstance);
  if (path.empty()) {
    return E_FAIL;  // an InProcServer32 without a file would name nothing to load
  }
  return RegisterInputMethodClass(path.c_str());
}

HRESULT DllUnregisterServer() {
  return UnregisterInputMethodClass();
}

}  // extern "C"
