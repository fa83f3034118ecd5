#pragma once
// The input method the compositor started itself (zwp_input_method_v1, weston and KWin):
// the context of the text input that is active, with plain text committed and keys sent as
// keysyms into it.
#include <cstdint>
#include <functional>
#include <string>

class WaylandConnection;
struct zwp_input_method_context_v1;

class InputMethodV1 {
 public:
  // The modifier bits of Keysym, as the context's modifiers map names them.
  static constexpr uint32_t kShift = 1, kControl = 2, kAlt = 4, kLogo = 8;

  // nullptr where the compositor gave us no input method.
  static InputMethodV1* Open(WaylandConnection* connection);
  ~InputMethodV1();
  InputMethodV1(const InputMethodV1&) = delete;
  InputMethodV1& operator=(const InputMethodV1&) = delete;

  bool Active() const { return context_ != nullptr; }
  // Inserts UTF-8 text at the text input's cursor; false when no text input is active.
  bool CommitString(const std::string& text);
  // A key as its keysym, pressed or released, with the modifier bits above; false when no
  // text input is active.
  bool Keysym(uint32_t keysym, bool pressed, uint32_t modifiers);
  // Called with the new state each time a text input activates or deactivates.
  void SetActivation(std::function<void(bool active)> activation) {
    activation_ = std::move(activation);
  }

  // Listener entry points.
  void Activated(zwp_input_method_context_v1* context);
  void Deactivated(zwp_input_method_context_v1* context);
  void StateCommitted(uint32_t serial) { serial_ = serial; }

 private:
  explicit InputMethodV1(WaylandConnection* connection) : connection_(connection) {}

  WaylandConnection* connection_;
  zwp_input_method_context_v1* context_ = nullptr;
  uint32_t serial_ = 0;  // of the text input's latest state
  std::function<void(bool)> activation_;
};
