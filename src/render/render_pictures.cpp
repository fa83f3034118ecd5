// The table itself is generated from pictures/ at build time (RenderPictureResources.cpp).
#include "render/render_pictures.h"
