// The input panel host: IInputMethod driven as a panel host does, IIMCallback delivered.
#include "host/panel_host.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/control/sip.h"
#include "platform/desktop/metrics.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/system/sysstring.h"
#include "platform/window/window.h"
#include "platform/window/window_keys.h"

namespace {

constexpr WCHAR kPanelClass[] = u"TavornSipPanel";

// True when the input method's window, shown, covers all of `area` of the panel.
bool CoveredByChild(HWND panel, const RECT& area) {
  HWND child = GetWindow(panel, GW_CHILD);
  RECT childRect, panelRect;
  if (child == nullptr || !IsWindowVisible(child) || !GetWindowRect(child, &childRect) ||
      !GetWindowRect(panel, &panelRect)) {
    return false;
  }
  OffsetRect(childRect, -panelRect.left, -panelRect.top);
  RECT both;
  return IntersectRect(both, area, childRect) && EqualRect(both, area);
}

LRESULT PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    // What the keyboard covers is never seen: the panel then needs no picture of its own.
    RECT update;
    if (GetUpdateRect(hwnd, &update, FALSE) && CoveredByChild(hwnd, update)) {
      ValidateRect(hwnd, nullptr);
      return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc != nullptr)
      FillRect(dc, &ps.rcPaint, HBRUSH(GetStockObject(GRAY_BRUSH)));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

bool RegisterPanelClass() {
  WNDCLASS wc{};
  wc.lpfnWndProc = PanelProc;
  wc.lpszClassName = kPanelClass;
  return RegisterClass(&wc) != 0;
}

int Height(const RECT& r) {
  return r.bottom - r.top;
}
int Width(const RECT& r) {
  return r.right - r.left;
}

DockScreen PrimaryScreen() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // The density comes from the screen Qt reports (X11: the RandR output's size in mm); a
  // screen without a size, and the offscreen platform's invented one, give none.
  QScreen* qt = QGuiApplication::primaryScreen();
  if (qt == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen"))
    return MeasuredScreen(width, height, 0, 0);
  const QSizeF mm = qt->physicalSize();
  const QSize pixels = qt->geometry().size();
  if (pixels.width() <= 0 || pixels.height() <= 0)
    return MeasuredScreen(width, height, 0, 0);
  return MeasuredScreen(width, height, width * mm.width() / pixels.width(),
                        height * mm.height() / pixels.height());
}

// The Scale setting as the options dialog stores it; automatic when it is missing.
long StoredScale() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  DWORD type = 0, value = 0, size = sizeof value;
  LONG result =
      RegQueryValueExW(key, u"Scale", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_DWORD ? long(value) : 0;
}

// The height of a key of the main rows ("A"), or a sixth of the panel.
int KeyHeight(const RECT& sipUnits) {
  RECT key;
  if (platform::LocateKey(0x41, &key) && key.bottom > key.top)
    return key.bottom - key.top;
  return std::max(1, Height(sipUnits) / 6);
}

}  // namespace

PanelHost::PanelHost(DeliverySink* sink, CallbackListener* listener)
    : sink_(sink), listener_(listener) {}

PanelHost::~PanelHost() {
  Stop();
}

bool PanelHost::Start(const std::u16string& classId, std::string* error) {
  if (panel_ == nullptr) {
    RegisterPanelClass();
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Docked at the bottom until the input method says how large it is.
    panel_ = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPanelClass, u"", WS_POPUP, 0,
                            screenHeight - 1, screenWidth, 1, nullptr, nullptr, nullptr, nullptr);
    if (panel_ == nullptr) {
      *error = "cannot create the input panel window";
      return false;
    }
  }
  return SelectMethod(classId, error);
}

void PanelHost::Stop() {
  DeselectMethod();
  if (panel_ != nullptr) {
    DestroyWindow(panel_);
    panel_ = nullptr;
    UnregisterClass(kPanelClass, nullptr);
  }
}

bool PanelHost::SwitchTo(const std::u16string& classId, std::string* error) {
  if (loaded_.method != nullptr && loaded_.classId == classId)
    return true;
  bool wasVisible = Visible();
  std::u16string previous = loaded_.classId;
  DeselectMethod();
  if (!SelectMethod(classId, error)) {
    std::string ignored;
    if (!previous.empty())
      SelectMethod(previous, &ignored);
    if (wasVisible)
      Show();
    return false;
  }
  if (wasVisible)
    Show();
  return true;
}

bool PanelHost::SelectMethod(const std::u16string& classId, std::string* error) {
  if (!LoadInputMethod(classId, &loaded_, error))
    return false;
  IInputMethod* method = loaded_.method;
  HRESULT hr = method->Select(panel_);
  if (FAILED(hr)) {
    *error = "the input method refused to be selected";
    UnloadInputMethod(&loaded_);
    return false;
  }
  method->RegisterCallback(this);
  IMINFO info{};
  info.cbSize = sizeof info;
  if (SUCCEEDED(method->GetInfo(&info)) && !IsRectEmpty(info.rcSipRect))
    sipUnits_ = info.rcSipRect;
  ApplyScale();
  ApplyPanelSize(info.rcSipRect);
  SendSipInfo();
  return true;
}

void PanelHost::DeselectMethod() {
  if (loaded_.method == nullptr)
    return;
  if (Visible())
    loaded_.method->Hiding();
  ShowWindow(panel_, SW_HIDE);
  loaded_.method->Deselect();
  UnloadInputMethod(&loaded_);
}

void PanelHost::Show() {
  if (loaded_.method == nullptr)
    return;
  loaded_.method->Showing();
  IMINFO info{};
  info.cbSize = sizeof info;
  if (SUCCEEDED(loaded_.method->GetInfo(&info)) && !IsRectEmpty(info.rcSipRect))
    sipUnits_ = info.rcSipRect;
  // The options may have changed the size; the input method has placed the panel in its own
  // pixels, which the host puts right in any case.
  ApplyScale();
  PlacePanel();
  SendSipInfo();
  ShowWindow(panel_, SW_SHOWNOACTIVATE);
}

void PanelHost::Hide() {
  if (loaded_.method == nullptr)
    return;
  loaded_.method->Hiding();
  ShowWindow(panel_, SW_HIDE);
}

bool PanelHost::AnswerShowRequest(bool show) {
  if (show) {
    Show();
  } else {
    Hide();
  }
  return true;
}

bool PanelHost::AnswerSelectRequest(const GUID& clsid) {
  std::string error;
  return SwitchTo(platform::GuidText(clsid), &error);
}

void PanelHost::Toggle() {
  if (Visible()) {
    Hide();
  } else {
    Show();
  }
}

bool PanelHost::Visible() const {
  return panel_ != nullptr && IsWindowVisible(panel_);
}

void PanelHost::OpenOptions() {
  if (loaded_.method != nullptr)
    loaded_.method->UserOptionsDlg(panel_);
}

HWND PanelHost::KeyboardWindow() const {
  // The input method's window is the panel's child; the host makes no other.
  return GetWindow(panel_, GW_CHILD);
}

void PanelHost::SetScaleOverride(int hundredths) {
  scaleOverride_ = hundredths;
  if (panel_ != nullptr && loaded_.method != nullptr) {
    ApplyScale();
    PlacePanel();
    SendSipInfo();
  }
}

void PanelHost::FitScreen() {
  if (panel_ == nullptr || loaded_.method == nullptr)
    return;
  RECT current;
  GetWindowRect(panel_, &current);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (current.bottom != screenHeight)
    MoveWindow(panel_, current.left, screenHeight - Height(current), Width(current),
               Height(current), TRUE);
  ApplyScale();
  PlacePanel();
  SendSipInfo();
}

int PanelHost::ChooseScale() const {
  int chosen = scaleOverride_ >= 0 ? scaleOverride_ : ScaleFromSetting(StoredScale());
  if (chosen != kScaleAutomatic)
    return chosen;
  if (IsRectEmpty(sipUnits_))
    return 100;
  DockScreen screen = screenSource_ != nullptr ? screenSource_() : PrimaryScreen();
  return AutomaticScale(screen, Width(sipUnits_), KeyHeight(sipUnits_));
}

void PanelHost::ApplyScale() {
  scale_ = ChooseScale();
  if (HWND keyboard = KeyboardWindow())
    platform::SetWindowScale(keyboard, scale_);
}

void PanelHost::ApplyPanelSize(const RECT& sipRect) {
  if (panel_ == nullptr || IsRectEmpty(sipRect))
    return;
  sipUnits_ = sipRect;
  PlacePanel();
}

// The panel at the scaled size of the input method's rectangle, centred. The bottom edge
// stays where it is (where the input method docked it), so the panel grows or shrinks
// upwards.
void PanelHost::PlacePanel() {
  if (panel_ == nullptr || IsRectEmpty(sipUnits_))
    return;
  RECT current;
  GetWindowRect(panel_, &current);
  int width = platform::ScaledLength(Width(sipUnits_), scale_);
  int height = platform::ScaledLength(Height(sipUnits_), scale_);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int x = std::max((screenWidth - width) / 2, 0);
  RECT wanted{x, current.bottom - height, x + width, current.bottom};
  if (!EqualRect(wanted, current))
    MoveWindow(panel_, x, current.bottom - height, width, height, TRUE);
}

// The panel's place goes to the input method in its own pixels: it sizes its window from it.
void PanelHost::SendSipInfo() {
  if (loaded_.method == nullptr || panel_ == nullptr)
    return;
  SIPINFO info{};
  info.cbSize = sizeof info;
  info.fdwFlags = Visible() ? (SIPF_ON | SIPF_DOCKED) : SIPF_DOCKED;
  RECT onScreen;
  GetWindowRect(panel_, &onScreen);
  const int left = onScreen.left * 100 / scale_;
  const int top = onScreen.top * 100 / scale_;
  const bool known = !IsRectEmpty(sipUnits_);
  SetRect(info.rcSipRect, left, top,
          left + (known ? Width(sipUnits_) : Width(onScreen) * 100 / scale_),
          top + (known ? Height(sipUnits_) : Height(onScreen) * 100 / scale_));
  SetRect(info.rcVisibleDesktop, 0, 0, GetSystemMetrics(SM_CXSCREEN) * 100 / scale_,
          (onScreen.top > 0 ? onScreen.top : GetSystemMetrics(SM_CYSCREEN)) * 100 / scale_);
  loaded_.method->ReceiveSipInfo(&info);
}

HRESULT PanelHost::QueryInterface(REFIID /*riid*/, void** object) {
  if (object == nullptr)
    return E_POINTER;
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG PanelHost::AddRef() {
  return ++refCount_;
}

ULONG PanelHost::Release() {
  return refCount_ > 1 ? --refCount_ : 1;
}

HRESULT PanelHost::SetImInfo(IMINFO* pimi) {
  if (pimi == nullptr)
    return E_POINTER;
  if (listener_ != nullptr)
    listener_->OnSetImInfo(*pimi);
  ApplyPanelSize(pimi->rcSipRect);
  SendSipInfo();
  return S_OK;
}

HRESULT PanelHost::SendVirtualKey(BYTE bVK, DWORD dwFlags) {
  if (listener_ != nullptr)
    listener_->OnVirtualKey(bVK, dwFlags);
  if (sink_ != nullptr && bVK != 0)
    sink_->VirtualKey(bVK, (dwFlags & 2) == 0);
  return S_OK;
}

HRESULT PanelHost::SendCharEvents(UINT uVK, UINT uKeyFlags, UINT uChars, UINT* puShift,
                                  UINT* puChars) {
  if (puChars == nullptr || puShift == nullptr)
    return E_POINTER;
  for (UINT i = 0; i < uChars; ++i) {
    if (listener_ != nullptr)
      listener_->OnCharEvent(uVK, i == 0 ? uKeyFlags : puShift[i], puChars[i]);
    if (sink_ != nullptr)
      sink_->Character(uVK, puShift[i], char16_t(puChars[i] & 0xFFFF));
  }
  return S_OK;
}

HRESULT PanelHost::SendString(BSTR ptszStr, DWORD dwChars) {
  std::u16string text;
  if (ptszStr != nullptr)
    text.assign(ptszStr, std::min<DWORD>(dwChars, SysStringLen(ptszStr)));
  SysFreeString(ptszStr);
  if (listener_ != nullptr)
    listener_->OnString(text);
  if (sink_ != nullptr)
    sink_->Text(text);
  return S_OK;
}
