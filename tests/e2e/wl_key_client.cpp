// A Wayland window that takes the keyboard focus and prints every key press it receives,
// read through xkbcommon with the keymap the compositor sent:
//   KEY <keysym name> <modifiers, '+'-joined, or -> "<UTF-8 text, \xNN for controls>"
// (with --times followed by the monotonic time of its arrival in microseconds)
// and "SIZE <width> <height>" for each configure, "READY" each time it gains the keyboard
// focus, "NO KEYBOARD" when the seat's last keyboard went. With
// --text-input it also has a text input (text-input-v3) that lines "enable" and "disable"
// on standard input switch, and prints "COMMIT "<text>"" for each committed string. With
// --text-input-v1 the text input is a zwp_text_input_v1 instead ("enable" activates it on the
// window and asks for the input panel, "disable" deactivates it), which also prints
//   KEYSYM <keysym name> <pressed|released> <modifiers from its map, '+'-joined, or ->
// for each keysym, "PANEL <state>" as the input panel's state changes, and "STALE <serial>"
// for a commit or keysym that names another state than the latest one committed.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "text-input-unstable-v1-client-protocol.h"
#include "text-input-unstable-v3-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Opens one window on the compositor and turns the events it receives into lines on standard
// output. main binds the globals, attaches the listeners, commits a bare surface and then loops
// over the display connection and standard input until its time is up. The listener callbacks
// share this structure: the keymap callback builds the state that key events are read with, and
// configure events set the size that Draw uses. Commands from standard input reach whichever text
// input was created, and the serial and pending text kept here tie its requests to the events that
// answer them.
struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zwp_text_input_manager_v3* textInputs = nullptr;
  zwp_text_input_v3* textInput = nullptr;
  zwp_text_input_manager_v1* textInputsV1 = nullptr;
  zwp_text_input_v1* textInputV1 = nullptr;
  std::vector<std::string> modifierNames;  // of the keysym's modifier bits, from the map
  uint32_t stateSerial = 0;                // of the text input's latest committed state
  // Gathered by OnCommitString, then printed and emptied by OnTextDone.
  std::string pendingCommit;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  // Used until the compositor suggests a size of its own.
  int width = 300, height = 200;
  bool textWanted = false;  // the text input enabled by the last command
  bool times = false;       // each KEY line ends with the monotonic time in microseconds
};

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes after each line, because output to a pipe or file is otherwise held in a buffer and a
// waiting reader would see it late.
void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// Makes a fresh buffer of the current size for every configure. At 300 by 200 the stride is 1200
// bytes and the buffer 240000.
void Draw(Client* c) {
  int stride = c->width * 4;
  size_t size = size_t(stride) * size_t(c->height);
  int fd = memfd_create("wl-key-client", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, off_t(size)) != 0)
    std::exit(1);
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // All four bytes of a pixel are equal, so the window is a plain light grey whatever the byte
  // order.
  std::memset(pixels, 0xCC, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(c->shm, fd, int32_t(size));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, c->width, c->height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive on the compositor's side, and the library duplicated
  // the descriptor when it queued the request, so both can go here.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(c->surface, buffer, 0, 0);
  wl_surface_damage_buffer(c->surface, 0, 0, c->width, c->height);
  // Attach and damage are only pending state until this commit applies them together.
  wl_surface_commit(c->surface);
}

// Keeps every printed text on one line and its closing quote unambiguous: a quote followed by a
// newline becomes \"\x0A. Bytes of 0x80 and above pass unchanged, so UTF-8 stays readable.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    // Where char is signed, UTF-8 bytes would be negative and pass for controls in the test below.
    unsigned char ch = static_cast<unsigned char>(*p);
    if (ch < 0x20 || ch == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      out += hex;
    } else if (ch == '"' || ch == '\\') {
      out += '\\';
      out += char(ch);
    } else {
      out += char(ch);
    }
  }
  return out;
}

// The order is that of the table, not that of pressing: Control held first and Shift second still
// prints Shift before Control.
std::string Modifiers(xkb_state* state) {
  static const char* const kNames[] = {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT,
                                       XKB_MOD_NAME_LOGO};
  std::string out;
  for (const char* name : kNames) {
    // The result is negative for a modifier the keymap lacks, so a plain truth test would count it
    // as active.
    if (xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0)
      out += std::string(out.empty() ? "" : "+") + name;
  }
  return out.empty() ? "-" : out;
}

// The descriptor belongs to the client once received, so it is closed on every path, including the
// one for an unknown format.
void OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto* c = static_cast<Client*>(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED)
    return;
  // Compiled before the old map is dropped, so a map that fails to compile leaves the previous one
  // in use.
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(c->context, static_cast<const char*>(text),
                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap == nullptr)
    return;
  if (c->state != nullptr)
    xkb_state_unref(c->state);
  if (c->keymap != nullptr)
    xkb_keymap_unref(c->keymap);
  c->keymap = keymap;
  // The new state starts with no modifiers held; OnModifiers fills them in.
  c->state = xkb_state_new(keymap);
}

void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
  Print("READY\n");
}
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

// Releases are skipped, and so are keys that arrive before a usable keymap. Repeats are left to
// clients by the protocol and not generated here, so a held key prints one line.
void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  auto* c = static_cast<Client*>(data);
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || c->state == nullptr)
    return;
  // The protocol sends evdev codes, and XKB keycodes lie 8 higher: evdev 30 is looked up as 38.
  xkb_keycode_t keycode = key + 8;
  xkb_keysym_t sym = xkb_state_key_get_one_sym(c->state, keycode);
  char name[64];
  xkb_keysym_get_name(sym, name, sizeof name);
  char text[64];
  // Text follows the modifiers while the keysym keeps its name: Control with a yields the name a
  // and the text \x01. A key without text gives an empty string.
  xkb_state_key_get_utf8(c->state, keycode, text, sizeof text);
  if (c->times) {
    timespec now;
    // This clock is shared by all processes on the machine, so the printed time can be compared
    // with one taken elsewhere. 2 s and 5000 ns print as 2000005.
    clock_gettime(CLOCK_MONOTONIC, &now);
    Print("KEY %s %s \"%s\" %lld\n", name, Modifiers(c->state).c_str(), Escaped(text).c_str(),
          static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
    return;
  }
  Print("KEY %s %s \"%s\"\n", name, Modifiers(c->state).c_str(), Escaped(text).c_str());
}

// The compositor sends finished modifier masks, so key events never update the state themselves;
// OnKey reads whatever was set here last.
void OnModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                 uint32_t locked, uint32_t group) {
  auto* c = static_cast<Client*>(data);
  if (c->state != nullptr)
    xkb_state_update_mask(c->state, depressed, latched, locked, 0, 0, group);
}
void OnRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter,     OnLeave,
                                                OnKey,    OnModifiers, OnRepeat};

void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};
// Null while the client holds no keyboard. OnCapabilities compares it with the seat's report, so a
// repeated report neither makes a second keyboard nor prints twice.
wl_keyboard* keyboard = nullptr;

// The keyboard may come only with the first keyboard device (the input panel's), and goes
// with the last one: as toolkits do, the client lets its keyboard go then and asks for a new
// one when a keyboard device comes again (a restarted input panel's).
void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  // The event carries the seat's whole set of capabilities, not a change; a pointer being added
  // arrives with the keyboard bit still set and takes neither branch.
  bool has = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (has && keyboard == nullptr) {
    keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard, &kKeyboardListener, data);
  } else if (!has && keyboard != nullptr) {
    wl_keyboard_release(keyboard);
    keyboard = nullptr;
    Print("NO KEYBOARD\n");
  }
}

// A compositor may treat a client that leaves pings unanswered as hung.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener = {OnPing};

// Ends a configure sequence whose size OnToplevelConfigure has already stored. The acknowledgement
// must precede the commit in Draw, and the first buffer may be attached only after the first
// configure, so drawing starts here and not in main.
void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* c = static_cast<Client*>(data);
  xdg_surface_ack_configure(surface, serial);
  Draw(c);
}
const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* c = static_cast<Client*>(data);
  // A zero means the client may choose; the present size is kept and no SIZE line is printed.
  if (width > 0 && height > 0) {
    c->width = width;
    c->height = height;
    Print("SIZE %d %d\n", width, height);
  }
}
void OnToplevelClose(void*, xdg_toplevel*) {
  std::exit(0);
}
void OnBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnWmCapabilities(void*, xdg_toplevel*, wl_array*) {}
// The last two entries fill slots of the generated structure; their events belong to later
// versions than the version 1 bound in OnGlobal.
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnBounds,
                                                 OnWmCapabilities};

// Runs for each global during the first round trip and leaves the pointers of absent ones null for
// main to check. Compositor version 4 is needed for wl_surface_damage_buffer, and a seat of at
// least 3 for releasing the keyboard. Only the first seat is taken.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* c = static_cast<Client*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    c->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c->seat == nullptr)
    c->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
  else if (std::strcmp(interface, zwp_text_input_manager_v3_interface.name) == 0)
    c->textInputs = static_cast<zwp_text_input_manager_v3*>(
        wl_registry_bind(registry, name, &zwp_text_input_manager_v3_interface, 1));
  else if (std::strcmp(interface, zwp_text_input_manager_v1_interface.name) == 0)
    c->textInputsV1 = static_cast<zwp_text_input_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_text_input_manager_v1_interface, 1));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    c->wmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

// Enabling resets the input's state, so the content type is sent again each time; neither takes
// effect before the commit.
void EnableTextInput(Client* c) {
  zwp_text_input_v3_enable(c->textInput);
  zwp_text_input_v3_set_content_type(c->textInput, ZWP_TEXT_INPUT_V3_CONTENT_HINT_NONE,
                                     ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_NORMAL);
  zwp_text_input_v3_commit(c->textInput);
}
// The compositor may take the text input's focus away and give it back (when the input
// method changes); as toolkits do, an input the client wants enabled is enabled again.
void OnTextEnter(void* data, zwp_text_input_v3*, wl_surface*) {
  auto* c = static_cast<Client*>(data);
  if (c->textWanted)
    EnableTextInput(c);
}
void OnTextLeave(void*, zwp_text_input_v3*, wl_surface*) {}
void OnPreedit(void*, zwp_text_input_v3*, const char*, int32_t, int32_t) {}
// In version 3 the text counts only once the done event arrives, so it is held back until then. A
// null text adds nothing.
void OnCommitString(void* data, zwp_text_input_v3*, const char* text) {
  static_cast<Client*>(data)->pendingCommit += text != nullptr ? text : "";
}
void OnDeleteSurrounding(void*, zwp_text_input_v3*, uint32_t, uint32_t) {}
// Done events also close changes without committed text, such as a preedit, and those print
// nothing.
void OnTextDone(void* data, zwp_text_input_v3*, uint32_t) {
  auto* c = static_cast<Client*>(data);
  if (!c->pendingCommit.empty())
    Print("COMMIT \"%s\"\n", Escaped(c->pendingCommit.c_str()).c_str());
  c->pendingCommit.clear();
}
const zwp_text_input_v3_listener kTextInputListener = {
    OnTextEnter, OnTextLeave, OnPreedit, OnCommitString, OnDeleteSurrounding, OnTextDone};

void OnV1Enter(void*, zwp_text_input_v1*, wl_surface*) {}
void OnV1Leave(void*, zwp_text_input_v1*) {}
// The array holds zero-terminated names back to back, and a name's position is its bit number:
// "Shift\0Control\0" makes Shift bit 0 and Control bit 1. The new map replaces the old one
// entirely.
void OnV1ModifiersMap(void* data, zwp_text_input_v1*, wl_array* map) {
  auto* c = static_cast<Client*>(data);
  c->modifierNames.clear();
  const char* p = static_cast<const char*>(map->data);
  const char* end = p + map->size;
  while (p < end) {
    // Bounded by the bytes left, so a last name without a terminator ends at the end of the array.
    size_t length = strnlen(p, size_t(end - p));
    c->modifierNames.emplace_back(p, length);
    p += length + 1;
  }
}
void OnV1PanelState(void*, zwp_text_input_v1*, uint32_t state) {
  Print("PANEL %u\n", state);
}
void OnV1Preedit(void*, zwp_text_input_v1*, uint32_t, const char*, const char*) {}
void OnV1PreeditStyling(void*, zwp_text_input_v1*, uint32_t, uint32_t, uint32_t) {}
void OnV1PreeditCursor(void*, zwp_text_input_v1*, int32_t) {}
// Only reports the mismatch; the callers go on to print the event itself, so a STALE line comes
// just before the line it concerns.
void CheckSerial(Client* c, uint32_t serial) {
  if (serial != c->stateSerial)
    Print("STALE %u\n", serial);
}
// Version 1 has no done event to wait for, so the text is printed at once and pendingCommit plays
// no part.
void OnV1CommitString(void* data, zwp_text_input_v1*, uint32_t serial, const char* text) {
  CheckSerial(static_cast<Client*>(data), serial);
  Print("COMMIT \"%s\"\n", Escaped(text != nullptr ? text : "").c_str());
}
void OnV1CursorPosition(void*, zwp_text_input_v1*, int32_t, int32_t) {}
void OnV1DeleteSurrounding(void*, zwp_text_input_v1*, int32_t, uint32_t) {}
// Takes the modifiers from the event, not from the keyboard's state. With Shift and Control mapped
// in that order, a mask of 2 prints Control.
void OnV1Keysym(void* data, zwp_text_input_v1*, uint32_t serial, uint32_t, uint32_t sym,
                uint32_t state, uint32_t modifiers) {
  auto* c = static_cast<Client*>(data);
  CheckSerial(c, serial);
  std::string mods;
  // Stops at 32 because shifting a 32-bit value by its width or more is undefined.
  for (size_t i = 0; i < c->modifierNames.size() && i < 32; ++i) {
    if ((modifiers & (1u << i)) != 0)
      mods += (mods.empty() ? "" : "+") + c->modifierNames[i];
  }
  char name[64];
  xkb_keysym_get_name(sym, name, sizeof name);
  Print("KEYSYM %s %s %s\n", name, state == WL_KEYBOARD_KEY_STATE_PRESSED ? "pressed" : "released",
        mods.empty() ? "-" : mods.c_str());
}
void OnV1Language(void*, zwp_text_input_v1*, uint32_t, const char*) {}
void OnV1TextDirection(void*, zwp_text_input_v1*, uint32_t, uint32_t) {}
const zwp_text_input_v1_listener kTextInputV1Listener = {OnV1Enter,          OnV1Leave,
                                                         OnV1ModifiersMap,   OnV1PanelState,
                                                         OnV1Preedit,        OnV1PreeditStyling,
                                                         OnV1PreeditCursor,  OnV1CommitString,
                                                         OnV1CursorPosition, OnV1DeleteSurrounding,
                                                         OnV1Keysym,         OnV1Language,
                                                         OnV1TextDirection};

void TextInputV1Command(Client* c, const std::string& command) {
  if (command == "enable") {
    // As an editor does: the field's kind and its state, under a new serial.
    zwp_text_input_v1_activate(c->textInputV1, c->seat, c->surface);
    zwp_text_input_v1_show_input_panel(c->textInputV1);
    zwp_text_input_v1_set_content_type(c->textInputV1, ZWP_TEXT_INPUT_V1_CONTENT_HINT_NONE,
                                       ZWP_TEXT_INPUT_V1_CONTENT_PURPOSE_NORMAL);
    // Raised before sending, so the stored number equals the one the compositor was given: the
    // first enable sends 1, and CheckSerial then expects 1.
    zwp_text_input_v1_commit_state(c->textInputV1, ++c->stateSerial);
  } else if (command == "disable") {
    zwp_text_input_v1_deactivate(c->textInputV1, c->seat);
  } else {
    return;
  }
  // Completes the word to ENABLED or DISABLED. It says the requests were queued, not that the
  // compositor has acted on them.
  Print("%sD\n", command == "enable" ? "ENABLE" : "DISABLE");
}

// The version 1 input takes every command if both kinds were created. A line other than "enable"
// or "disable" is dropped without output.
void TextInputCommand(Client* c, const std::string& command) {
  if (c->textInputV1 != nullptr) {
    TextInputV1Command(c, command);
    return;
  }
  if (c->textInput == nullptr)
    return;
  if (command == "enable") {
    // Remembered beyond this call so that OnTextEnter can enable the input again when focus
    // returns.
    c->textWanted = true;
    EnableTextInput(c);
  } else if (command == "disable") {
    // Cleared so that a later enter event leaves the input disabled.
    c->textWanted = false;
    zwp_text_input_v3_disable(c->textInput);
    zwp_text_input_v3_commit(c->textInput);
  } else {
    return;
  }
  Print("%sD\n", command == "enable" ? "ENABLE" : "DISABLE");
}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

// Returns 0 when the time is up and 1 when the display, a needed global or the connection fails.
int main(int argc, char** argv) {
  int seconds = 30;
  bool textInput = false;
  bool textInputV1 = false;
  bool times = false;
  // Unknown arguments are passed over, as is a --seconds with no value after it.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      seconds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--text-input") == 0)
      textInput = true;
    else if (std::strcmp(argv[i], "--text-input-v1") == 0)
      textInputV1 = true;
    else if (std::strcmp(argv[i], "--times") == 0)
      times = true;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wl_key_client: no Wayland display\n");
    return 1;
  }
  Client c;
  c.times = times;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &c);
  // Waits until the compositor has announced its globals; a pointer still null afterwards means
  // the global was not offered.
  wl_display_roundtrip(display);
  if (c.compositor == nullptr || c.shm == nullptr || c.seat == nullptr || c.wmBase == nullptr) {
    std::fprintf(stderr, "wl_key_client: the compositor lacks a global it needs\n");
    return 1;
  }
  xdg_wm_base_add_listener(c.wmBase, &kWmBaseListener, &c);
  // The library discards events for an object without a listener, so each one is attached before
  // events are next dispatched.
  wl_seat_add_listener(c.seat, &kSeatListener, &c);
  if (textInput) {
    if (c.textInputs == nullptr) {
      std::fprintf(stderr, "wl_key_client: the compositor offers no text-input-v3\n");
      return 1;
    }
    // A version 3 input is tied to the seat when it is made; a version 1 input gets its seat only
    // on activation.
    c.textInput = zwp_text_input_manager_v3_get_text_input(c.textInputs, c.seat);
    zwp_text_input_v3_add_listener(c.textInput, &kTextInputListener, &c);
  }
  if (textInputV1) {
    if (c.textInputsV1 == nullptr) {
      std::fprintf(stderr, "wl_key_client: the compositor offers no text-input-v1\n");
      return 1;
    }
    c.textInputV1 = zwp_text_input_manager_v1_create_text_input(c.textInputsV1);
    zwp_text_input_v1_add_listener(c.textInputV1, &kTextInputV1Listener, &c);
  }
  c.surface = wl_compositor_create_surface(c.compositor);
  c.xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, c.surface);
  xdg_surface_add_listener(c.xdgSurface, &kSurfaceListener, &c);
  c.toplevel = xdg_surface_get_toplevel(c.xdgSurface);
  xdg_toplevel_add_listener(c.toplevel, &kToplevelListener, &c);
  xdg_toplevel_set_title(c.toplevel, "wl_key_client");
  // This commit carries no buffer; it asks for the first configure, which leads to the first Draw.
  wl_surface_commit(c.surface);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string input;
  // Without a text input there are no commands to take, so standard input is not even polled.
  bool stdinOpen = textInput || textInputV1;
  while (std::chrono::steady_clock::now() < end) {
    // Requests made by callbacks and commands wait in the library's buffer; sending them before
    // the poll keeps the client from waiting for replies to requests that never left.
    wl_display_flush(display);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {0, POLLIN, 0}};
    // The 100 ms limit lets the loop notice its deadline when nothing arrives.
    if (poll(fds, stdinOpen ? 2 : 1, 100) > 0) {
      if ((fds[0].revents & POLLIN) != 0 && wl_display_dispatch(display) < 0)
        return 1;
      // A closed pipe may report only a hang-up. The read then returns 0 and polling of this input
      // stops; otherwise poll would return at once on every pass. The window stays open until the
      // deadline.
      if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
        char chunk[256];
        ssize_t n = read(0, chunk, sizeof chunk);
        if (n <= 0)
          stdinOpen = false;
        // A line may span reads: "ena" followed by "ble\n" runs one enable. Text with no final
        // newline is never run.
        for (ssize_t i = 0; i < n; ++i) {
          if (chunk[i] != '\n') {
            input += chunk[i];
            continue;
          }
          TextInputCommand(&c, input);
          input.clear();
        }
      }
    }
    // Handles events already queued in memory, without reading the socket.
    wl_display_dispatch_pending(display);
  }
  return 0;
}
