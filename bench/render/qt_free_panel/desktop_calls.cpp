// The desktop calls the keyboard model makes, answered without Qt.
#include "desktop_calls.h"

#include <clocale>

#include "platform/desktop/beep.h"
#include "platform/desktop/locale.h"

namespace {

// Not owned. Run in main.cpp sets it once its window exists and clears it before that panel goes
// out of scope, so a beep cannot reach a destroyed panel.
XcbPanel* bellPanel = nullptr;

}  // namespace

void SetBellPanel(XcbPanel* panel) {
  bellPanel = panel;
}

BOOL MessageBeep(UINT) {
  if (bellPanel == nullptr)
    return FALSE;
  bellPanel->Bell();
  return TRUE;
}

WCHAR DecimalSeparator() {
  const lconv* conventions = std::localeconv();
  const char* point = conventions != nullptr ? conventions->decimal_point : nullptr;
  // An empty string fails the test, as does a multibyte separator's first byte where char is
  // signed; both give '.'.
  return point != nullptr && point[0] > 0 ? WCHAR(point[0]) : WCHAR('.');
}
