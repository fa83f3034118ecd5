/*
 * Lets the SIP host run the keyboard: select it, ask for its icons and size, show it and deselect
 * it. Select makes the icons, then the keyboard, then the window, whose size comes from the
 * keyboard; TearDown removes window, class and keyboard, called by Deselect or the destructor.
 * Keyboard and window are process-wide, so TheKeyboard->inputMethod records which object they
 * serve. A callback becomes active once there is a window, whether RegisterCallback or Select
 * comes first. Settings reach the keyboard through IMInitKeyboard, which Select runs each time and
 * Showing only when Globals.RefreshFlag is set.
 */
#include "input/input_method.h"

#include <new>

#include "input/engine_state.h"
#include "input/keyboard_window.h"
#include "keyboard/keyboard.h"
#include "options/options_dialog.h"
#include "platform/control/sip.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagelist.h"
#include "platform/window/window.h"
#include "settings/debug_log.h"
#include "settings/globals.h"

HINSTANCE ModuleInstance = nullptr;
int32_t LockCount = 0;

namespace {

// White pixels of the icon bitmaps become transparent.
constexpr COLORREF kIconMaskColour = 0xFFFFFF;
// Menu bars taller than this get the large icons.
constexpr int32_t kSmallMenuBarLimit = 32;

// Size in pixels of one icon and the resource id of its bitmap. Wide icons are twice as wide as
// high, and the large set doubles both sides of the small one.
struct IconStrip {
  int cx;
  int cy;
  int bitmapId;
};
constexpr IconStrip kWideSmall = {32, 16, 102};
constexpr IconStrip kNarrowSmall = {16, 16, 101};
constexpr IconStrip kWideLarge = {64, 32, 104};
constexpr IconStrip kNarrowLarge = {32, 32, 103};

// Returns nullptr if the list cannot be created, and an empty list if only the bitmap fails to
// load. The caller owns the list.
HIMAGELIST CreateIconList(const IconStrip& strip) {
  HIMAGELIST list = ImageList_Create(strip.cx, strip.cy, ILC_MASK, 1, 1);
  HBITMAP bitmap = LoadBitmapW(ModuleInstance, strip.bitmapId);
  if (list != nullptr && bitmap != nullptr) {
    ImageList_AddMasked(list, bitmap, kIconMaskColour);
  }
  // ImageList_AddMasked copies the picture, so the bitmap is no longer needed whether or not it
  // was added.
  if (bitmap != nullptr) {
    DeleteObject(bitmap);
  }
  return list;
}

// The panel height the keyboard needs: the function-key row is left out while
// hidden.
int32_t VisibleKeyboardHeight(const CKeyboard& keyboard) {
  return keyboard.fnRowVisible ? keyboard.height : keyboard.height - keyboard.fnRowHeight;
}

// For log lines only: the handle is cut to an int to match %d, which drops the upper half of a
// 64-bit value.
int PrintableHandle(const void* handle) {
  return int(reinterpret_cast<intptr_t>(handle));
}

}  // namespace

CInputMethod::CInputMethod() : outer(this) {
  ++LockCount;
  InitScreenMetrics();
  ReadGlobals();
}

// The test on inputMethod matters when another object has been selected since: IMCreate has then
// handed the keyboard to that object, and this one must leave it alone.
CInputMethod::~CInputMethod() {
  // A host that drops the object while it is still selected must not leave a
  // window, a keyboard or a callback behind that point at it.
  if (TheKeyboard != nullptr && TheKeyboard->inputMethod == this) {
    TearDown();
  }
  DestroyImageLists();
  --LockCount;
}

HRESULT CInputMethod::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid != IID_IUnknown && riid != IID_IInputMethod) {
    return E_NOINTERFACE;
  }
  *object = outer;
  AddRef();
  return S_OK;
}

ULONG CInputMethod::AddRef() {
  return ++refCount;
}

// After `delete this` no member may be touched, hence the literal 0 instead of refCount.
ULONG CInputMethod::Release() {
  if (--refCount != 0) {
    return refCount;
  }
  delete this;
  return 0;
}

// Returns E_FAIL if the window class cannot be registered and S_FALSE if there is no keyboard or
// window. In both cases what was made so far stays until Deselect or the destructor clears it.
HRESULT CInputMethod::Select(HWND hwnd) {
  DebugPrint(u"Select start %d", PrintableHandle(ModuleInstance));
  InitScreenMetrics();
  hwndSip = hwnd;
  // CreateImageLists overwrites both handles, so lists from an earlier Select must be freed first.
  DestroyImageLists();
  CreateImageLists();
  IMCreate(this);

  DebugPrint(u"Select register class %s", KEYBOARD_WINDOW_CLASS);
  if (!RegisterKeyboardWindowClass(ModuleInstance)) {
    DebugPrint(u"Select register class - fail");
    return E_FAIL;
  }
  if (TheKeyboard != nullptr) {
    KeyboardWindow = CreateKeyboardWindow(hwndSip, ModuleInstance, TheKeyboard->width,
                                          VisibleKeyboardHeight(*TheKeyboard));
    DebugPrint(u"CreataWindow - after %d", PrintableHandle(KeyboardWindow));
  }
  if (KeyboardWindow == nullptr) {
    return S_FALSE;
  }
  // Shown without activation, so the application being typed into keeps the focus.
  ShowWindow(KeyboardWindow, SW_SHOWNOACTIVATE);
  // Picks up a callback registered before the window existed, which RegisterCallback could only
  // store.
  if (callback != nullptr) {
    ActiveCallback = callback;
  }
  DebugPrint(u"Select ok");
  return S_OK;
}

HRESULT CInputMethod::Deselect() {
  DestroyImageLists();
  // Must run before `callback` is cleared: TearDown compares it with ActiveCallback, and with
  // nullptr there the host's callback would stay active.
  TearDown();
  hwndSip = nullptr;
  callback = nullptr;
  DebugPrint(u"Deselect");
  return S_OK;
}

// The window goes first, because a window class cannot be unregistered while a window of it
// exists. The null checks let this run after a Select that got only part of the way.
void CInputMethod::TearDown() {
  if (KeyboardWindow != nullptr) {
    DestroyKeyboardWindow(KeyboardWindow);
    KeyboardWindow = nullptr;
  }
  // Also after a Select that made no window, so that the next Select can
  // register again.
  UnregisterKeyboardWindowClass(ModuleInstance);
  IMDestroy();
  // The host may free its callback once deselected; a later Select without a
  // new RegisterCallback must not deliver to it.
  if (ActiveCallback != nullptr && ActiveCallback == callback) {
    ActiveCallback = nullptr;
  }
}

HRESULT CInputMethod::Showing() {
  InitScreenMetrics();
  ReadGlobals();
  if (hwndSip != nullptr) {
    RECT panel = {0, 0, 0, 0};
    GetWindowRect(hwndSip, &panel);
    int32_t x = panel.left;
    int32_t y = panel.top;
    int32_t width = panel.right - panel.left;
    int32_t height = panel.bottom - panel.top;
    if (TheKeyboard != nullptr) {
      // Reloads the keyboard only on request, and before the sizes below are taken from it.
      if (Globals.RefreshFlag != 0) {
        IMInitKeyboard();
        Globals.RefreshFlag = 0;
      }
      const CKeyboard& keyboard = *TheKeyboard;
      // Centres the keyboard and puts it directly above the menu bar. On a 480 by 640 screen with
      // a 26-pixel menu bar, a 480 by 200 keyboard lands at x 0, y 640 - 200 - 26 = 414. With a
      // hidden 30-pixel function-key row, y becomes 444 and the height 170, so the bottom edge
      // stays at 614.
      x = (Globals.ScreenWidth - keyboard.width) / 2;
      if (x < 0) {
        x = 0;
      }
      y = Globals.ScreenHeight - keyboard.height - Globals.MenuBarHeight;
      width = keyboard.width;
      height = keyboard.height;
      if (!keyboard.fnRowVisible) {
        y += keyboard.fnRowHeight;
        height -= keyboard.fnRowHeight;
      }
    }
    MoveWindow(hwndSip, x, y, BoundedWindowSide(width), BoundedWindowSide(height), TRUE);
    InvalidateRect(hwndSip, nullptr, TRUE);
    // The keyboard may have been loaded anew above; its window shows it at once.
    if (KeyboardWindow != nullptr) {
      InvalidateRect(KeyboardWindow, nullptr, FALSE);
    }
  }
  DebugPrint(u"Showing");
  return S_OK;
}

HRESULT CInputMethod::Hiding() {
  DebugPrint(u"Hiding");
  return S_OK;
}

HRESULT CInputMethod::GetInfo(IMINFO* pimi) {
  if (pimi == nullptr) {
    return E_POINTER;
  }
  // The lists remain this object's property: the handles are good only until the next Select or
  // Deselect destroys them.
  pimi->hImageNarrow = narrowImages;
  pimi->hImageWide = wideImages;
  pimi->iNarrow = 0;
  pimi->iWide = 0;
  pimi->fdwFlags = SIPF_ON | SIPF_DOCKED;
  // Without a window or keyboard, rcSipRect keeps what the caller put there.
  if (KeyboardWindow != nullptr && TheKeyboard != nullptr) {
    const CKeyboard& keyboard = *TheKeyboard;
    RECT& rect = pimi->rcSipRect;
    rect.left = 0;
    rect.right = keyboard.width;
    // With height 200 and a 26-pixel menu bar, bottom is 174 and top is -26. Hiding a 30-pixel
    // function-key row moves top to 4, leaving a height of 170.
    rect.bottom = keyboard.height - Globals.MenuBarHeight;
    rect.top = rect.bottom - keyboard.height;
    if (!keyboard.fnRowVisible) {
      rect.top += keyboard.fnRowHeight;
    }
  }
  SharedImInfo = *pimi;
  DebugPrint(u"GetInfo");
  return S_OK;
}

HRESULT CInputMethod::ReceiveSipInfo(SIPINFO* psi) {
  if (KeyboardWindow != nullptr && psi != nullptr) {
    const RECT& rect = psi->rcSipRect;
    // The keyboard window is a child of the panel, so it sits at 0, 0 and takes only the size from
    // the screen rectangle.
    MoveWindow(KeyboardWindow, 0, 0, BoundedWindowSide(rect.right - rect.left),
               BoundedWindowSide(rect.bottom - rect.top), TRUE);
    InvalidateRect(KeyboardWindow, nullptr, FALSE);
  }
  DebugPrint(u"ReceiveSipInfo");
  return S_OK;
}

// The pointer is stored without AddRef, so the host must keep the callback alive until it
// registers another or deselects. Passing nullptr ends delivery.
HRESULT CInputMethod::RegisterCallback(IIMCallback* lpIMCallback) {
  callback = lpIMCallback;
  if (KeyboardWindow != nullptr) {
    ActiveCallback = lpIMCallback;
  }
  DebugPrint(u"RegisterCallback");
  return S_OK;
}

HRESULT CInputMethod::GetImData(DWORD /*dwSize*/, void* pvImData) {
  return pvImData == nullptr ? E_POINTER : S_OK;
}

HRESULT CInputMethod::SetImData(DWORD /*dwSize*/, void* /*pvImData*/) {
  return S_OK;
}

HRESULT CInputMethod::UserOptionsDlg(HWND hwndParent) {
  RunOptionsDialog(hwndParent);
  // Hiding and showing the panel makes Showing apply what the dialog stored.
  SipShowIM(SIPF_OFF);
  SipShowIM(SIPF_ON);
  return S_OK;
}

// Each handle is cleared once destroyed, so repeated calls from Select, Deselect and the
// destructor free a list only once.
void CInputMethod::DestroyImageLists() {
  if (wideImages != nullptr) {
    ImageList_Destroy(static_cast<HIMAGELIST>(wideImages));
    wideImages = nullptr;
  }
  if (narrowImages != nullptr) {
    ImageList_Destroy(static_cast<HIMAGELIST>(narrowImages));
    narrowImages = nullptr;
  }
}

void CInputMethod::CreateImageLists() {
  // A 32-pixel menu bar still gets the small icons, a 33-pixel one the large.
  bool large = Globals.MenuBarHeight > kSmallMenuBarLimit;
  wideImages = CreateIconList(large ? kWideLarge : kWideSmall);
  narrowImages = CreateIconList(large ? kNarrowLarge : kNarrowSmall);
}

void IMCreate(CInputMethod* object) {
  // A second Select without Deselect keeps the keyboard the window already
  // works on instead of leaking it.
  if (TheKeyboard == nullptr) {
    // If memory runs out TheKeyboard stays nullptr; IMInitKeyboard then changes nothing and Select
    // makes no window.
    TheKeyboard = new (std::nothrow) CKeyboard(ModuleInstance, object);
  } else {
    TheKeyboard->inputMethod = object;
  }
  IMInitKeyboard();
  DebugPrint(u"IMCreate");
}

void IMDestroy() {
  if (TheKeyboard != nullptr) {
    delete TheKeyboard;
    TheKeyboard = nullptr;
  }
  DebugPrint(u"IMDestroy");
}

void IMInitKeyboard() {
  DebugPrint(u"IMInitKeyboard - begin");
  if (TheKeyboard != nullptr) {
    ReadGlobals();
    CKeyboard& keyboard = *TheKeyboard;
    keyboard.hiRes = uint16_t(Globals.HiRes);
    keyboard.clearType = uint16_t(Globals.DispClearType);
    keyboard.fnRowVisible = uint16_t(Globals.FnVisible);
    keyboard.keyboardName = Globals.Keyboard;
    keyboard.skinName = Globals.Skin;
    keyboard.installDir = Globals.InstallDir;
    keyboard.primaryLanguage = Globals.LangPrimary;
    keyboard.secondaryLanguage = Globals.LangSecondary;
    // Each reload starts again in the primary language, whichever one was in use before.
    keyboard.languageIndex = 0;
    keyboard.currentLanguage = keyboard.primaryLanguage;
    // Comes last, once all the settings above are in place.
    keyboard.Init();
  }
  DebugPrint(u"IMInitKeyboard - end");
}
