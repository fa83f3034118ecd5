/*
 * Offers a beep to the installed host first, then to Qt, which here requires a running
 * QApplication.
 */
#include "platform/desktop/beep.h"

#include <QApplication>

#include "platform/system/host_services.h"

BOOL MessageBeep(UINT type) {
  platform::HostServices* host = platform::InstalledHostServices();
  if (host != nullptr && host->Beep(type)) {
    return TRUE;
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return FALSE;
  }
  QApplication::beep();
  return TRUE;
}
