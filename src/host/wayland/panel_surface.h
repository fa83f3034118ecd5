#pragma once
// The panel on a Wayland output: a layer surface on the overlay layer, docked to the bottom
// edge across the whole width with an exclusive zone of its height, never taking the
// keyboard focus, presented from two wl_shm buffers with damage of the repainted areas.
#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>

class WaylandConnection;
struct wl_buffer;
struct wl_surface;
struct zwlr_layer_surface_v1;

class PanelSurface {
 public:
  // Paints `area` of the panel's picture into `target` (the whole surface, in surface
  // coordinates).
  using Painter = std::function<void(QImage& target, const QRegion& area)>;

  PanelSurface(WaylandConnection* connection, Painter painter);
  ~PanelSurface();
  PanelSurface(const PanelSurface&) = delete;
  PanelSurface& operator=(const PanelSurface&) = delete;

  // Shows the panel `height` pixels high (or takes a new height while shown).
  void Show(int height);
  void Hide();
  bool Shown() const { return wanted_; }
  // The area to present again (surface coordinates).
  void Damage(const QRegion& area);
  // The surface's size once the compositor has configured it (0 before).
  int Width() const { return width_; }
  int Height() const { return height_; }
  wl_surface* Surface() const { return surface_; }
  // Called once after each frame the compositor took from us (the first shown frame too).
  void SetPresented(std::function<void()> presented) { presented_ = std::move(presented); }

  struct Buffer;
  // A buffer came back from the compositor.
  void Released();

 private:
  static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                          uint32_t height);
  static void OnClosed(void* data, zwlr_layer_surface_v1* layer);
  void CreateLayer();
  void DestroyLayer();
  void Present();
  Buffer* FreeBuffer();

  WaylandConnection* connection_;
  Painter painter_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  bool wanted_ = false;
  bool configured_ = false;
  int askedHeight_ = 0;
  int width_ = 0;
  int height_ = 0;
  QRegion pending_;
  std::unique_ptr<Buffer> buffers_[2];
  std::function<void()> presented_;
};
