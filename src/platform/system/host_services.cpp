/*
 * Keeps one process-wide host pointer; scopes must end in reverse order, as each puts back what it
 * replaced.
 */
#include "platform/system/host_services.h"

namespace platform {

namespace {
HostServices* installed = nullptr;
}

HostServices* InstalledHostServices() {
  return installed;
}

HostServicesScope::HostServicesScope(HostServices& services) : replaced_(installed) {
  installed = &services;
}

HostServicesScope::~HostServicesScope() {
  installed = replaced_;
}

}  // namespace platform
