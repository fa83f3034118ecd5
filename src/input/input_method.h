#pragma once
// CInputMethod: the IInputMethod object the SIP host drives, and the keyboard-level
// operations behind it (IMCreate, IMDestroy, IMInitKeyboard).
#include <cstdint>

#include "contract/sip_interface.h"

// The module's instance handle, set when the module is loaded; every resource lookup,
// the module file path and the window class use it.
extern HINSTANCE ModuleInstance;
// Raised by every live class factory and input method object and by LockServer(TRUE);
// the module may be unloaded while it is 0.
extern int32_t LockCount;

class CInputMethod final : public IInputMethod {
 public:
  // Reference count 0, LockCount raised, screen metrics and settings loaded.
  CInputMethod();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Select(HWND hwndSip) override;
  HRESULT Deselect() override;
  HRESULT Showing() override;
  HRESULT Hiding() override;
  HRESULT GetInfo(IMINFO* pimi) override;
  HRESULT ReceiveSipInfo(SIPINFO* psi) override;
  HRESULT RegisterCallback(IIMCallback* lpIMCallback) override;
  HRESULT GetImData(DWORD dwSize, void* pvImData) override;
  HRESULT SetImData(DWORD dwSize, void* pvImData) override;
  HRESULT UserOptionsDlg(HWND hwndParent) override;

 private:
  // Freed through Release only; lowers LockCount.
  ~CInputMethod();
  void DestroyImageLists();
  void CreateImageLists();
  // Window, window class and keyboard gone; the callback no longer active.
  void TearDown();

  ULONG refCount = 0;
  IInputMethod* outer;  // the object itself: aggregation is refused by the factory
  HANDLE wideImages = nullptr;
  HANDLE narrowImages = nullptr;
  HWND hwndSip = nullptr;
  IIMCallback* callback = nullptr;  // no reference is held
};

// The one keyboard of the process: allocated for `object` and initialised.
void IMCreate(CInputMethod* object);
// Tears the keyboard down and frees it.
void IMDestroy();
// Reloads the settings, copies the keyboard-related ones into the keyboard and runs
// CKeyboard::Init.
void IMInitKeyboard();
