#include "options/options_dialog.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>

#include "options/options_window.h"
#include "platform/sip.h"
#include "platform/window_qt.h"

namespace {

constexpr DWORD kPanelOff = 0;

// Centred on the free area of the screen it opens on, whatever the owner's place (the
// input panel is docked at the screen's bottom edge).
void CentreOnScreen(OptionsDialog& dialog, const QWidget* owner) {
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->availableGeometry();
  QRect frame(QPoint(0, 0), dialog.size());
  frame.moveCenter(area.center());
  dialog.move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

}  // namespace

int RunOptionsDialog(HWND owner) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return 0;
  }
  QWidget* ownerWidget = owner != nullptr ? platform::WindowWidget(owner) : nullptr;
  if (ownerWidget != nullptr) {
    ownerWidget = ownerWidget->window();
  }
  // The input panel goes down while the dialog is open, as it would under a full-screen
  // dialog on a handheld.
  SipShowIM(kPanelOff);
  OptionsDialog dialog(ownerWidget);
  CentreOnScreen(dialog, ownerWidget);
  return dialog.exec() == 1 ? 1 : 0;
}
