// The layer surface of the panel and its shared-memory buffers.
#include "host/wayland/panel_surface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "host/wayland/wayland_connection.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

struct PanelSurface::Buffer {
  PanelSurface* owner = nullptr;
  wl_buffer* buffer = nullptr;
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
  buffer->busy = false;
  buffer->owner->Released();
}
const wl_buffer_listener kBufferListener = {OnBufferRelease};

std::unique_ptr<PanelSurface::Buffer> NewBuffer(wl_shm* shm, int width, int height) {
  auto buffer = std::make_unique<PanelSurface::Buffer>();
  int stride = width * 4;
  buffer->size = size_t(stride) * size_t(height);
  int fd = memfd_create("tavorn-panel", MFD_CLOEXEC);
  if (fd < 0)
    return nullptr;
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
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer->width = width;
  buffer->height = height;
  wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
  return buffer;
}

}  // namespace

PanelSurface::PanelSurface(WaylandConnection* connection, Painter painter)
    : connection_(connection), painter_(std::move(painter)) {
  surface_ = wl_compositor_create_surface(connection_->Globals().compositor);
}

PanelSurface::~PanelSurface() {
  DestroyLayer();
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
  configured_ = false;
}

void PanelSurface::Show(int height) {
  if (height < 1)
    return;
  if (wanted_ && height == askedHeight_)
    return;
  wanted_ = true;
  askedHeight_ = height;
  if (layer_ == nullptr)
    CreateLayer();
  zwlr_layer_surface_v1_set_size(layer_, 0, uint32_t(height));
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, height);
  // The compositor answers with a configure; the picture follows it.
  wl_surface_commit(surface_);
  connection_->Flush();
}

void PanelSurface::Hide() {
  if (!wanted_)
    return;
  wanted_ = false;
  // A null buffer unmaps; a fresh layer surface maps it again later with a new configure.
  wl_surface_attach(surface_, nullptr, 0, 0);
  wl_surface_commit(surface_);
  DestroyLayer();
  connection_->Flush();
}

void PanelSurface::OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                               uint32_t width, uint32_t height) {
  auto* self = static_cast<PanelSurface*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  int w = width > 0 ? int(width) : self->connection_->Globals().outputWidth;
  int h = height > 0 ? int(height) : self->askedHeight_;
  self->configured_ = w > 0 && h > 0;
  if (w != self->width_ || h != self->height_) {
    self->width_ = w;
    self->height_ = h;
    for (auto& buffer : self->buffers_)
      buffer.reset();
  }
  self->pending_ = QRegion(0, 0, self->width_, self->height_);
  self->Present();
}

void PanelSurface::OnClosed(void* data, zwlr_layer_surface_v1*) {
  auto* self = static_cast<PanelSurface*>(data);
  // The output went away: the next Show asks for a new surface.
  self->DestroyLayer();
  self->wanted_ = false;
}

void PanelSurface::Damage(const QRegion& area) {
  pending_ += area.intersected(QRect(0, 0, width_, height_));
  Present();
}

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
  if (!wanted_ || !configured_ || layer_ == nullptr || pending_.isEmpty())
    return;
  Buffer* buffer = FreeBuffer();
  if (buffer == nullptr)
    return;  // both on screen: the next release presents what is pending
  QImage target(static_cast<uchar*>(buffer->memory), buffer->width, buffer->height,
                buffer->width * 4, QImage::Format_RGB32);
  painter_(target, buffer->stale + pending_);
  buffer->stale = QRegion();
  for (auto& other : buffers_) {
    if (other != nullptr && other.get() != buffer)
      other->stale += pending_;
  }
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  for (const QRect& r : pending_)
    wl_surface_damage_buffer(surface_, r.x(), r.y(), r.width(), r.height());
  pending_ = QRegion();
  buffer->busy = true;
  wl_surface_commit(surface_);
  connection_->Flush();
  if (presented_)
    presented_();
}
