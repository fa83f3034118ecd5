// The zwp_input_method_v2 of the seat.
#include "host/wayland/input_method.h"

#include <wayland-client.h>

#include "host/wayland/wayland_connection.h"
#include "input-method-unstable-v2-client-protocol.h"

namespace {

InputMethod* Self(void* data) {
  return static_cast<InputMethod*>(data);
}

const zwp_input_method_v2_listener kListener = {
    [](void* data, zwp_input_method_v2*) { Self(data)->Activate(true); },
    [](void* data, zwp_input_method_v2*) { Self(data)->Activate(false); },
    [](void* data, zwp_input_method_v2*, const char*, uint32_t, uint32_t) { Self(data)->State(); },
    [](void* data, zwp_input_method_v2*, uint32_t) { Self(data)->State(); },
    [](void* data, zwp_input_method_v2*, uint32_t, uint32_t) { Self(data)->State(); },
    [](void* data, zwp_input_method_v2*) { Self(data)->Done(); },
    [](void* data, zwp_input_method_v2*) { Self(data)->Unavailable(); },
};

}  // namespace

InputMethod* InputMethod::Open(WaylandConnection* connection) {
  const WaylandGlobals& g = connection->Globals();
  if (g.inputMethod == nullptr || g.seat == nullptr)
    return nullptr;
  zwp_input_method_v2* method = zwp_input_method_manager_v2_get_input_method(g.inputMethod, g.seat);
  return new InputMethod(connection, method);
}

InputMethod::InputMethod(WaylandConnection* connection, zwp_input_method_v2* method)
    : connection_(connection), method_(method) {
  zwp_input_method_v2_add_listener(method_, &kListener, this);
}

InputMethod::~InputMethod() {
  zwp_input_method_v2_destroy(method_);
  connection_->Flush();
}

void InputMethod::Activate(bool active) {
  pendingActive_ = active;
  told_ = true;
}

void InputMethod::Done() {
  ++serial_;
  // A text input enabled before this input method existed (siphost started or restarted
  // under it) is never announced: the compositor tells an activation only when a text input
  // turns enabled, and it stays enabled while the input method changes. What does come is
  // its state, which a compositor tells only for an enabled text input; until the first
  // activation or deactivation, that state stands for the activation.
  if (!told_ && pendingState_)
    pendingActive_ = true;
  pendingState_ = false;
  bool changed = pendingActive_ != active_;
  active_ = pendingActive_ && available_;
  if (changed && activation_)
    activation_(active_);
}

void InputMethod::Unavailable() {
  available_ = false;
  bool was = active_;
  active_ = pendingActive_ = false;
  if (was && activation_)
    activation_(false);
}

bool InputMethod::CommitString(const std::string& text) {
  if (!active_)
    return false;
  zwp_input_method_v2_commit_string(method_, text.c_str());
  zwp_input_method_v2_commit(method_, serial_);
  connection_->Flush();
  return true;
}
