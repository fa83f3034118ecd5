#pragma once
// Where the keyboard window shows a key, for hosts that drive the keyboard by key id
// (siphost's scripted sessions). The input method registers a locator while its window
// exists; the host asks it. Both sides share this one platform library, so the module's
// private key table stays private.
#include "platform/system/types.h"

namespace platform {

// Fills *rect with the key's rectangle in keyboard window coordinates (as drawn, so a
// hidden function-key row is already taken into account); false when the current layout
// has no such key.
using KeyLocator = bool (*)(int keyId, RECT* rect);
void SetKeyLocator(KeyLocator locator);  // nullptr removes it
// False when no locator is registered or the key is not in the current layout.
bool LocateKey(int keyId, RECT* rect);

}  // namespace platform
