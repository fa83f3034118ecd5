#include "host/early_input_method.h"

#include <dlfcn.h>

#include "host/module_loader.h"

EarlyInputMethod::EarlyInputMethod()
    : opening_([this] { module_ = PreloadInputMethod(CurrentInputMethodClassId()); }) {}

EarlyInputMethod::~EarlyInputMethod() {
  Wait();
  // The session holds a handle of its own by now; the module stays mapped in any case.
  if (module_ != nullptr)
    dlclose(module_);
}

void EarlyInputMethod::Wait() {
  if (opening_.joinable())
    opening_.join();
}
