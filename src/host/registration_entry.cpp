// siphost's registration calls, run in the host library.
#include "host/registration_entry.h"

#include <iostream>
#include <string>

#include "host/install_defaults.h"
#include "host/module_loader.h"

extern "C" __attribute__((visibility("default"))) int tavorn_siphost_registration(
    const char* module, int registering) {
  std::string error;
  HRESULT hr = CallModuleRegistration(module, registering != 0, &error);
  if (FAILED(hr)) {
    std::cerr << "siphost: " << error << '\n';
    return 1;
  }
  if (registering != 0 && !WriteInstallDefaults()) {
    std::cerr << "siphost: registered, but the keyboard and skin settings cannot be written\n";
    return 1;
  }
  return 0;
}
