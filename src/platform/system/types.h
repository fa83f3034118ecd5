/*
 * Gives the platform layer and its callers a shared vocabulary of integer aliases, opaque handle
 * pointers, packed colours and result codes. Colours are packed by RGB and taken apart by the
 * three getters, while results are judged by their sign.
 */
#pragma once
// Integer and handle types the engine uses when it talks to the platform layer.
#include <cstdint>

#include "common/rect.h"

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using HRESULT = int32_t;
using WCHAR = char16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

// Opaque handles; each kind is a distinct pointer type owned by the platform layer.
struct HINSTANCE__;
struct HWND__;
struct HDC__;
struct HGDIOBJ__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HWND = HWND__*;
using HDC = HDC__*;
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Red takes the lowest byte, so RGB(1, 2, 3) gives 0x00030201. Each byte is widened before its
// shift.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
  return BYTE(c);
}
constexpr BYTE GetGValue(COLORREF c) {
  // Narrowing to BYTE drops the blue byte: 0x00030201 shifted is 0x0302, which leaves 2.
  return BYTE(c >> 8);
}
constexpr BYTE GetBValue(COLORREF c) {
  return BYTE(c >> 16);
}

// COM result codes.
constexpr HRESULT S_OK = 0;
// Positive, so SUCCEEDED accepts it although it differs from S_OK.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
constexpr HRESULT E_POINTER = int32_t(0x80004003u);
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = int32_t(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = int32_t(0x80040111u);
constexpr HRESULT SELFREG_E_CLASS = int32_t(0x80040201u);
inline bool SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}
inline bool FAILED(HRESULT hr) {
  return hr < 0;
}
