/*
 * Caches the system locale's decimal point in a function static, initialized once even under
 * concurrent calls.
 */
#include "platform/desktop/locale.h"

#include <QLocale>
#include <QString>

WCHAR DecimalSeparator() {
  static const WCHAR separator = [] {
    const QString text = QLocale::system().decimalPoint();
    return text.isEmpty() ? WCHAR(u'.') : WCHAR(text.at(0).unicode());
  }();
  return separator;
}
