#pragma once
// The two built-in keyboard definitions (type "DEF": 915 for the 480-pixel screen class,
// 916 for the 240-pixel class) and the built-in US-English map (type "MAP", 930),
// compiled into the keyboard library.
#include "platform/system/resources.h"

constexpr int KEYBOARD_MAP_BUILTIN = 930;

extern const platform::ResourceEntry KeyboardResources[];

// Makes the built-in definitions the resources of `module`. The module's other resource
// tables must be merged with KeyboardResources by its owner, since one registration per
// module replaces the previous one.
void RegisterKeyboardResources(HMODULE module);
