#pragma once
// The keyboard window: a child of the input panel that paints the keyboard and hands the
// stylus and its timers to the stroke handlers.
#include "platform/window/window.h"

inline constexpr char16_t KEYBOARD_WINDOW_CLASS[] = u"9B04FF7C-9EB0-4579-889B-11B49E216687";

// Registers the window class (double clicks; no icon, cursor, background or menu) for
// `instance`; false when it cannot be registered, for example because it already is.
bool RegisterKeyboardWindowClass(HINSTANCE instance);
void UnregisterKeyboardWindowClass(HINSTANCE instance);
// Window sizes the keyboard asks for stay within 0..KEYBOARD_WINDOW_MAX_SIDE pixels, so that
// a garbage panel rectangle from a host or a huge size in a keyboard.def cannot make the
// window system allocate gigabytes for one window.
constexpr int KEYBOARD_WINDOW_MAX_SIDE = 4096;
int BoundedWindowSide(int pixels);

// A child of `panel` at (0, 0) with an empty title, or nullptr. While it exists, hosts
// find its keys through platform::LocateKey.
HWND CreateKeyboardWindow(HWND panel, HINSTANCE instance, int width, int height);
void DestroyKeyboardWindow(HWND hwnd);

// Key `keyId` (0x1000 + x for a duplicate) of the current layout in window coordinates.
bool LocateKeyboardKey(int keyId, RECT* rect);

LRESULT KeyboardWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
