#pragma once
// The stylus on the panel: the seat's pointer (left button) and touch (first finger) on the
// panel's surface, as button-down, move and button-up messages in buffer pixels (the
// surface coordinates times the surface's scale).
#include <cstdint>
#include <functional>

#include "platform/system/types.h"

class WaylandConnection;
struct wl_pointer;
struct wl_surface;
struct wl_touch;

class PanelInput {
 public:
  // `message` is WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MOUSEMOVE or WM_LBUTTONUP.
  using Stylus = std::function<void(UINT message, int x, int y)>;

  PanelInput(WaylandConnection* connection, wl_surface* surface, Stylus stylus);
  ~PanelInput();
  PanelInput(const PanelInput&) = delete;
  PanelInput& operator=(const PanelInput&) = delete;

  // Buffer pixels per surface coordinate, asked at every event.
  void SetScale(std::function<double()> scale) { scale_ = std::move(scale); }
  int Pixels(double surfaceCoordinate) const;

  // The seat gained or lost its pointer or touch.
  void SeatCapabilities(uint32_t capabilities);

  // Pointer and touch events (the listeners' entry points).
  void Enter(wl_surface* surface, int x, int y);
  void Leave();
  void Motion(int x, int y);
  void Button(bool down, uint32_t timeMs);
  void TouchDown(wl_surface* surface, int32_t id, int x, int y, uint32_t timeMs);
  void TouchMotion(int32_t id, int x, int y);
  void TouchUp(int32_t id);
  void TouchCancel();

 private:
  void Press(int x, int y, uint32_t timeMs);
  void Lift(int x, int y);

  WaylandConnection* connection_;
  wl_surface* surface_;
  Stylus stylus_;
  std::function<double()> scale_;
  wl_pointer* pointer_ = nullptr;
  wl_touch* touch_ = nullptr;
  bool pointerInside_ = false;
  int x_ = 0, y_ = 0;
  bool down_ = false;
  int32_t touchId_ = -1;
  // The last press, for double taps.
  uint32_t lastPressMs_ = 0;
  int lastPressX_ = -1000, lastPressY_ = -1000;
  bool lastWasDouble_ = false;
};
