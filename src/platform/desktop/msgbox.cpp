/*
 * Asks the installed host first, then shows a modal Qt box, and falls back to a fixed answer when
 * no QApplication runs. The type's button bits decide both the buttons and that fallback, so the
 * mappings below must stay in step.
 */
#include "platform/desktop/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/system/host_services.h"

namespace {

QString FromWide(const WCHAR* text) {
  return text == nullptr ? QString() : QString::fromUtf16(text);
}

// MB_ICONQUESTION | MB_YESNO is 0x24; the mask leaves 4, so the answer is IDNO.
int AnswerWhenClosed(UINT type) {
  return (type & MB_BUTTON_MASK) == MB_YESNO         ? IDNO
         : (type & MB_BUTTON_MASK) == MB_YESNOCANCEL ? IDCANCEL
                                                     : IDOK;
}

QMessageBox::StandardButtons ButtonsOf(UINT type) {
  switch (type & MB_BUTTON_MASK) {
    case MB_YESNO:
      return QMessageBox::Yes | QMessageBox::No;
    case MB_YESNOCANCEL:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

int IdOf(int button, UINT type) {
  switch (button) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Ok:
      return IDOK;
    // Covers exec() results that name none of the offered buttons.
    default:
      return AnswerWhenClosed(type);
  }
}

}  // namespace

int MessageBox(HWND, const WCHAR* text, const WCHAR* caption, UINT type) {
  if (platform::HostServices* host = platform::InstalledHostServices()) {
    if (std::optional<int> answer = host->AnswerMessageBox(text, caption, type))
      return *answer;
  }
  // A QGuiApplication alone fails this cast too, since widgets need a QApplication.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return AnswerWhenClosed(type);
  }
  QMessageBox box((type & MB_ICONQUESTION) != 0 ? QMessageBox::Question : QMessageBox::NoIcon,
                  FromWide(caption), FromWide(text), ButtonsOf(type));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return IdOf(box.exec(), type);
}
