// The layer surface of the panel and its shared-memory buffers.
#include "host/wayland/panel_surface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "fractional-scale-v1-client-protocol.h"
#include "host/wayland/wayland_connection.h"
#include "input-method-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

// Puts a painted picture on a bottom-docked Wayland surface through at most two shared-memory
// buffers. Show records the wanted height and asks for a layer size; the compositor's configure
// then runs through Configured and SizeBuffers to Present, while for an input panel Show takes
// that path itself. Areas to repaint gather in pending_, and Present draws them only while the
// surface is wanted and configured and a buffer is free. When both buffers are busy the areas stay
// pending, and the release of a buffer runs Present again.
struct PanelSurface::Buffer {
  // Not owned; FreeBuffer fills it in once NewBuffer has succeeded.
  PanelSurface* owner = nullptr;
  wl_buffer* buffer = nullptr;
  // MAP_FAILED, not null, stands for no mapping, as that is what mmap returns on failure and what
  // the destructor tests.
  void* memory = MAP_FAILED;
  size_t size = 0;
  int width = 0;
  int height = 0;
  bool busy = false;  // the compositor still reads it
  QRegion stale;      // repainted in the other buffer since this one was last written

  ~Buffer() {
    if (buffer != nullptr)
      wl_buffer_destroy(buffer);
    if (memory != MAP_FAILED)
      munmap(memory, size);
  }
};

namespace {

constexpr char kNamespace[] = "tavorn-keyboard";

void OnBufferRelease(void* data, wl_buffer*) {
  auto* buffer = static_cast<PanelSurface::Buffer*>(data);
  // Cleared before Released, since the Present it leads to takes only buffers that are not busy.
  buffer->busy = false;
  buffer->owner->Released();
}
const wl_buffer_listener kBufferListener = {OnBufferRelease};

// Four bytes a pixel: 1920 × 300 gives a stride of 7680 and 2304000 bytes. On failure it returns
// null; the descriptor is closed by hand, the rest by the Buffer's destructor.
std::unique_ptr<PanelSurface::Buffer> NewBuffer(wl_shm* shm, int width, int height) {
  auto buffer = std::make_unique<PanelSurface::Buffer>();
  int stride = width * 4;
  buffer->size = size_t(stride) * size_t(height);
  int fd = memfd_create("tavorn-panel", MFD_CLOEXEC);
  if (fd < 0)
    return nullptr;
  // A new memfd is empty; writing through a mapping beyond its end would raise SIGBUS.
  if (ftruncate(fd, off_t(buffer->size)) != 0) {
    close(fd);
    return nullptr;
  }
  buffer->memory = mmap(nullptr, buffer->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (buffer->memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(buffer->size));
  buffer->buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The pool and the descriptor are needed only to create the buffer: the wl_buffer keeps the
  // compositor's side of the memory alive, and the mapping outlasts the closed descriptor.
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer->width = width;
  buffer->height = height;
  // The listener keeps this raw pointer. It stays valid when the unique_ptr is moved, as the
  // Buffer itself does not move.
  wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
  return buffer;
}

}  // namespace

PanelSurface::PanelSurface(WaylandConnection* connection, Painter painter)
    : connection_(connection), painter_(std::move(painter)) {
  const WaylandGlobals& g = connection_->Globals();
  surface_ = wl_compositor_create_surface(g.compositor);
  // A fractional scale needs the viewport to show the buffer at the surface's size.
  if (g.viewporter != nullptr)
    viewport_ = wp_viewporter_get_viewport(g.viewporter, surface_);
  if (g.fractionalScale != nullptr && viewport_ != nullptr) {
    // Static, because libwayland keeps the pointer to the listener and does not copy it.
    static const wp_fractional_scale_v1_listener listener = {OnPreferredScale};
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(g.fractionalScale, surface_);
    wp_fractional_scale_v1_add_listener(fractional_, &listener, this);
  }
}

// The objects made for the surface go before the surface itself, and the flush sends these last
// requests out.
PanelSurface::~PanelSurface() {
  DestroyLayer();
  if (inputPanel_ != nullptr)
    zwp_input_panel_surface_v1_destroy(inputPanel_);
  if (viewport_ != nullptr)
    wp_viewport_destroy(viewport_);
  if (fractional_ != nullptr)
    wp_fractional_scale_v1_destroy(fractional_);
  for (auto& buffer : buffers_)
    buffer.reset();
  if (surface_ != nullptr)
    wl_surface_destroy(surface_);
  connection_->Flush();
}

void PanelSurface::CreateLayer() {
  static const zwlr_layer_surface_v1_listener listener = {OnConfigure, OnClosed};
  layer_ =
      zwlr_layer_shell_v1_get_layer_surface(connection_->Globals().layerShell, surface_, nullptr,
                                            ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
  zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
  // Being anchored to both left and right is what allows Show to ask for width 0, meaning the full
  // width.
  zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

void PanelSurface::DestroyLayer() {
  if (layer_ == nullptr)
    return;
  zwlr_layer_surface_v1_destroy(layer_);
  layer_ = nullptr;
  // A new layer surface must not get a buffer before its first configure; clearing this holds
  // Present back until then.
  configured_ = false;
}

double PanelSurface::ViewportScale() const {
  if (viewport_ == nullptr)
    return 0;
  // A preferred scale of 180 is 180 / 120 = 1.5.
  if (preferred120_ > 0)
    return preferred120_ / 120.0;
  // Without a preferred scale, a compositor at a fractional output scale sends the integer
  // above it as the output's scale; the output's pixels per logical pixel are the true one.
  const WaylandGlobals& g = connection_->Globals();
  // The output's size is that of its unturned mode, so on a turned output the height runs across.
  const int pixels = g.outputTurned ? g.outputHeight : g.outputWidth;
  // With a fractional scale object the compositor will tell the scale itself; until it does, the
  // buffer scale serves.
  if (fractional_ != nullptr || g.outputLogicalWidth <= 0 || pixels <= 0)
    return 0;
  const double ratio = double(pixels) / g.outputLogicalWidth;
  // 2880 pixels over 1920 logical is 1.5 against an output scale of 2, so the viewport is used;
  // 3840 over 1920 equals the scale 2 and gives 0. The tolerance absorbs a rounded logical width.
  return std::abs(ratio - g.outputScale) > 0.01 ? ratio : 0;
}

double PanelSurface::Scale() const {
  const double viewport = ViewportScale();
  return viewport > 0 ? viewport : connection_->Globals().outputScale;
}

int PanelSurface::LogicalFor(int bufferHeight) const {
  // Rounded up, so the whole panel fits; a small tolerance keeps 1.5 × 200 at 300.
  return std::max(1, int(std::ceil(bufferHeight / Scale() - 1e-6)));
}

bool PanelSurface::Show(int height) {
  if (height < 1)
    return false;
  int logical = LogicalFor(height);
  // The logical height is compared as well, because a new scale changes it for the same buffer
  // height: 300 pixels are 300 at scale 1 but 200 at 1.5.
  if (wanted_ && height == askedHeight_ && logical == askedLogical_ &&
      (layer_ != nullptr || (inputPanel_ != nullptr && configured_)))
    return false;
  wanted_ = true;
  askedHeight_ = height;
  askedLogical_ = logical;
  if (connection_->InputPanel()) {
    ShowInputPanel();
    return true;
  }
  if (layer_ == nullptr)
    CreateLayer();
  zwlr_layer_surface_v1_set_size(layer_, 0, uint32_t(logical));
  // The zone equals the surface height, so applications are laid out above the panel.
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, logical);
  // The compositor answers with a configure; the picture follows it.
  wl_surface_commit(surface_);
  connection_->Flush();
  return true;
}

void PanelSurface::ShowInputPanel() {
  const WaylandGlobals& g = connection_->Globals();
  if (inputPanel_ == nullptr) {
    inputPanel_ = zwp_input_panel_v1_get_input_panel_surface(g.inputPanel, surface_);
    zwp_input_panel_surface_v1_set_toplevel(inputPanel_, g.output,
                                            ZWP_INPUT_PANEL_SURFACE_V1_POSITION_CENTER_BOTTOM);
  }
  // The compositor sends an input panel no configure: it takes the size of the buffer.
  Configured(0, 0);
}

void PanelSurface::OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
  auto* self = static_cast<PanelSurface*>(data);
  if (scale == self->preferred120_)
    return;
  self->preferred120_ = scale;
  self->Rescale();
}

void PanelSurface::Rescale() {
  if (!wanted_)
    return;
  // When Show returns true, the new size has been asked for or already applied. When it returns
  // false no configure will come, so the buffers have to be adapted here.
  if (!Show(askedHeight_) && configured_) {
    if (inputPanel_ != nullptr) {
      Configured(0, 0);  // the output's width may have changed too
      return;
    }
    // The same surface size at another scale: new buffers, drawn whole.
    SizeBuffers();
    Present();
  }
}

void PanelSurface::SizeBuffers() {
  const double scale = Scale();
  int w = int(std::lround(logicalWidth_ * scale));
  // Rounding can make the buffer differ from the height asked for: 301 pixels at 1.5 ask for 201
  // logical, and 201 × 1.5 = 301.5 becomes 302.
  int h = int(std::lround(logicalHeight_ * scale));
  configured_ = w > 0 && h > 0;
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    // Buffers of the old size are dropped even when busy; FreeBuffer makes new ones on demand.
    for (auto& buffer : buffers_)
      buffer.reset();
  }
  pending_ = QRegion(0, 0, width_, height_);
}

// The input panel role and the buffers are kept for the next Show; only the layer surface is given
// up.
void PanelSurface::Hide() {
  if (!wanted_)
    return;
  wanted_ = false;
  // A null buffer unmaps; a fresh layer surface maps it again later with a new configure.
  wl_surface_attach(surface_, nullptr, 0, 0);
  wl_surface_commit(surface_);
  DestroyLayer();
  configured_ = false;
  connection_->Flush();
}

void PanelSurface::OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                               uint32_t width, uint32_t height) {
  // The acknowledgement has to come before the commit that Present makes in answer to this
  // configure.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  static_cast<PanelSurface*>(data)->Configured(width, height);
}

void PanelSurface::Configured(uint32_t width, uint32_t height) {
  const WaylandGlobals& g = connection_->Globals();
  logicalWidth_ = width > 0 ? int(width) : int(std::ceil(g.outputWidth / Scale() - 1e-6));
  logicalHeight_ = height > 0 ? int(height) : askedLogical_;
  SizeBuffers();
  Present();
}

void PanelSurface::OnClosed(void* data, zwlr_layer_surface_v1*) {
  auto* self = static_cast<PanelSurface*>(data);
  // The output went away: the next Show asks for a new surface.
  self->DestroyLayer();
  self->wanted_ = false;
}

void PanelSurface::Damage(const QRegion& area) {
  // Before the first configure the size is 0 and nothing is kept; nothing is lost, as SizeBuffers
  // marks the whole picture pending.
  pending_ += area.intersected(QRect(0, 0, width_, height_));
  Present();
}

// The second buffer is made only when the first is busy. A new one holds no picture yet, so all of
// it is stale. Null means that both are busy or that memory could not be had.
PanelSurface::Buffer* PanelSurface::FreeBuffer() {
  for (auto& slot : buffers_) {
    if (slot == nullptr) {
      slot = NewBuffer(connection_->Globals().shm, width_, height_);
      if (slot == nullptr)
        return nullptr;
      slot->owner = this;
      slot->stale = QRegion(0, 0, width_, height_);
      return slot.get();
    }
    if (!slot->busy)
      return slot.get();
  }
  return nullptr;
}

void PanelSurface::Released() {
  Present();
}

void PanelSurface::Present() {
  if (!wanted_ || !configured_ || (layer_ == nullptr && inputPanel_ == nullptr) ||
      pending_.isEmpty())
    return;
  Buffer* buffer = FreeBuffer();
  if (buffer == nullptr)
    return;  // both on screen: the next release presents what is pending
  QImage target(static_cast<uchar*>(buffer->memory), buffer->width, buffer->height,
                buffer->width * 4, QImage::Format_RGB32);
  // The buffer also lacks what was last painted into the other one. If A misses R1, drawn in B,
  // and R2 is pending, A is painted with R1 and R2, but only R2 is damaged below, since the screen
  // already shows R1 from B.
  painter_(target, buffer->stale + pending_);
  buffer->stale = QRegion();
  for (auto& other : buffers_) {
    if (other != nullptr && other.get() != buffer)
      other->stale += pending_;
  }
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  if (ViewportScale() > 0) {
    // The viewport does the whole scaling here, so the buffer scale has to be 1.
    wl_surface_set_buffer_scale(surface_, 1);
    wp_viewport_set_destination(viewport_, logicalWidth_, logicalHeight_);
  } else {
    // The destination is lasting surface state; -1, -1 removes one set by an earlier frame.
    if (viewport_ != nullptr)
      wp_viewport_set_destination(viewport_, -1, -1);
    wl_surface_set_buffer_scale(surface_, connection_->Globals().outputScale);
  }
  for (const QRect& r : pending_)
    wl_surface_damage_buffer(surface_, r.x(), r.y(), r.width(), r.height());
  // Cleared before presented_ runs, so damage reported from that callback counts towards the next
  // frame.
  pending_ = QRegion();
  buffer->busy = true;
  wl_surface_commit(surface_);
  connection_->Flush();
  if (presented_)
    presented_();
}
