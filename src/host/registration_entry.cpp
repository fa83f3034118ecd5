// siphost's registration calls, run in the host library.
#include "host/registration_entry.h"

#include <cstdio>
#include <string>

#include "host/install_defaults.h"
#include "host/module_loader.h"

// Runs the module's registration or unregistration first and writes the first settings only after
// a successful registration; either failure prints its reason and returns 1, and a registration
// already made is left in place.
extern "C" __attribute__((visibility("default"))) int tavorn_siphost_registration(
    const char* module, int registering) {
  std::string error;
  HRESULT hr = CallModuleRegistration(module, registering != 0, &error);
  if (FAILED(hr)) {
    std::fprintf(stderr, "siphost: %s\n", error.c_str());
    return 1;
  }
  if (registering != 0 && !WriteInstallDefaults()) {
    std::fputs("siphost: registered, but the keyboard and skin settings cannot be written\n",
               stderr);
    return 1;
  }
  return 0;
}
