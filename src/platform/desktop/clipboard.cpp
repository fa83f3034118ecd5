/*
 * Serves the clipboard's text as a snapshot: OpenClipboard copies it from the host's own store, or
 * from the desktop when there is none, and GetClipboardData hands out that copy until
 * CloseClipboard clears it. These calls share one open flag and one copy for the whole process.
 * WriteClipboardText goes straight to the store, so a snapshot already open keeps its old text.
 */
#include "platform/desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <optional>
#include <string>

#include "platform/system/host_services.h"

namespace {

bool clipboardOpen = false;
// What GetClipboardData hands out while the clipboard is open.
std::u16string openText;
// Kept apart from openText so that an empty text yields a pointer to "" while no text yields
// nullptr.
bool openHasText = false;

void TakeDesktopText() {
  openHasText = false;
  openText.clear();
  // Without a Qt GUI application the clipboard still opens, but holds no text.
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

std::optional<std::u16string>* OwnClipboard() {
  platform::HostServices* host = platform::InstalledHostServices();
  return host != nullptr ? host->OwnClipboard() : nullptr;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  if (clipboardOpen) {
    return FALSE;
  }
  clipboardOpen = true;
  std::optional<std::u16string>* own = OwnClipboard();
  if (own != nullptr) {
    openHasText = own->has_value();
    openText = own->value_or(std::u16string());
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

void WriteClipboardText(const std::u16string& text) {
  if (std::optional<std::u16string>* own = OwnClipboard()) {
    *own = text;
    return;
  }
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return;
  }
  QGuiApplication::clipboard()->setText(QString::fromUtf16(text.data(), qsizetype(text.size())));
}

}  // namespace platform
