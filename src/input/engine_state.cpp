/*
 * Defines the engine's shared globals, null or zero at load.
 */
#include "input/engine_state.h"

CKeyboard* TheKeyboard = nullptr;
HWND KeyboardWindow = nullptr;
IIMCallback* ActiveCallback = nullptr;
IMINFO SharedImInfo = {};
