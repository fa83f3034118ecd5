// The input panel host: IInputMethod driven as a panel host does, IIMCallback delivered.
#include "host/panel_host.h"

#include <algorithm>

#include "platform/control/sip.h"
#include "platform/desktop/metrics.h"
#include "platform/gdi/gdi.h"
#include "platform/system/sysstring.h"
#include "platform/window/window.h"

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
  if (SUCCEEDED(method->GetInfo(&info)))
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
  if (SUCCEEDED(loaded_.method->GetInfo(&info)) && !IsRectEmpty(info.rcSipRect)) {
    ApplyPanelSize(info.rcSipRect);
  }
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

void PanelHost::ApplyPanelSize(const RECT& sipRect) {
  if (panel_ == nullptr || IsRectEmpty(sipRect))
    return;
  RECT current;
  GetWindowRect(panel_, &current);
  int width = Width(sipRect);
  int height = Height(sipRect);
  if (width == Width(current) && height == Height(current))
    return;
  // The bottom edge stays where it is, so the panel grows or shrinks upwards.
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int x = std::max((screenWidth - width) / 2, 0);
  MoveWindow(panel_, x, current.bottom - height, width, height, TRUE);
}

void PanelHost::SendSipInfo() {
  if (loaded_.method == nullptr || panel_ == nullptr)
    return;
  SIPINFO info{};
  info.cbSize = sizeof info;
  info.fdwFlags = Visible() ? (SIPF_ON | SIPF_DOCKED) : SIPF_DOCKED;
  GetWindowRect(panel_, &info.rcSipRect);
  SetRect(info.rcVisibleDesktop, 0, 0, GetSystemMetrics(SM_CXSCREEN),
          info.rcSipRect.top > 0 ? info.rcSipRect.top : GetSystemMetrics(SM_CYSCREEN));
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
