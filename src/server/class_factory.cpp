/*
 * Hands out input method objects for a class id that is checked only in CreateInstance, so a
 * factory for an unknown class can be obtained but creates nothing. Each living factory holds
 * LockCount up by one, as does each LockServer(TRUE). DllCanUnloadNow answers S_OK only when that
 * count is back at zero.
 */
#include "server/class_factory.h"

#include <new>

#include "input/input_method.h"

CClassFactory::CClassFactory(REFCLSID clsid) : classId(clsid) {
  ++LockCount;
}

CClassFactory::~CClassFactory() {
  --LockCount;
}

HRESULT CClassFactory::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IID_IClassFactory) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG CClassFactory::AddRef() {
  return ++refCount;
}

ULONG CClassFactory::Release() {
  // The count starts at 1 for the creator. In DllGetClassObject a granted query makes it 2 and
  // this call leaves 1 for the client; a refused one goes from 1 to 0.
  if (--refCount != 0) {
    return refCount;
  }
  delete this;
  return 0;
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (object != nullptr) {
    *object = nullptr;
  }
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  if (classId != CLSID_TavornInputMethod) {
    return E_FAIL;
  }
  CInputMethod* inputMethod = new (std::nothrow) CInputMethod();
  if (inputMethod == nullptr) {
    return E_OUTOFMEMORY;
  }
  // A temporary reference frees the object again when the query fails, so a refused
  // interface neither leaks it nor keeps the module locked.
  inputMethod->AddRef();
  HRESULT result = inputMethod->QueryInterface(riid, object);
  inputMethod->Release();
  return result;
}

HRESULT CClassFactory::LockServer(BOOL lock) {
  if (lock) {
    ++LockCount;
  } else {
    --LockCount;
  }
  return S_OK;
}
