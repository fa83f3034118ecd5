#pragma once
// The click of a key pressed or released with sound on. The input method asks for it; the
// host that runs the panel decides how it sounds (nothing until a host sets a player).
namespace platform {

using KeySoundPlayer = void (*)();
void SetKeySoundPlayer(KeySoundPlayer player);
void PlayKeySound();

}  // namespace platform
