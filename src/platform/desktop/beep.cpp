#include "platform/desktop/beep.h"

#include <QApplication>

namespace {
platform::BeepRecorder beepRecorder = nullptr;
}

BOOL MessageBeep(UINT type) {
  if (beepRecorder != nullptr) {
    beepRecorder(type);
    return TRUE;
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return FALSE;
  }
  QApplication::beep();
  return TRUE;
}

namespace platform {
void SetBeepRecorder(BeepRecorder recorder) {
  beepRecorder = recorder;
}
}  // namespace platform
