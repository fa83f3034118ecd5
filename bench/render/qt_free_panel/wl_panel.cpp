// The layer surface and its one shared-memory buffer.
#include "wl_panel.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace {

// Puts one finished canvas on a layer surface and then only services events. Connect collects the
// globals through the registry, Run creates the surface and dispatches, and the first configure
// event leads to Present, which copies the canvas into shared memory and commits it. The listeners
// get the panel itself as their data pointer, and closed_ is what they set to end Run's loop.
constexpr char kNamespace[] = "tavorn-keyboard";

const wl_registry_listener kRegistryListener = {WlPanel::OnGlobal,
                                                [](void*, wl_registry*, uint32_t) {}};
const zwlr_layer_surface_v1_listener kLayerListener = {WlPanel::OnConfigure, WlPanel::OnClosed};

}  // namespace

// Handles partial set-up by testing each pointer. The layer surface goes before the wl_surface it
// gives a role to, and the display last because the proxies above need it.
WlPanel::~WlPanel() {
  if (buffer_ != nullptr)
    wl_buffer_destroy(buffer_);
  if (memory_ != nullptr)
    munmap(memory_, size_);
  if (layer_ != nullptr)
    zwlr_layer_surface_v1_destroy(layer_);
  if (surface_ != nullptr)
    wl_surface_destroy(surface_);
  if (display_ != nullptr)
    wl_display_disconnect(display_);
}

void WlPanel::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
  auto* self = static_cast<WlPanel*>(data);
  // An older compositor global is passed over, so compositor_ stays null and Connect reports it.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4) {
    // Version 4 brings damage in buffer pixels.
    self->compositor_ =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    self->layerShell_ = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  }
}

bool WlPanel::Connect() {
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    std::fprintf(stderr, "qt_free_panel: cannot connect to the Wayland compositor\n");
    return false;
  }
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // Waits until the server has announced its globals, so OnGlobal has run before the pointers are
  // tested.
  wl_display_roundtrip(display_);
  if (compositor_ == nullptr || shm_ == nullptr || layerShell_ == nullptr) {
    std::fprintf(stderr, "qt_free_panel: the compositor offers no %s\n",
                 compositor_ == nullptr ? "wl_compositor 4"
                 : shm_ == nullptr      ? "wl_shm"
                                        : "wlr layer shell");
    return false;
  }
  return true;
}

void WlPanel::OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t,
                          uint32_t) {
  auto* self = static_cast<WlPanel*>(data);
  // The acknowledgement has to precede the commit in Present that answers this configure.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  // Later configures are only acknowledged. A failed Present ends the loop with presented_ still
  // false, which makes Run return 1.
  if (!self->presented_ && !self->Present())
    self->closed_ = true;
}

void WlPanel::OnClosed(void* data, zwlr_layer_surface_v1*) {
  static_cast<WlPanel*>(data)->closed_ = true;
}

bool WlPanel::Present() {
  const int stride = canvas_->width * 4;
  // A 480 x 180 canvas has a stride of 1920 and takes 345600 bytes; the single memcpy below relies
  // on rows without padding.
  size_ = size_t(stride) * size_t(canvas_->height);
  const int fd = memfd_create("qt-free-panel", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, off_t(size_)) != 0) {
    if (fd >= 0)
      close(fd);
    return false;
  }
  void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  memory_ = memory;
  std::memcpy(memory_, canvas_->pixels.data(), size_);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(size_));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, canvas_->width, canvas_->height, stride,
                                      WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's storage alive, and libwayland queued its own duplicate of fd, so
  // both can be released here.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(surface_, buffer_, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, canvas_->width, canvas_->height);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
  presented_ = true;
  if (shown_)
    shown_();
  return true;
}

int WlPanel::Run(const Canvas& canvas, const std::function<void()>& shown) {
  // Only the address is kept, and Present reads it from within the dispatch loop.
  canvas_ = &canvas;
  shown_ = shown;
  surface_ = wl_compositor_create_surface(compositor_);
  layer_ = zwlr_layer_shell_v1_get_layer_surface(layerShell_, surface_, nullptr,
                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
  zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
  zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM);
  zwlr_layer_surface_v1_set_size(layer_, uint32_t(canvas.width), uint32_t(canvas.height));
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, canvas.height);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  // This commit carries no buffer: the layer shell requires one such commit to prompt the first
  // configure, and a buffer may be attached only after that.
  wl_surface_commit(surface_);
  while (!closed_ && wl_display_dispatch(display_) >= 0) {
  }
  return closed_ && !presented_ ? 1 : 0;
}
