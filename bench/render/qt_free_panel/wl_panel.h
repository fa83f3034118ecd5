#pragma once
// The panel on a Wayland compositor of the wlroots family: a layer surface on the overlay
// layer anchored at the bottom, reserving its height, taking no keyboard focus, shown from a
// wl_shm buffer in the canvas's own pixel layout (XRGB8888). It shows the picture only; the
// pointer is not read.
#include <cstdint>
#include <functional>

#include "canvas.h"

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

class WlPanel {
 public:
  WlPanel() = default;
  ~WlPanel();
  WlPanel(const WlPanel&) = delete;
  WlPanel& operator=(const WlPanel&) = delete;

  // Connects to $WAYLAND_DISPLAY and binds the compositor, wl_shm and the layer shell; false
  // (with the reason on stderr) when one is missing.
  bool Connect();
  // Shows `canvas` as a w x h panel once the compositor has configured the surface, then
  // calls `shown` after the first commit; returns when the connection ends.
  int Run(const Canvas& canvas, const std::function<void()>& shown);

  // Registry and layer-surface events.
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                          uint32_t height);
  static void OnClosed(void* data, zwlr_layer_surface_v1* layer);

 private:
  bool Present();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  void* memory_ = nullptr;
  size_t size_ = 0;
  const Canvas* canvas_ = nullptr;
  std::function<void()> shown_;
  bool presented_ = false;
  bool closed_ = false;
};
