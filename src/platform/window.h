#pragma once
// Windows, timers, capture and invalidation for the keyboard window.
#include <cstdint>

#include "platform/types.h"

using UINT_PTR = uintptr_t;

// Window timers by id: WM_TIMER with wParam = id reaches the window every elapse ms
// until KillTimer. Setting an id again restarts it with the new period.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* unused = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Stylus capture: while captured, every stylus message goes to that window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Marks an area (nullptr: the whole client area) for the next WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
