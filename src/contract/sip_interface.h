#pragma once
// The contract between the input method and the panel host, as COM-style interfaces.
//
// Both interfaces are abstract classes whose virtual functions sit in the vtable in the
// order declared here (three IUnknown slots first), so a host and a module built apart
// agree on every slot. Their destructors are protected and non-virtual on purpose: a
// virtual destructor would add slots, and objects are freed through Release only.
#include <cstdint>

#include "platform/system/sysstring.h"
#include "platform/system/types.h"

using ULONG = uint32_t;
using HANDLE = void*;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool IsEqualGUID(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) {
      return false;
    }
  }
  return true;
}
constexpr bool operator==(const GUID& a, const GUID& b) {
  return IsEqualGUID(a, b);
}

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {42429666-AE04-11D0-A4F8-00AA00A749B9}
inline constexpr IID IID_IInputMethod = {
    0x42429666, 0xAE04, 0x11D0, {0xA4, 0xF8, 0x00, 0xAA, 0x00, 0xA7, 0x49, 0xB9}};

// Panel information the input method reports (GetInfo) and asks the host to apply
// (SetImInfo).
struct IMINFO {
  DWORD cbSize;
  HANDLE hImageNarrow;
  HANDLE hImageWide;
  int iNarrow;
  int iWide;
  DWORD fdwFlags;
  RECT rcSipRect;
};

// Panel flags of IMINFO::fdwFlags and SIPINFO::fdwFlags.
constexpr DWORD SIPF_OFF = 0x00000000;
constexpr DWORD SIPF_ON = 0x00000001;
constexpr DWORD SIPF_DOCKED = 0x00000002;
constexpr DWORD SIPF_LOCKED = 0x00000004;

// What the host tells the input method about the panel (ReceiveSipInfo); the input
// method reads rcSipRect only.
struct SIPINFO {
  DWORD cbSize;
  DWORD fdwFlags;
  RECT rcVisibleDesktop;
  RECT rcSipRect;
  DWORD dwImDataSize;
  void* pvImData;
};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Implemented by the host; the input method sends everything it produces through it.
class IIMCallback : public IUnknown {
 public:
  virtual HRESULT SetImInfo(IMINFO* pimi) = 0;
  // One key event. dwFlags: 4 key down, 6 key up (both silent).
  virtual HRESULT SendVirtualKey(BYTE bVK, DWORD dwFlags) = 0;
  // A key event carrying uChars characters: puShift holds one key-state word per
  // character, puChars one 32-bit cell per character (the character in the low 16 bits).
  virtual HRESULT SendCharEvents(UINT uVK, UINT uKeyFlags, UINT uChars, UINT* puShift,
                                 UINT* puChars) = 0;
  // A whole text. The string is allocated by the input method with SysAllocStringLen;
  // the host owns it from this call on and frees it with SysFreeString.
  virtual HRESULT SendString(BSTR ptszStr, DWORD dwChars) = 0;

 protected:
  ~IIMCallback() = default;
};

// Implemented by the input method; the host drives it through these slots in this order.
class IInputMethod : public IUnknown {
 public:
  virtual HRESULT Select(HWND hwndSip) = 0;
  virtual HRESULT Deselect() = 0;
  virtual HRESULT Showing() = 0;
  virtual HRESULT Hiding() = 0;
  virtual HRESULT GetInfo(IMINFO* pimi) = 0;
  virtual HRESULT ReceiveSipInfo(SIPINFO* psi) = 0;
  virtual HRESULT RegisterCallback(IIMCallback* lpIMCallback) = 0;
  virtual HRESULT GetImData(DWORD dwSize, void* pvImData) = 0;
  virtual HRESULT SetImData(DWORD dwSize, void* pvImData) = 0;
  virtual HRESULT UserOptionsDlg(HWND hwndParent) = 0;

 protected:
  ~IInputMethod() = default;
};
