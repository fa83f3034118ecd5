#pragma once
// The panel on a Wayland output: a layer surface on the overlay layer, docked to the bottom
// edge across the whole width with an exclusive zone of its height, never taking the
// keyboard focus, presented from two wl_shm buffers with damage of the repainted areas.
// For the compositor's own input method it is the input panel surface instead, across the
// output at its bottom centre, which the compositor shows while a text input asks for it.
// The buffers hold the output's own pixels: at a fractional scale (wp_fractional_scale_v1,
// or else the output's pixels per logical pixel from xdg-output) a viewport shows them at
// the surface's size, at an integer output scale the buffer scale says how many there are
// per surface pixel, so the panel is never stretched.
#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>

class WaylandConnection;
struct wl_buffer;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;
struct zwp_input_panel_surface_v1;

class PanelSurface {
 public:
  // Paints `area` of the panel's picture into `target` (the whole surface, in surface
  // coordinates).
  using Painter = std::function<void(QImage& target, const QRegion& area)>;

  PanelSurface(WaylandConnection* connection, Painter painter);
  ~PanelSurface();
  PanelSurface(const PanelSurface&) = delete;
  PanelSurface& operator=(const PanelSurface&) = delete;

  // Shows the panel `height` buffer pixels high (or takes a new height while shown); false
  // when it already was, so no configure and no new picture follow.
  bool Show(int height);
  void Hide();
  bool Shown() const { return wanted_; }
  // The area to present again (buffer pixels).
  void Damage(const QRegion& area);
  // The size of the buffers once the compositor has configured the surface (0 before).
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Buffer pixels per surface coordinate (1.5: three pixels for two).
  double Scale() const;
  // The height the compositor lays applications out above (surface coordinates).
  int LogicalHeight() const { return logicalHeight_; }
  wl_surface* Surface() const { return surface_; }
  // The output told a change (its scale, size or turn): a new size is asked for where it
  // differs, else the buffers follow the scale.
  void OutputChanged() { Rescale(); }
  // Called once after each frame the compositor took from us (the first shown frame too).
  void SetPresented(std::function<void()> presented) { presented_ = std::move(presented); }

  struct Buffer;
  // A buffer came back from the compositor.
  void Released();

 private:
  static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                          uint32_t height);
  static void OnClosed(void* data, zwlr_layer_surface_v1* layer);
  static void OnPreferredScale(void* data, wp_fractional_scale_v1* object, uint32_t scale);
  // The surface size is known: `width` and `height` in surface coordinates, 0 where the
  // output's width or the height asked for serve.
  void Configured(uint32_t width, uint32_t height);
  // Makes the surface the input panel (once: the role stays with the surface).
  void ShowInputPanel();
  // The output or the preferred scale changed: asks for the new size where it differs.
  void Rescale();
  // The surface height for the buffer height asked for, at the scale in effect.
  int LogicalFor(int bufferHeight) const;
  // Buffers for the configured surface size at the scale in effect.
  void SizeBuffers();
  // The scale the viewport presents the buffer at, or 0 where the buffer scale serves.
  double ViewportScale() const;
  void CreateLayer();
  void DestroyLayer();
  void Present();
  Buffer* FreeBuffer();

  WaylandConnection* connection_;
  Painter painter_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  zwp_input_panel_surface_v1* inputPanel_ = nullptr;
  bool wanted_ = false;
  bool configured_ = false;
  int askedHeight_ = 0;   // buffer pixels, as the panel is drawn
  int askedLogical_ = 0;  // the surface height asked for
  int logicalWidth_ = 0;  // as configured
  int logicalHeight_ = 0;
  int width_ = 0;  // buffer pixels
  int height_ = 0;
  wp_fractional_scale_v1* fractional_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  uint32_t preferred120_ = 0;  // the compositor's preferred scale in 120ths, 0 before it tells
  QRegion pending_;
  std::unique_ptr<Buffer> buffers_[2];
  std::function<void()> presented_;
};
