#pragma once
// The connection to the Wayland compositor and the globals the host uses from it.
#include <cstdint>
#include <functional>
#include <string>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_layer_shell_v1;
struct zwp_input_method_manager_v2;
struct zwp_input_method_v1;
struct zwp_input_panel_v1;
struct zwp_virtual_keyboard_manager_v1;

struct WaylandGlobals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  uint32_t seatCapabilities = 0;
  std::function<void(uint32_t)> seatCapabilitiesChanged;  // pointer or touch came or went
  wl_output* output = nullptr;
  int outputWidth = 0;  // of the first output's current mode, in pixels
  int outputHeight = 0;
  int outputWidthMm = 0;  // its physical size; 0 where the compositor does not know it
  int outputHeightMm = 0;
  int outputLogicalWidth = 0;   // the output's size in surface coordinates (xdg-output), 0
  int outputLogicalHeight = 0;  // where the compositor does not tell it
  bool outputTurned = false;    // a quarter turn: the mode and the millimetres swap on screen
  int outputScale = 1;          // wl_output's integer scale: buffer pixels per surface pixel
  std::function<void()> outputChanged;  // after the output told a change (its done event)
  // What the output has told since its last done event; the fields above take it at done,
  // so a change is seen whole (a new mode together with its logical size).
  struct OutputState {
    int width = 0, height = 0, widthMm = 0, heightMm = 0, logicalWidth = 0, logicalHeight = 0;
    bool turned = false;
    int scale = 1;
  } outputPending;
  wp_fractional_scale_manager_v1* fractionalScale = nullptr;  // optional
  wp_viewporter* viewporter = nullptr;                        // optional
  zxdg_output_manager_v1* xdgOutputs = nullptr;               // optional
  zxdg_output_v1* xdgOutput = nullptr;                        // of `output`
  zwlr_layer_shell_v1* layerShell = nullptr;
  zwp_virtual_keyboard_manager_v1* virtualKeyboard = nullptr;
  zwp_input_method_manager_v2* inputMethod = nullptr;
  // The input method the compositor started itself (weston, KWin): bound only then, since
  // the compositor refuses it to other clients, with the input panel that goes with it.
  zwp_input_method_v1* contextInput = nullptr;
  zwp_input_panel_v1* inputPanel = nullptr;
  bool contextInputOffered = false;  // listed, though perhaps not for us
};

class WaylandConnection {
 public:
  // Connects to $WAYLAND_DISPLAY (or the socket the compositor handed over in
  // $WAYLAND_SOCKET, which serves once: WaylandUsable keeps that connection for this call)
  // and reads the globals; nullptr with *error when no compositor answers.
  static WaylandConnection* Open(std::string* error);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // Empty when the compositor offers what the panel and typing need, else which protocols
  // it lacks.
  std::string MissingProtocols() const;
  // Whether the panel is the input panel of the compositor's own input method
  // (zwp_input_panel_v1, typing through zwp_input_method_v1) rather than a layer surface.
  bool InputPanel() const;

  wl_display* Display() const { return display_; }
  const WaylandGlobals& Globals() const { return globals_; }
  WaylandGlobals& Globals() { return globals_; }
  // The file descriptor to watch for events.
  int Fd() const;
  // Reads and dispatches what has arrived without blocking; false once the connection broke.
  bool DispatchPending();
  // Sends what is queued; false once the connection broke.
  bool Flush();
  // Waits (at most timeoutMs in all) until the compositor has handled every request sent.
  bool Roundtrip(int timeoutMs = 2000);

 private:
  WaylandConnection(wl_display* display, bool started);
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);

  wl_display* display_;
  bool started_;  // by the compositor, on the socket it handed over
  wl_registry* registry_ = nullptr;
  WaylandGlobals globals_;
};

// Whether a compositor at $WAYLAND_DISPLAY answers and offers what the host needs; when it
// does not, *why says so.
bool WaylandUsable(std::string* why);
