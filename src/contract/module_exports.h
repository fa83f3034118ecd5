#pragma once
// The module's COM face: the class factory interface, the input method's class id and
// the four functions the module exports. A host includes this header to load the module
// with dlopen and look the functions up by these names.
#include "contract/sip_interface.h"

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// {8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}: Tavorn's input method.
inline constexpr CLSID CLSID_TavornInputMethod = {
    0x8F3A8CFA, 0x2CB0, 0x4C80, {0xAC, 0x81, 0xEF, 0x72, 0x59, 0x06, 0x3F, 0x9F}};
inline constexpr char16_t kTavornClassIdText[] = u"{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}";

// Slots after IUnknown: CreateInstance, LockServer.
class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The exports, and their types for a host that resolves them with dlsym.
extern "C" {
HRESULT DllCanUnloadNow();
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
using DllCanUnloadNowFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
