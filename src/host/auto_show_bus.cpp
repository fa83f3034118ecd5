// Whether an accessibility bus is there, asked without libatspi: the host asks before it opens
// the auto-show library, and AutoShow::Start asks again.
#include <QGuiApplication>
#include <cstdlib>

#include "host/auto_show.h"
#include "host/x11_dock.h"

namespace {

bool RootWindowHasBusAddress() {
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr && RootWindowHasProperty(x11->display(), "AT_SPI_BUS");
}

}  // namespace

bool AccessibilityBusReachable() {
  const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return (direct != nullptr && direct[0] != 0) || (session != nullptr && session[0] != 0) ||
         RootWindowHasBusAddress();
}
