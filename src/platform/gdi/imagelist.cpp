// Image lists over QImage, checked by handle so that a stale handle fails instead of
// touching freed memory.
#include "platform/gdi/imagelist.h"

#include <QImage>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/gdi/bmp_decode.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/gdi/image.h"
#include "platform/gdi/imagelist_qt.h"
#include "platform/system/resources.h"

// The handle is the address of this struct. It is listed in LiveLists from ImageList_Create to
// ImageList_Destroy, and once listed its fields are used only with ListsMutex held.
struct _IMAGELIST {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  std::vector<QImage> images;  // Format_ARGB32, cx x cy each
};

namespace {

constexpr int kMaxImageSide = 1024;

std::mutex& ListsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<HIMAGELIST>& LiveLists() {
  static std::set<HIMAGELIST> lists;
  return lists;
}

// Compares the pointer without following it, so a freed handle can be asked about. The caller must
// hold ListsMutex and keep it until done with the list.
bool IsLive(HIMAGELIST list) {
  return list != nullptr && LiveLists().count(list) != 0;
}

// COLORREF has red in its lowest byte and QRgb has blue there: 0x000000FF becomes 0xFFFF0000.
QRgb AsQRgb(COLORREF colour) {
  return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// One cx x cy image cut from `source` at column x; masked pixels become transparent.
QImage CutImage(const QImage& source, int x, const _IMAGELIST& list, bool masked, QRgb mask) {
  QImage image(list.cx, list.cy, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // Where the source is smaller than the cell, the rest stays transparent.
  for (int y = 0; y < list.cy && y < source.height(); ++y) {
    for (int dx = 0; dx < list.cx && x + dx < source.width(); ++dx) {
      // Alpha is forced to opaque on both sides, so the comparison with the mask depends on colour
      // alone.
      QRgb pixel = source.pixel(x + dx, y) | 0xFF000000u;
      image.setPixel(dx, y, masked && pixel == (mask | 0xFF000000u) ? 0u : pixel);
    }
  }
  return image;
}

}  // namespace

// initial is only a hint for reserving space, and grow is checked but otherwise unused, since the
// vector grows by itself.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx < 1 || cy < 1 || cx > kMaxImageSide || cy > kMaxImageSide || initial < 0 || grow < 0) {
    return nullptr;
  }
  auto* list = new (std::nothrow) _IMAGELIST;
  if (list == nullptr) {
    return nullptr;
  }
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  list->images.reserve(size_t(initial < 64 ? initial : 64));
  std::lock_guard<std::mutex> lock(ListsMutex());
  LiveLists().insert(list);
  return list;
}

// Lookup, removal and delete happen under one lock, so no other call can be using the list while
// it is freed.
BOOL ImageList_Destroy(HIMAGELIST list) {
  std::lock_guard<std::mutex> lock(ListsMutex());
  if (!IsLive(list)) {
    return FALSE;
  }
  LiveLists().erase(list);
  delete list;
  return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
  // The bitmap is copied before the lock is taken, which keeps other lists usable meanwhile.
  QImage source = platform::ImageFromBitmap(bitmap);
  std::lock_guard<std::mutex> lock(ListsMutex());
  if (!IsLive(list) || source.isNull()) {
    return -1;
  }
  source = source.convertToFormat(QImage::Format_RGB32);
  int first = int(list->images.size());
  // Only whole cells count: a strip 100 wide with cx 16 gives 6 images and drops the last 4
  // columns. A strip narrower than cx still gives one image, padded with transparency.
  int count = source.width() / list->cx;
  if (count < 1) {
    count = 1;
  }
  // Without ILC_MASK the mask colour is ignored and every copied pixel stays opaque.
  bool masked = (list->flags & ILC_MASK) != 0;
  for (int i = 0; i < count; ++i) {
    list->images.push_back(CutImage(source, i * list->cx, *list, masked, AsQRgb(mask)));
  }
  // Index of the first image added: 3 if the list already held three.
  return first;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  std::lock_guard<std::mutex> lock(ListsMutex());
  return IsLive(list) ? int(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  std::lock_guard<std::mutex> lock(ListsMutex());
  if (!IsLive(list) || cx == nullptr || cy == nullptr) {
    return FALSE;
  }
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

HBITMAP LoadBitmapW(HINSTANCE instance, int id) {
  size_t size = 0;
  const unsigned char* data = FindResourceData(instance, id, u"BITMAP", &size);
  if (data == nullptr || size == 0 || size > size_t(INT32_MAX)) {
    return nullptr;
  }
  // An uncompressed BMP (the icon strips) is read here; other BMPs and the PNGs of drawn
  // pictures go to the decoder, which loads only the reader of that format.
  platform::ImageDecodeRequest request;
  int width = 0;
  int height = 0;
  if (HBITMAP bitmap = platform::DecodeUncompressedBmp(data, size, request.maxWidth,
                                                       request.maxHeight, &width, &height)) {
    return bitmap;
  }
  // bytes may live on the stack because DecodeImage finishes reading before it returns.
  platform::ImageBytes bytes{data, size};
  request.read = platform::ReadImageBytes;
  request.user = &bytes;
  return platform::DecodeImage(request, &width, &height);
}

namespace platform {

QImage ImageListImage(HIMAGELIST list, int index) {
  std::lock_guard<std::mutex> lock(ListsMutex());
  if (!IsLive(list) || index < 0 || index >= int(list->images.size())) {
    return QImage();
  }
  // QImage shares its pixels by reference count and copies on write, so the result stays valid
  // after the list is destroyed.
  return list->images[size_t(index)];
}

}  // namespace platform
