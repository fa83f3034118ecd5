#pragma once
// The pictures of an image list for Qt code of the platform and the host (tray icons,
// menus). Not for engine code: it includes Qt.
#include <QImage>

#include "platform/gdi/imagelist.h"

namespace platform {

// Image `index` of the list with its transparency (Format_ARGB32), or a null image.
QImage ImageListImage(HIMAGELIST list, int index);

}  // namespace platform
