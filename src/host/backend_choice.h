#pragma once
// Which display system siphost serves: Wayland where WAYLAND_DISPLAY names a compositor
// (or WAYLAND_SOCKET holds the socket of one that started siphost) that offers the panel and
// typing protocols, else X11 on DISPLAY.
#include <string>

enum class Backend { kX11, kWayland };

// `asked` is "", "x11" or "wayland" (--backend). False with *error when the asked (or the
// only) display system cannot serve; *note tells why a fallback was taken.
bool ChooseBackend(const std::string& asked, Backend* backend, std::string* error,
                   std::string* note);
