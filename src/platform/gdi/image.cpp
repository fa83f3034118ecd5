// Picture decoding through Qt's image reader, fed by the caller's read callback.
#include "platform/gdi/image.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/gdi_qt.h"

namespace {

// 10000 * 10000 pixels * 4 bytes is 400 million bytes, which just fits, so a request with larger
// maxWidth or maxHeight needs this raised as well.
constexpr int kAllocationLimitMb = 400;  // a 10000 x 10000 picture at 32 bits

// A sequential device that pulls the picture through the request's callback.
class CallbackDevice : public QIODevice {
 public:
  explicit CallbackDevice(const platform::ImageDecodeRequest& request) : request_(request) {}
  bool isSequential() const override { return true; }

 protected:
  // Keeps calling back until maxSize is filled or the callback returns 0, so a short read does not
  // end the picture. With a chunk of 1024 and maxSize 2500 it asks for 1024, 1024 and 452 bytes.
  qint64 readData(char* data, qint64 maxSize) override {
    if (done_) {
      return -1;
    }
    // A chunk of 0 would ask for no bytes, and an answer of 0 counts as the end of the picture.
    const uint32_t chunk = request_.bufferSize == 0 ? 1024 : request_.bufferSize;
    qint64 total = 0;
    while (total < maxSize) {
      const uint32_t want = uint32_t(std::min<qint64>(maxSize - total, chunk));
      const uint32_t got =
          request_.read(request_.user, reinterpret_cast<uint8_t*>(data + total), want);
      if (got == 0) {
        // Remembered so that the callback is not called again after it has reported the end.
        done_ = true;
        break;
      }
      // A callback that reports more than it was asked for must not push total past maxSize.
      total += std::min(got, want);
    }
    // Bytes gathered before the end are handed over first; the next call then returns -1.
    return total == 0 && done_ ? -1 : total;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  // Held by reference, so the request must outlive the device.
  const platform::ImageDecodeRequest& request_;
  bool done_ = false;
};

bool StartsWith(const uint8_t* head, size_t size, const char* magic, size_t magicSize) {
  return size >= magicSize && std::memcmp(head, magic, magicSize) == 0;
}

bool WithinLimits(const QSize& size, const platform::ImageDecodeRequest& request) {
  return size.width() > 0 && size.height() > 0 && size.width() <= request.maxWidth &&
         size.height() <= request.maxHeight;
}

QString PathOf(const WCHAR* path) {
  return QString::fromUtf16(path);
}

}  // namespace

namespace platform {

struct ImageFile {
  QFile file;
};

// Both sizes are zeroed first and set only once the bitmap exists, so every failure leaves them at
// 0.
HBITMAP DecodeImage(const ImageDecodeRequest& request, int* width, int* height) {
  if (width != nullptr)
    *width = 0;
  if (height != nullptr)
    *height = 0;
  if (request.read == nullptr) {
    return nullptr;
  }
  EnsureGuiApplication();
  // This limit is static in Qt and applies to every QImageReader in the process.
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  CallbackDevice device(request);
  if (!device.open(QIODevice::ReadOnly)) {
    return nullptr;
  }
  // Naming the format keeps Qt from asking every image plugin it has (loading each) to guess.
  const QByteArray head = device.peek(8);
  // The peeked bytes stay in the device's buffer, so the reader still starts at the first byte
  // although the device cannot seek. Eight bytes cover the longest signature tested, PNG's.
  const char* format =
      ImageFormatOfBytes(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
  if (format == nullptr) {
    return nullptr;
  }
  QImageReader reader(&device, format);
  reader.setAutoDetectImageFormat(false);
  if (!reader.canRead()) {
    return nullptr;
  }
  const QSize announced = reader.size();
  // Refuses an oversized picture before its pixels are decoded. A format may not announce its
  // size, so the decoded image is checked again below.
  if (announced.isValid() && !WithinLimits(announced, request)) {
    return nullptr;
  }
  QImage image = reader.read();
  if (image.isNull() || !WithinLimits(image.size(), request)) {
    return nullptr;
  }
  if (image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Painting has to end before flat is assigned, so that image can share its pixels.
    painter.end();
    image = flat;
  }
  HBITMAP bitmap = CreateBitmapFromImage(image);
  if (bitmap != nullptr) {
    if (width != nullptr)
      *width = image.width();
    if (height != nullptr)
      *height = image.height();
  }
  return bitmap;
}

// Looks at the signature only; whether the rest is valid is left to the reader. A head shorter
// than a signature does not match it.
const char* ImageFormatOfBytes(const uint8_t* head, size_t size) {
  if (head == nullptr)
    return nullptr;
  if (StartsWith(head, size, "BM", 2))
    return "bmp";
  if (StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8))
    return "png";
  if (StartsWith(head, size, "GIF87a", 6) || StartsWith(head, size, "GIF89a", 6))
    return "gif";
  if (StartsWith(head, size, "\xff\xd8\xff", 3))
    return "jpeg";
  return nullptr;
}

// The caller owns the result and frees it with CloseImageFile.
ImageFile* OpenImageFile(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) {
    return nullptr;
  }
  const QString name = PathOf(path);
  if (!QFileInfo(name).isFile()) {
    return nullptr;
  }
  auto* file = new (std::nothrow) ImageFile;
  if (file == nullptr) {
    return nullptr;
  }
  file->file.setFileName(name);
  if (!file->file.open(QIODevice::ReadOnly)) {
    delete file;
    return nullptr;
  }
  return file;
}

// position must not exceed size, or the unsigned subtraction wraps. With size 2500, position 2048
// and capacity 1024 it copies 452 bytes, and the next call returns 0.
uint32_t ReadImageBytes(void* user, uint8_t* buffer, uint32_t capacity) {
  auto* bytes = static_cast<ImageBytes*>(user);
  const size_t count = std::min<size_t>(capacity, bytes->size - bytes->position);
  std::memcpy(buffer, bytes->data + bytes->position, count);
  bytes->position += count;
  return uint32_t(count);
}

uint32_t ReadImageFile(void* user, uint8_t* buffer, uint32_t capacity) {
  auto* file = static_cast<ImageFile*>(user);
  if (file == nullptr || buffer == nullptr) {
    return 0;
  }
  const qint64 got = file->file.read(reinterpret_cast<char*>(buffer), capacity);
  // A read error (-1) looks the same as the end of the file to the decoder.
  return got > 0 ? uint32_t(got) : 0;
}

void CloseImageFile(ImageFile* file) {
  delete file;
}

bool SaveBitmapPng(HBITMAP bitmap, const WCHAR* path) {
  if (path == nullptr) {
    return false;
  }
  const QImage image = ImageFromBitmap(bitmap);
  if (image.isNull()) {
    return false;
  }
  // QSaveFile writes to a temporary file that replaces the target in commit, so a failed save
  // leaves an existing file as it was.
  QSaveFile file(PathOf(path));
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace platform
