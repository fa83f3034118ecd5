// The compositor's zwp_input_method_v1 and the context of the active text input.
#include "host/wayland/input_method_v1.h"

#include <wayland-client.h>

#include <cstring>
#include <ctime>

#include "host/wayland/wayland_connection.h"
#include "input-method-unstable-v1-client-protocol.h"

namespace {

// Follows the compositor's activations and types into the context they bring. Activated stores the
// context, StateCommitted keeps its latest serial, and CommitString and Keysym send that serial
// with each request until Deactivated drops the context. A non-null context_ is what being active
// means, and this object destroys each context it is handed.
InputMethodV1* Self(void* data) {
  return static_cast<InputMethodV1*>(data);
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days; 5 s and 250000000 ns give
// 5250.
uint32_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The entries stand in the protocol's event order. Events without use still need a function, since
// libwayland aborts on a null handler.
const zwp_input_method_context_v1_listener kContextListener = {
    [](void*, zwp_input_method_context_v1*, const char*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_context_v1*) {},
    [](void*, zwp_input_method_context_v1*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_context_v1*, uint32_t, uint32_t) {},
    [](void* data, zwp_input_method_context_v1*, uint32_t serial) {
      Self(data)->StateCommitted(serial);
    },
    [](void*, zwp_input_method_context_v1*, const char*) {},
};

const zwp_input_method_v1_listener kListener = {
    [](void* data, zwp_input_method_v1*, zwp_input_method_context_v1* context) {
      Self(data)->Activated(context);
    },
    [](void* data, zwp_input_method_v1*, zwp_input_method_context_v1* context) {
      Self(data)->Deactivated(context);
    },
};

// The names of the modifier bits, in their order (kShift, kControl, kAlt, kLogo).
void SendModifiersMap(zwp_input_method_context_v1* context) {
  // A name's position is its bit number: Mod1 is at index 2, so it is bit 4, kAlt. sizeof counts
  // the closing NUL too, which ends the last name, 24 bytes in all.
  static const char kNames[] = "Shift\0Control\0Mod1\0Mod4";
  wl_array map;
  wl_array_init(&map);
  void* at = wl_array_add(&map, sizeof kNames);
  if (at != nullptr) {
    std::memcpy(at, kNames, sizeof kNames);
    zwp_input_method_context_v1_modifiers_map(context, &map);
  }
  wl_array_release(&map);
}

}  // namespace

InputMethodV1* InputMethodV1::Open(WaylandConnection* connection) {
  zwp_input_method_v1* method = connection->Globals().contextInput;
  if (method == nullptr)
    return nullptr;
  auto* self = new InputMethodV1(connection);
  // A libwayland proxy takes a single listener, so Open is for one call per connection.
  zwp_input_method_v1_add_listener(method, &kListener, self);
  return self;
}

InputMethodV1::~InputMethodV1() {
  if (context_ != nullptr)
    zwp_input_method_context_v1_destroy(context_);
  connection_->Flush();
}

void InputMethodV1::Activated(zwp_input_method_context_v1* context) {
  // A new activation replaces a context the compositor did not end first.
  bool was = context_ != nullptr;
  if (was)
    zwp_input_method_context_v1_destroy(context_);
  context_ = context;
  // The old serial belonged to the previous context; the new one counts from its own commit_state
  // events.
  serial_ = 0;
  zwp_input_method_context_v1_add_listener(context_, &kContextListener, this);
  SendModifiersMap(context_);
  connection_->Flush();
  // Replacing a context keeps the input active, so the callback hears only the change from none.
  if (!was && activation_)
    activation_(true);
}

void InputMethodV1::Deactivated(zwp_input_method_context_v1* context) {
  if (context != context_) {
    // libwayland passes null for an object already destroyed on this side, such as a context
    // Activated replaced.
    if (context != nullptr)
      zwp_input_method_context_v1_destroy(context);
    return;
  }
  zwp_input_method_context_v1_destroy(context_);
  // Cleared before the callback runs, so Active() is already false inside it.
  context_ = nullptr;
  connection_->Flush();
  if (activation_)
    activation_(false);
}

bool InputMethodV1::CommitString(const std::string& text) {
  if (context_ == nullptr)
    return false;
  zwp_input_method_context_v1_commit_string(context_, serial_, text.c_str());
  connection_->Flush();
  return true;
}

bool InputMethodV1::Keysym(uint32_t keysym, bool pressed, uint32_t modifiers) {
  if (context_ == nullptr)
    return false;
  zwp_input_method_context_v1_keysym(
      context_, serial_, NowMs(), keysym,
      pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED, modifiers);
  connection_->Flush();
  return true;
}
