#include "options/options_dialog.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>

#include "options/options_window.h"
#include "platform/control/sip.h"
#include "platform/window/window_qt.h"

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
  // One dialog at a time: asked again (the tray's entry while it is open), the open one
  // comes to the front.
  static OptionsDialog* open = nullptr;
  if (open != nullptr) {
    open->raise();
    open->activateWindow();
    return 0;
  }
  // The input panel goes down while the dialog is open, as it would under a full-screen
  // dialog on a handheld. It is not blocked, though: shown again (tray icon, siphost
  // --toggle) it types into the dialog's fields, which a device without a hardware
  // keyboard has no other way to fill. So the dialog has no owner to be modal to.
  SipShowIM(kPanelOff);
  OptionsDialog dialog(nullptr, ownerWidget != nullptr && ownerWidget->screen() != nullptr
                                    ? ownerWidget->screen()->availableSize()
                                    : QSize());
  dialog.setWindowModality(Qt::WindowModal);
  CentreOnScreen(dialog, ownerWidget);
  open = &dialog;
  const int result = dialog.exec();
  open = nullptr;
  return result == 1 ? 1 : 0;
}
