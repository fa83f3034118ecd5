#pragma once
// The input panel host: owns the panel window, drives the current input method through
// IInputMethod as the handheld's panel host does, and turns the four IIMCallback calls
// into input for the focused application through a delivery sink.
#include <functional>
#include <string>

#include "contract/sip_interface.h"
#include "host/delivery_sink.h"
#include "host/module_loader.h"
#include "host/panel_scale.h"

// Sees every callback call as it arrives, before delivery (the scripted transcript).
class CallbackListener {
 public:
  virtual ~CallbackListener() = default;
  virtual void OnSetImInfo(const IMINFO& info) = 0;
  virtual void OnVirtualKey(BYTE vk, DWORD flags) = 0;
  virtual void OnCharEvent(UINT vk, UINT keyFlags, UINT ch) = 0;
  virtual void OnString(const std::u16string& text) = 0;
};

class PanelHost final : public IIMCallback {
 public:
  PanelHost(DeliverySink* sink, CallbackListener* listener);
  ~PanelHost();
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // Creates the panel window and selects the input method `classId`. False with *error.
  bool Start(const std::u16string& classId, std::string* error);
  // Deselects and releases the input method and destroys the panel.
  void Stop();
  // Selects another input method in place of the current one; on failure the old one is
  // selected again.
  bool SwitchTo(const std::u16string& classId, std::string* error);

  void Show();
  void Hide();
  void Toggle();
  bool Visible() const;
  void OpenOptions();
  // SipShowIM and SipSetCurrentIM of this process, for the session's HostServices.
  bool AnswerShowRequest(bool show);
  bool AnswerSelectRequest(const GUID& clsid);

  HWND Panel() const { return panel_; }
  // The scale the panel is drawn at: `hundredths` from the command line, or -1 to follow the
  // Scale setting (read at every Show), kScaleAutomatic for the screen's own choice.
  void SetScaleOverride(int hundredths);
  // The screen the automatic scale is chosen for; by default the primary screen as Qt
  // reports it.
  using ScreenSource = std::function<DockScreen()>;
  void SetScreenSource(ScreenSource source) { screenSource_ = std::move(source); }
  // The screen changed its size or turned: the scale is chosen again and the panel docks at
  // the bottom of the new screen, and the input method hears of its new place.
  void FitScreen();
  int Scale() const { return scale_; }
  HWND KeyboardWindow() const;
  IInputMethod* Method() const { return loaded_.method; }

  // IIMCallback. The host is a plain object: reference counting keeps it alive for the
  // module's sake only and never frees it.
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT SetImInfo(IMINFO* pimi) override;
  HRESULT SendVirtualKey(BYTE bVK, DWORD dwFlags) override;
  HRESULT SendCharEvents(UINT uVK, UINT uKeyFlags, UINT uChars, UINT* puShift,
                         UINT* puChars) override;
  HRESULT SendString(BSTR ptszStr, DWORD dwChars) override;

 private:
  bool SelectMethod(const std::u16string& classId, std::string* error);
  void DeselectMethod();
  // Sizes the panel to the input method's rectangle, docked at the bottom of the screen.
  void ApplyPanelSize(const RECT& sipRect);
  void PlacePanel();
  // Chooses the scale again and gives it to the keyboard window.
  void ApplyScale();
  int ChooseScale() const;
  void SendSipInfo();

  DeliverySink* sink_;
  CallbackListener* listener_;
  LoadedInputMethod loaded_;
  HWND panel_ = nullptr;
  ULONG refCount_ = 1;
  int scaleOverride_ = -1;
  int scale_ = 100;
  ScreenSource screenSource_;
  // The input method's rectangle in keyboard pixels, as GetInfo and SetImInfo gave it.
  RECT sipUnits_{};
};
