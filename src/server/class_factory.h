#pragma once
// The class factory behind DllGetClassObject: one per call, creating CInputMethod objects.
#include "contract/module_exports.h"

class CClassFactory final : public IClassFactory {
 public:
  // Reference count 1, the class id copied, LockCount raised.
  explicit CClassFactory(REFCLSID clsid);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

  // Follows LockServer in the table; lowers LockCount.
  virtual ~CClassFactory();

 private:
  ULONG refCount = 1;
  CLSID classId;
};
