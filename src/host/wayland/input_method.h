#pragma once
// The seat's input method (zwp_input_method_v2): whether a text input of the focused client
// is active, and plain text committed into it.
#include <cstdint>
#include <functional>
#include <string>

class WaylandConnection;
struct zwp_input_method_v2;

class InputMethod {
 public:
  // nullptr where the compositor offers no input method manager; an input method that
  // another client holds turns unavailable and stays inactive.
  static InputMethod* Open(WaylandConnection* connection);
  ~InputMethod();
  InputMethod(const InputMethod&) = delete;
  InputMethod& operator=(const InputMethod&) = delete;

  bool Active() const { return active_; }
  // Inserts UTF-8 text at the text input's cursor; false when no text input is active.
  bool CommitString(const std::string& text);
  // Called with the new state each time a text input activates or deactivates.
  void SetActivation(std::function<void(bool active)> activation) {
    activation_ = std::move(activation);
  }

  // Listener entry points.
  void Activate(bool active);
  void State() { pendingState_ = true; }  // content type, change cause or surrounding text
  void Done();
  void Unavailable();

 private:
  InputMethod(WaylandConnection* connection, zwp_input_method_v2* method);

  WaylandConnection* connection_;
  zwp_input_method_v2* method_;
  bool active_ = false;
  bool pendingActive_ = false;
  bool pendingState_ = false;  // text input state came since the last done
  bool told_ = false;          // an activation or deactivation has come
  bool available_ = true;
  uint32_t serial_ = 0;  // done events so far
  std::function<void(bool)> activation_;
};
