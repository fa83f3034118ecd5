// Connecting to the compositor and binding its globals.
#include "host/wayland/wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fractional-scale-v1-client-protocol.h"
#include "input-method-unstable-v1-client-protocol.h"
#include "input-method-unstable-v2-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// The seat and output listeners receive the connection's WaylandGlobals as their data pointer, not
// the connection. The value is stored before the callback runs, so a callback that reads the
// globals sees the new capabilities. Until somebody sets the callback, the stored value is all
// that remains of the event.
void OnSeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
  auto* globals = static_cast<WaylandGlobals*>(data);
  globals->seatCapabilities = capabilities;
  if (globals->seatCapabilitiesChanged)
    globals->seatCapabilitiesChanged(capabilities);
}
// Nothing here needs the name, but the slot must be filled: libwayland calls through the listener
// table for each event that arrives.
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnSeatCapabilities, OnSeatName};

// Publishes the pending state in one go. It is the done handler of wl_output and also runs from
// Told and OnXdgOutputDone; the default argument serves the latter, which has no wl_output to
// pass.
void OnOutputDone(void* data, wl_output* = nullptr) {
  auto* g = static_cast<WaylandGlobals*>(data);
  // The pending state is not cleared after the copy, because the compositor may resend only what
  // changed. If a scale of 2 arrives alone, the next done publishes it with the width, height and
  // millimetres from before.
  const WaylandGlobals::OutputState& told = g->outputPending;
  g->outputWidth = told.width;
  g->outputHeight = told.height;
  g->outputWidthMm = told.widthMm;
  g->outputHeightMm = told.heightMm;
  g->outputLogicalWidth = told.logicalWidth;
  g->outputLogicalHeight = told.logicalHeight;
  g->outputTurned = told.turned;
  g->outputScale = told.scale;
  // Called last, so the callback reads a complete set of fields. It is still empty while Open runs
  // its roundtrips, as the owner can set it only once it has the connection.
  if (g->outputChanged)
    g->outputChanged();
}
// An output of version 1 sends no done event: what it tells holds at once.
void Told(void* data, wl_output* output) {
  if (wl_output_get_version(output) < WL_OUTPUT_DONE_SINCE_VERSION)
    OnOutputDone(data, output);
}

void OnOutputGeometry(void* data, wl_output* output, int32_t, int32_t, int32_t widthMm,
                      int32_t heightMm, int32_t, const char*, const char*, int32_t transform) {
  WaylandGlobals::OutputState& pending = static_cast<WaylandGlobals*>(data)->outputPending;
  pending.widthMm = std::max(0, widthMm);
  pending.heightMm = std::max(0, heightMm);
  // In wl_output's transform enum the odd values are the quarter turns: 1 (90), 3 (270) and their
  // flipped forms 5 and 7. A half turn (2) or a plain flip (4) leaves width and height as they
  // are.
  pending.turned = (transform & 1) != 0;
  Told(data, output);
}
void OnOutputMode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height,
                  int32_t) {
  // An output may list several modes; without this check the last one listed would win over the
  // one in use.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
    return;
  WaylandGlobals::OutputState& pending = static_cast<WaylandGlobals*>(data)->outputPending;
  pending.width = width;
  pending.height = height;
  Told(data, output);
}
void OnOutputScale(void* data, wl_output* output, int32_t factor) {
  static_cast<WaylandGlobals*>(data)->outputPending.scale = std::max(1, factor);
  Told(data, output);
}
// Fills the name and description slots at the end of the table. Those events came with wl_output
// version 4 and OnGlobal binds version 2 at most, so they do not arrive.
void OnOutputText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OnOutputGeometry, OnOutputMode, OnOutputDone,
                                            OnOutputScale,    OnOutputText, OnOutputText};

void OnXdgOutputPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
// Only fills the pending state. A done event publishes it: xdg-output's own before version 3,
// wl_output's from then on.
void OnXdgOutputSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  WaylandGlobals::OutputState& pending = static_cast<WaylandGlobals*>(data)->outputPending;
  pending.logicalWidth = std::max(0, width);
  pending.logicalHeight = std::max(0, height);
}
void OnXdgOutputDone(void* data, zxdg_output_v1*) {
  OnOutputDone(data);  // before version 3 the changes end here
}
void OnXdgOutputText(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {
    OnXdgOutputPosition, OnXdgOutputSize, OnXdgOutputDone, OnXdgOutputText, OnXdgOutputText};

// The output's logical size comes once both the output and the xdg-output manager are bound.
void WatchLogicalSize(WaylandGlobals& g) {
  // OnGlobal calls this after binding either object, since the registry may announce them in
  // either order. The first call finds one of them null and returns, the second creates the
  // object, and the last condition keeps it to a single one.
  if (g.output == nullptr || g.xdgOutputs == nullptr || g.xdgOutput != nullptr)
    return;
  g.xdgOutput = zxdg_output_manager_v1_get_xdg_output(g.xdgOutputs, g.output);
  zxdg_output_v1_add_listener(g.xdgOutput, &kXdgOutputListener, &g);
}

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
  // Asking for more than the compositor offers is a protocol error that ends the connection, hence
  // the minimum. With wanted 2, an offer of 4 binds version 2 and an offer of 1 binds version 1,
  // the case Told handles.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// The connection WaylandUsable made on a socket that serves only once.
std::unique_ptr<WaylandConnection> kept;

}  // namespace

// The caller owns the result and must delete it. A connection kept by WaylandUsable is handed out
// once and has its globals already; a later call connects anew.
WaylandConnection* WaylandConnection::Open(std::string* error) {
  if (kept != nullptr)
    return kept.release();
  // wl_display_connect takes the handed-over socket and clears the variable.
  const bool started = std::getenv("WAYLAND_SOCKET") != nullptr;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    *error = "cannot connect to the Wayland compositor";
    return nullptr;
  }
  auto* connection = new WaylandConnection(display, started);
  // Globals first, then the events of the objects bound for them (seat, output).
  if (!connection->Roundtrip() || !connection->Roundtrip()) {
    // The destructor copes with globals that never came, so a half-filled connection can be
    // deleted here.
    delete connection;
    *error = "the Wayland compositor does not answer";
    return nullptr;
  }
  return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, bool started)
    : display_(display), started_(started) {
  // Static because libwayland keeps the pointer instead of copying the table. No global is
  // reported yet at this point: OnGlobal first runs when Open's roundtrip dispatches events.
  static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
}

// Whatever was made from this display must be gone before this runs; WaylandHost resets its
// surface, input and input methods first for that reason. Each global is checked, since a
// compositor may lack it.
WaylandConnection::~WaylandConnection() {
  if (globals_.xdgOutput != nullptr)
    zxdg_output_v1_destroy(globals_.xdgOutput);
  if (globals_.xdgOutputs != nullptr)
    zxdg_output_manager_v1_destroy(globals_.xdgOutputs);
  if (globals_.fractionalScale != nullptr)
    wp_fractional_scale_manager_v1_destroy(globals_.fractionalScale);
  if (globals_.viewporter != nullptr)
    wp_viewporter_destroy(globals_.viewporter);
  if (globals_.inputMethod != nullptr)
    zwp_input_method_manager_v2_destroy(globals_.inputMethod);
  if (globals_.contextInput != nullptr)
    zwp_input_method_v1_destroy(globals_.contextInput);
  if (globals_.inputPanel != nullptr)
    zwp_input_panel_v1_destroy(globals_.inputPanel);
  if (globals_.virtualKeyboard != nullptr)
    zwp_virtual_keyboard_manager_v1_destroy(globals_.virtualKeyboard);
  if (globals_.layerShell != nullptr)
    zwlr_layer_shell_v1_destroy(globals_.layerShell);
  if (globals_.output != nullptr)
    wl_output_destroy(globals_.output);
  if (globals_.seat != nullptr)
    wl_seat_destroy(globals_.seat);
  if (globals_.shm != nullptr)
    wl_shm_destroy(globals_.shm);
  if (globals_.compositor != nullptr)
    wl_compositor_destroy(globals_.compositor);
  wl_registry_destroy(registry_);
  // Disconnecting does not send what is still queued, so the destroy requests above need this
  // flush to reach the compositor.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Runs once for each global the compositor announces, during dispatch. For the seat and the output
// the first one wins: a second wl_output matches no other branch and is ignored. Unknown
// interfaces fall through in the same way.
void WaylandConnection::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                                 const char* interface, uint32_t version) {
  auto* self = static_cast<WaylandConnection*>(data);
  WaylandGlobals& g = self->globals_;
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && g.compositor == nullptr) {
    g.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && g.shm == nullptr) {
    g.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
    g.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    // The listener has to be in place before the next dispatch, or the first capabilities event
    // would be lost. &g stays valid because the connection lives on the heap and cannot be copied.
    wl_seat_add_listener(g.seat, &kSeatListener, &g);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && g.output == nullptr) {
    g.output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
    wl_output_add_listener(g.output, &kOutputListener, &g);
    WatchLogicalSize(g);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
             g.xdgOutputs == nullptr) {
    g.xdgOutputs =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
    WatchLogicalSize(g);
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    g.layerShell =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    g.virtualKeyboard = Bind<zwp_virtual_keyboard_manager_v1>(
        registry, name, &zwp_virtual_keyboard_manager_v1_interface, version, 1);
  } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
    g.fractionalScale = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
    g.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (std::strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0) {
    g.inputMethod = Bind<zwp_input_method_manager_v2>(
        registry, name, &zwp_input_method_manager_v2_interface, version, 1);
  } else if (std::strcmp(interface, zwp_input_method_v1_interface.name) == 0) {
    // Noted even when it is not bound, so that WaylandUsable can explain why an offered protocol
    // does not help.
    g.contextInputOffered = true;
    if (self->started_ && g.contextInput == nullptr)
      g.contextInput =
          Bind<zwp_input_method_v1>(registry, name, &zwp_input_method_v1_interface, version, 1);
  } else if (std::strcmp(interface, zwp_input_panel_v1_interface.name) == 0 && self->started_ &&
             g.inputPanel == nullptr) {
    g.inputPanel =
        Bind<zwp_input_panel_v1>(registry, name, &zwp_input_panel_v1_interface, version, 1);
  }
}

void WaylandConnection::OnGlobalRemove(void*, wl_registry*, uint32_t) {}

// Both are bound only on a connection the compositor started. WaylandHost picks its way of typing
// by this answer: InputMethodV1 when true, the virtual keyboard when false.
bool WaylandConnection::InputPanel() const {
  return globals_.contextInput != nullptr && globals_.inputPanel != nullptr;
}

// Meaningful only after Open's roundtrips have filled the globals. Lacking both the layer shell
// and the virtual keyboard gives two entries joined by ", ". The output, viewporter, fractional
// scale, xdg-output and input method v2 are not asked for, so the host must cope without them.
std::string WaylandConnection::MissingProtocols() const {
  std::string missing;
  auto add = [&missing](const char* what) {
    if (!missing.empty())
      missing += ", ";
    missing += what;
  };
  // The input panel takes the place of the layer surface, and its input method that of the virtual
  // keyboard, so neither is required then.
  if (!InputPanel()) {
    if (globals_.layerShell == nullptr)
      add("zwlr_layer_shell_v1 (to dock the panel)");
    if (globals_.virtualKeyboard == nullptr)
      add("zwp_virtual_keyboard_v1 (to type)");
  }
  if (globals_.compositor == nullptr || globals_.shm == nullptr)
    add("wl_compositor and wl_shm (to show the panel)");
  if (globals_.seat == nullptr)
    add("wl_seat (for input)");
  return missing;
}

int WaylandConnection::Fd() const {
  return wl_display_get_fd(display_);
}

bool WaylandConnection::DispatchPending() {
  // wl_display_prepare_read refuses while events wait in the queue. Dispatching them and trying
  // again leaves the queue empty and the read announced.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0)
      return false;
  }
  pollfd pfd{Fd(), POLLIN, 0};
  // The zero timeout keeps this from blocking. An announced read must end in either
  // wl_display_read_events or wl_display_cancel_read, or another reader of this display would wait
  // for it.
  if (poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0) {
    if (wl_display_read_events(display_) < 0)
      return false;
  } else {
    wl_display_cancel_read(display_);
  }
  // Reading only queues the events; the handlers run here. The flush then sends the requests they
  // made.
  return wl_display_dispatch_pending(display_) >= 0 && Flush();
}

bool WaylandConnection::Flush() {
  // EAGAIN means the socket's buffer is full, not that the connection broke: the rest stays queued
  // for a later flush.
  return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

namespace {
void OnSyncDone(void* data, wl_callback*, uint32_t) {
  *static_cast<bool*>(data) = true;
}
const wl_callback_listener kSyncListener = {OnSyncDone};
}  // namespace

// The compositor answers a sync after the requests sent before it, so its done event shows they
// were handled. Unlike wl_display_roundtrip this gives up on a silent compositor. False covers
// both that and a broken connection.
bool WaylandConnection::Roundtrip(int timeoutMs) {
  bool done = false;
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &kSyncListener, &done);
  bool alive = true;
  for (int waited = 0; !done && alive && waited < timeoutMs;) {
    // Repeated on each pass, since handlers queue requests of their own, such as OnGlobal's binds.
    alive = Flush();
    while (alive && wl_display_prepare_read(display_) != 0)
      alive = wl_display_dispatch_pending(display_) >= 0;
    // Dispatching in the loop above may already have set done. If the connection is alive, the
    // loop ended with a read announced, which must be cancelled; if it is not, there is none to
    // cancel.
    if (!alive || done) {
      if (alive)
        wl_display_cancel_read(display_);
      break;
    }
    // Short steps add up to the limit: with the default 2000 ms, 40 polls that bring nothing end
    // the wait.
    constexpr int kStepMs = 50;
    pollfd pfd{Fd(), POLLIN, 0};
    if (poll(&pfd, 1, kStepMs) > 0) {
      alive = wl_display_read_events(display_) >= 0;
    } else {
      wl_display_cancel_read(display_);
      waited += kStepMs;
    }
    alive = alive && wl_display_dispatch_pending(display_) >= 0;
  }
  // Gone before it returns, so a late answer never reaches `done`.
  wl_callback_destroy(callback);
  return done;
}

// On success the connection stays in `kept` for the next Open. Calling this again takes that same
// connection out, checks it and puts it back. On failure nothing is kept, and *why comes from Open
// or is built below.
bool WaylandUsable(std::string* why) {
  WaylandConnection* connection = WaylandConnection::Open(why);
  if (connection == nullptr)
    return false;
  std::string missing = connection->MissingProtocols();
  if (missing.empty()) {
    kept.reset(connection);  // the host takes it over
    return true;
  }
  *why = "the Wayland compositor offers no " + missing;
  // Must come before the delete, as it reads the connection's globals. The hint is added only when
  // the protocol was announced but not bound.
  if (connection->Globals().contextInput == nullptr && connection->Globals().contextInputOffered)
    *why +=
        "; its zwp_input_method_v1 serves only the input method it starts itself (weston: "
        "[input-method] path=siphost in weston.ini)";
  delete connection;
  return false;
}
