/*
 * Ties the compiled-in keyboard resource table to a given module.
 */
#include "keyboard/builtin_resources.h"

void RegisterKeyboardResources(HMODULE module) {
  platform::RegisterModuleResources(module, KeyboardResources);
}
