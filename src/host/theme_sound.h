#pragma once
// Sounds of the desktop's sound theme, played through libcanberra as desktop keyboards play
// their clicks. Silent, without a message, when no sound server or device plays them.

// The key click: the first of these freedesktop sound names the installed theme has.
// Debian's sound-theme-freedesktop has no "button-pressed", so its short
// "audio-volume-change" tick plays there.
inline constexpr const char* kKeyClickSounds[] = {"button-pressed", "audio-volume-change"};

// Plays the key click (the host's platform::KeySoundPlayer).
void PlayKeyClick();

// While a recorder is set, sounds go to it (each name asked for, in order) instead of the
// sound system; it answers whether the theme has that sound.
using ThemeSoundRecorder = bool (*)(const char* name);
void SetThemeSoundRecorder(ThemeSoundRecorder recorder);
