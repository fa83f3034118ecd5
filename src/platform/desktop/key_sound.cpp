/*
 * Keeps one process-wide callback and runs it on request; a null one means silence.
 */
#include "platform/desktop/key_sound.h"

namespace {
platform::KeySoundPlayer keySoundPlayer = nullptr;
}

namespace platform {

void SetKeySoundPlayer(KeySoundPlayer player) {
  keySoundPlayer = player;
}

void PlayKeySound() {
  if (keySoundPlayer != nullptr)
    keySoundPlayer();
}

}  // namespace platform
