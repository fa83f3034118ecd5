#pragma once
// Windows, window classes, messages, painting, timers, capture and invalidation.
//
// Every window belongs to the one user-interface thread. Handles are checked: a call
// with a handle that names no live window fails (FALSE, 0 or nullptr) and does nothing.
// With a Qt application in the process, windows are real widgets; without one they
// live in memory only (messages, timers on the virtual clock, painting into an image).
#include <cstdint>

#include "platform/system/types.h"

using UINT_PTR = uintptr_t;
using ATOM = WORD;
using HMENU = void*;
using HICON = void*;
using HCURSOR = void*;

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Messages.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM MK_LBUTTON = 0x0001;

// Class styles.
constexpr UINT CS_DBLCLKS = 0x0008;

// Window styles and extended styles.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000u;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const WCHAR* lpszMenuName;
  const WCHAR* lpszClassName;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

constexpr WORD LOWORD(uintptr_t v) {
  return WORD(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v) {
  return WORD((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(int low, int high) {
  return LPARAM(uint32_t(WORD(low)) | (uint32_t(WORD(high)) << 16));
}
// Signed coordinates of a mouse message's point word.
constexpr int GET_X_LPARAM(LPARAM lp) {
  return int16_t(LOWORD(uintptr_t(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
  return int16_t(HIWORD(uintptr_t(lp)));
}

// Window classes by name (names compare without regard to ASCII case). RegisterClass
// returns 0 when a class of that name is already registered or the record is invalid;
// UnregisterClass fails while windows of the class exist or when there is no such class.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const WCHAR* className, HINSTANCE instance);

// A window of a registered class. A window with WS_CHILD lives inside `parent` at
// (x, y) in the parent's client coordinates; any other window is a top-level window at
// screen coordinates. WM_CREATE reaches the window procedure before the call returns;
// the window is created hidden unless the style has WS_VISIBLE.
HWND CreateWindowEx(DWORD exStyle, const WCHAR* className, const WCHAR* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
HWND CreateWindow(const WCHAR* className, const WCHAR* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the window and its children (WM_DESTROY to the window, then to each child),
// their timers and any capture they hold.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// GW_CHILD: the first child; GW_HWNDNEXT: the next sibling (creation order); else nullptr.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_CHILD = 5;
HWND GetWindow(HWND hwnd, UINT command);

// Shows or hides; no window of this system ever takes the keyboard focus when shown.
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Client rectangle: (0, 0, width, height) in the window's units. Window rectangle: where the
// window is on the screen, in screen pixels.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);

// Messages are delivered synchronously to the window procedure.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_PAINT validates the window (an empty BeginPaint/EndPaint); others give 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Painting. The update rectangle gathers every invalidated area (clipped to the client
// area); WM_PAINT is sent for it when the thread is idle, or at once by UpdateWindow.
// BeginPaint hands out the window's device context, fills `ps` with the area and
// validates the window; EndPaint shows what was drawn.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Window timers by id: WM_TIMER with wParam = id reaches the window every elapse ms
// until KillTimer. Setting an id again restarts it with the new period. Returns the id,
// or 0 for a handle that names no window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* unused = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Stylus capture: while captured, every stylus message goes to that window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

namespace platform {

// The virtual clock: while it is on, timers fire only from AdvanceVirtualClock, each at
// its due time, in the order of their due times (timers due at the same time in the
// order they were set), and the listener learns every new time before the timer's
// message is sent, so the tick count can follow. Turning it on or off cancels no timer;
// running timers move to the new mechanism, keeping their periods.
void UseVirtualClock(bool on);
uint32_t VirtualClockNow();
void SetVirtualClockNow(uint32_t ms);
using ClockListener = void (*)(uint32_t nowMs);
void SetVirtualClockListener(ClockListener listener);
// Moves the clock forward by ms, firing due timers; pending paints are sent after each
// timer message, as an idle message loop would.
void AdvanceVirtualClock(uint32_t ms);

// A stylus event as the touch screen reports it on `hwnd` at client (x, y): while a window
// holds the capture it goes there, with the point moved into its client coordinates; a
// double click reaches a window whose class lacks CS_DBLCLKS as a button-down.
void DeliverStylus(HWND hwnd, UINT message, int x, int y);
// As DeliverStylus, with (x, y) in the window's pixels, as the screen reports them on a
// scaled window (see SetWindowScale); the procedure gets the unit under the point.
void DeliverStylusPixels(HWND hwnd, UINT message, int x, int y);

// Sends WM_PAINT to every window with a non-empty update rectangle, parents first.
void DispatchPendingPaints();

// Scale of a window's client area, in hundredths (100: one unit is one pixel; 225: 2.25
// pixels). Everything inside the window is in units: its size (CreateWindow, MoveWindow,
// GetClientRect), painting, invalidation and the stylus points its procedure gets; its
// position stays in its parent's coordinates, and the window paints at the scaled size
// with fonts and pictures made for it. Areas to repaint grow to whole pixels. Scales from
// 10 to 2000 are accepted; false for another value or no such window.
bool SetWindowScale(HWND hwnd, int hundredths);
int WindowScale(HWND hwnd);  // 100 for no such window
// A length of `units` at a scale of `hundredths`, in pixels, rounded as windows round.
int ScaledLength(int units, int hundredths);
// A point in the window's client units as a point on the screen, in screen pixels.
POINT ClientToScreenPixels(HWND hwnd, POINT units);

}  // namespace platform
