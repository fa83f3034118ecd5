// Taps the output through a zwlr_virtual_pointer_v1, as a finger on a touch screen would
// with a mouse's left button. Reads lines "tap X Y" (output pixels) from standard input and
// answers "tapped T" for each once the compositor has handled it, T the monotonic time of the
// press in microseconds; "READY" once the pointer is there. "right X Y" clicks the right
// button there instead.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  wl_output* output = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
  int width = 0, height = 0;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  int modeWidth = 0, modeHeight = 0;  // width and height are these, swapped when
  bool turned = false;                // the output is turned a quarter
};

void OnGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t transform) {
  static_cast<Globals*>(data)->turned = (transform & 1) != 0;
}
void OnMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
    static_cast<Globals*>(data)->modeWidth = w;
    static_cast<Globals*>(data)->modeHeight = h;
  }
}
// The output as the pointer's extent sees it: turned a quarter, its sides swap.
void OnDone(void* data, wl_output*) {
  auto* g = static_cast<Globals*>(data);
  g->width = g->turned ? g->modeHeight : g->modeWidth;
  g->height = g->turned ? g->modeWidth : g->modeHeight;
}
void OnScale(void*, wl_output*, int32_t) {}
void OnText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnDone, OnScale, OnText, OnText};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && g->seat == nullptr) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && g->output == nullptr) {
    g->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    wl_output_add_listener(g->output, &kOutputListener, g);
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

long long NowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

uint32_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The roundtrip after a motion may bring a change of the output since the last tap (a new
// mode or a turn): the motion goes again in the output as it is now.
void MoveAgain(zwlr_virtual_pointer_v1* pointer, wl_display* display, const Globals& g, int x,
               int y) {
  zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), uint32_t(x), uint32_t(y),
                                          uint32_t(g.width), uint32_t(g.height));
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
}

// A virtual keyboard with the US keymap; nullptr where xkbcommon cannot make it.
zwp_virtual_keyboard_v1* HardwareKeyboard(const Globals& g) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_rule_names names{nullptr, nullptr, "us", nullptr, nullptr};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  char* text =
      keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  if (text == nullptr || g.keyboards == nullptr) {
    std::free(text);
    return nullptr;
  }
  size_t size = std::strlen(text) + 1;
  int fd = memfd_create("wl-tap-keymap", MFD_CLOEXEC);
  bool written = fd >= 0 && write(fd, text, size) == ssize_t(size);
  std::free(text);
  if (!written)
    return nullptr;
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
  close(fd);
  return keyboard;
}

// wl_tap --keyboard stands for a hardware keyboard instead (a virtual keyboard with the US
// keymap, there for the whole run): lines "key CODE" press and release the evdev key CODE,
// each answered "keyed" once the compositor has handled it; "READY" once it is there.
int RunKeyboard(wl_display* display, const Globals& g) {
  zwp_virtual_keyboard_v1* keyboard = HardwareKeyboard(g);
  if (keyboard == nullptr) {
    std::fprintf(stderr, "wl_tap: no virtual keyboard with the US keymap\n");
    return 1;
  }
  wl_display_roundtrip(display);
  std::printf("READY\n");
  std::fflush(stdout);
  std::string word;
  uint32_t code;
  while (std::cin >> word >> code) {
    if (word != "key")
      return 2;
    for (uint32_t state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED})
      zwp_virtual_keyboard_v1_key(keyboard, NowMs(), code, state);
    wl_display_roundtrip(display);
    std::printf("keyed\n");
    std::fflush(stdout);
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_roundtrip(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wl_tap: no Wayland display\n");
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &g);
  wl_display_roundtrip(display);
  wl_display_roundtrip(display);
  if (g.manager == nullptr || g.width <= 0) {
    std::fprintf(stderr, "wl_tap: the compositor offers no zwlr_virtual_pointer_v1 or output\n");
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--keyboard") == 0)
    return RunKeyboard(display, g);
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
  wl_display_roundtrip(display);
  std::printf("READY\n");
  std::fflush(stdout);
  std::string word;
  int x, y;
  while (std::cin >> word >> x >> y) {
    if (word != "tap" && word != "right")
      return 2;
    const uint32_t button = word == "tap" ? BTN_LEFT : BTN_RIGHT;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), uint32_t(x), uint32_t(y),
                                            uint32_t(g.width), uint32_t(g.height));
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    MoveAgain(pointer, display, g, x, y);
    long long pressedAt = NowUs();
    zwlr_virtual_pointer_v1_button(pointer, NowMs(), button, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    zwlr_virtual_pointer_v1_button(pointer, NowMs(), button, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    std::printf("tapped %lld\n", pressedAt);
    std::fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  return 0;
}
