/*
 * Paints the keyboard and turns window messages into calls on the stroke handlers. The class must
 * be registered before a window is created. Creation also installs the locator that maps a key id
 * to its rectangle, and destruction removes it. Painting, input and key lookup share TheKeyboard
 * and do nothing with it while it is null.
 */
#include "input/keyboard_window.h"

#include "input/engine_state.h"
#include "input/stylus.h"
#include "keyboard/keyboard.h"
#include "platform/window/window_keys.h"
#include "render/render.h"
#include "settings/debug_log.h"

namespace {

LRESULT Paint(HWND hwnd) {
  RECT area = {0, 0, 0, 0};
  // Asked before BeginPaint, which validates the update region; afterwards the rectangle would
  // come back empty.
  bool hasUpdate = GetUpdateRect(hwnd, &area, FALSE) != FALSE;
  PAINTSTRUCT ps = {};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hasUpdate) {
    area = ps.rcPaint;
  }
  DebugPrint(u"%-15.15s: %d,%d  %d,%d", u"Paint", area.left, area.top, area.right, area.bottom);
  if (TheKeyboard != nullptr && hdc != nullptr) {
    DrawBitmap(*TheKeyboard, hdc, &area);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace

// Clamps a requested side: -5 becomes 0, 5000 becomes 4096, and 300 stays 300.
int BoundedWindowSide(int pixels) {
  if (pixels < 0) {
    return 0;
  }
  return pixels > KEYBOARD_WINDOW_MAX_SIDE ? KEYBOARD_WINDOW_MAX_SIDE : pixels;
}

bool LocateKeyboardKey(int keyId, RECT* rect) {
  if (TheKeyboard == nullptr || rect == nullptr || keyId <= 0) {
    return false;
  }
  // Only the form a definition writes names a key (0x1000 + x for a duplicate).
  int slot = KeySlot(uint32_t(keyId));
  // The id must survive the round trip through its slot, so another number that falls on the same
  // slot is refused.
  if (slot < 0 || WrittenKeyId(slot) != uint32_t(keyId)) {
    return false;
  }
  const CKeyboard& keyboard = *TheKeyboard;
  const KeyInfo& key = keyboard.keys[keyboard.layoutIndex][slot];
  if (key.ref == 0 || IsRectEmpty(key.rect)) {
    return false;
  }
  *rect = key.rect;
  // Key rectangles are stored as if the function-key row were shown. With a hidden row 20 pixels
  // high, a key stored at top 60 is reported at 40.
  if (!keyboard.fnRowVisible) {
    OffsetRect(*rect, 0, -keyboard.fnRowHeight);
  }
  return true;
}

bool RegisterKeyboardWindowClass(HINSTANCE instance) {
  WNDCLASS wc = {};
  // Without this style the second tap would arrive as a plain WM_LBUTTONDOWN and OnLButtonDblClk
  // would never run.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = KeyboardWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = KEYBOARD_WINDOW_CLASS;
  return RegisterClass(&wc) != 0;
}

void UnregisterKeyboardWindowClass(HINSTANCE instance) {
  UnregisterClass(KEYBOARD_WINDOW_CLASS, instance);
}

HWND CreateKeyboardWindow(HWND panel, HINSTANCE instance, int width, int height) {
  HWND hwnd = CreateWindow(KEYBOARD_WINDOW_CLASS, u"", WS_CHILD, 0, 0, BoundedWindowSide(width),
                           BoundedWindowSide(height), panel, nullptr, instance, nullptr);
  if (hwnd != nullptr) {
    platform::SetKeyLocator(LocateKeyboardKey);
  }
  return hwnd;
}

void DestroyKeyboardWindow(HWND hwnd) {
  // Cleared first, so that no lookup can report keys of a window that is going away.
  platform::SetKeyLocator(nullptr);
  DestroyWindow(hwnd);
}

LRESULT KeyboardWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The stroke handlers work on the keyboard; the window outlives it only while it is
  // being destroyed.
  bool ready = TheKeyboard != nullptr;
  switch (message) {
    case WM_PAINT:
      return Paint(hwnd);
    case WM_TIMER:
      if (ready) {
        OnTimer(UINT_PTR(wParam));
      }
      return 0;
    case WM_MOUSEMOVE:
      if (ready) {
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (ready) {
        OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      }
      return 0;
    case WM_LBUTTONUP:
      if (ready) {
        OnLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (ready) {
        OnLButtonDblClk(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      }
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
