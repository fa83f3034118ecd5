#pragma once
// The settings store opened and the current input method's module loaded on a thread of
// their own while Qt starts (the store loads SQLite and reads its file; the module is
// relocated against the platform libraries): the session, which reads the same settings
// and loads the same module, then finds both done. The session creates the input method
// itself, as without this, so every message and failure stays its own.
#include <thread>

class EarlyInputMethod {
 public:
  EarlyInputMethod();
  ~EarlyInputMethod();
  EarlyInputMethod(const EarlyInputMethod&) = delete;
  EarlyInputMethod& operator=(const EarlyInputMethod&) = delete;
  // Waits for the thread, before anything else reads the settings or changes the environment.
  void Wait();

 private:
  std::thread opening_;
  void* module_ = nullptr;  // the thread's own handle, dropped at the end
};
