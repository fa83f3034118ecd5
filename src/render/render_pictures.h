#pragma once
// The built-in skins and icon strips (type "PNG", ids 904-922), compiled into the library.
#include "platform/system/resources.h"

extern const platform::ResourceEntry RenderPictureResources[];

// Registers the built-in pictures together with `others` (a table ended by a null type, or
// nullptr) as the resources of `module`, for programs whose module has no merged table of
// its own. The merged table lives until the next call.
void RegisterPicturesWith(HMODULE module, const platform::ResourceEntry* others);
