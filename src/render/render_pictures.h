#pragma once
// The built-in skins and icon strips (type "PNG", ids 904-922), compiled into the library.
#include "platform/resources.h"

extern const platform::ResourceEntry RenderPictureResources[];
