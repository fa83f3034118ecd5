// Choosing between the X11 and the Wayland backend.
#include "host/backend_choice.h"

#include <cstdlib>

#include "host/wayland/wayland_connection.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != 0;
}

constexpr char kX11StillWorks[] =
    "; siphost --backend x11 still works where DISPLAY names an X server";

}  // namespace

bool ChooseBackend(const std::string& asked, Backend* backend, std::string* error,
                   std::string* note) {
  if (asked == "x11") {
    *backend = Backend::kX11;
    return true;
  }
  // A compositor that starts its input method hands it a socket (WAYLAND_SOCKET).
  if (asked.empty() && !Set("WAYLAND_DISPLAY") && !Set("WAYLAND_SOCKET")) {
    *backend = Backend::kX11;
    return true;
  }
  std::string why;
  if (WaylandUsable(&why)) {
    *backend = Backend::kWayland;
    return true;
  }
  // Under XWayland both are set: the X server serves when the compositor cannot.
  if (asked.empty() && Set("DISPLAY")) {
    *note = why + "; using X11 on DISPLAY";
    *backend = Backend::kX11;
    return true;
  }
  *error = why + kX11StillWorks;
  return false;
}
