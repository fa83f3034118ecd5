#pragma once
// The keyboard the panel shows, set up as the input method sets it up before its first
// paint, from the keyboard library's model and the built-in resources.
#include "keyboard/keyboard.h"
#include "platform/system/types.h"

// Registers the built-in definitions, map and pictures as this program's resources; the
// module handle they belong to.
HMODULE RegisterPanelResources();

// The full keyboard of the 480-pixel class with the built-in "Standard" definition, the
// "Default" skin and the built-in map, with the settings' defaults.
void LoadKeyboard(CKeyboard& kb, HMODULE module, bool fnRow);
