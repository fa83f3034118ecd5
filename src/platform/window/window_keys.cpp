// The registered key locator of the keyboard window.
#include "platform/window/window_keys.h"

namespace platform {
namespace {
KeyLocator keyLocator = nullptr;
}

void SetKeyLocator(KeyLocator locator) {
  keyLocator = locator;
}

bool LocateKey(int keyId, RECT* rect) {
  return keyLocator != nullptr && rect != nullptr && keyLocator(keyId, rect);
}

}  // namespace platform
