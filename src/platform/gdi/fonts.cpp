// The keyboard's faces, loaded by the same code that text drawing uses.
#include "platform/gdi/fonts.h"

#include "platform/gdi/gdi_internal.h"

namespace platform {

void EnsureKeyboardFonts() {
  gdi::EnsureFonts();
}

}  // namespace platform
