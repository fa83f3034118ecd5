#include "platform/desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <string>

namespace {

bool clipboardOpen = false;
// What GetClipboardData hands out while the clipboard is open.
std::u16string openText;
bool openHasText = false;

bool overrideActive = false;
bool overrideHasText = false;
std::u16string overrideText;

void TakeDesktopText() {
  openHasText = false;
  openText.clear();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return;
  }
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) {
    return;
  }
  QString text = data->text();
  openText.assign(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
  openHasText = true;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  if (clipboardOpen) {
    return FALSE;
  }
  clipboardOpen = true;
  if (overrideActive) {
    openHasText = overrideHasText;
    openText = overrideText;
  } else {
    TakeDesktopText();
  }
  return TRUE;
}

const WCHAR* GetClipboardData(UINT format) {
  if (!clipboardOpen || format != CF_UNICODETEXT || !openHasText) {
    return nullptr;
  }
  return openText.c_str();
}

BOOL CloseClipboard() {
  if (!clipboardOpen) {
    return FALSE;
  }
  clipboardOpen = false;
  openText.clear();
  openHasText = false;
  return TRUE;
}

namespace platform {

void SetClipboardOverride(const WCHAR* text) {
  overrideActive = true;
  overrideHasText = text != nullptr;
  overrideText = text != nullptr ? std::u16string(text) : std::u16string();
}

void ClearClipboardOverride() {
  overrideActive = false;
  overrideHasText = false;
  overrideText.clear();
}

}  // namespace platform
