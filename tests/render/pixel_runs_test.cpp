// The built-in pictures as pixel runs: the same pixels as their PNGs, and clean refusals of
// runs that do not make a whole picture.
#include "render/pixel_runs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/gdi/image.h"
#include "render/render_pictures.h"

namespace {

// Walks the table up to the entry whose type is null. Ids repeat across types, so both must match,
// and types are compared by content because equal literals may have different addresses.
const platform::ResourceEntry* Find(int id, const char16_t* type) {
  for (const platform::ResourceEntry* e = RenderPictureResources; e->type != nullptr; ++e) {
    if (e->id == id && std::u16string_view(e->type) == type)
      return e;
  }
  return nullptr;
}

// Takes over the bitmap and deletes it, so the caller must not use the handle again. The common
// RGB32 format lets pictures of 8 and 24 bits be compared pixel by pixel.
QImage Decoded(HBITMAP bitmap) {
  QImage image = platform::ImageFromBitmap(bitmap).convertToFormat(QImage::Format_RGB32);
  DeleteObject(bitmap);
  return image;
}

int ColourCount(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      colours.insert(image.pixel(x, y));
  }
  return int(colours.size());
}

TEST(PixelRuns, EveryBuiltInPictureShowsTheSamePixelsAsItsPng) {
  int pictures = 0;
  for (const platform::ResourceEntry* png = RenderPictureResources; png->type != nullptr; ++png) {
    if (std::u16string_view(png->type) != u"PNG")
      continue;
    ++pictures;
    const platform::ResourceEntry* runs = Find(png->id, u"PIXELS");
    ASSERT_NE(runs, nullptr) << png->id;
    // The request reads through a pointer to bytes, which must therefore live until DecodeImage
    // returns.
    platform::ImageBytes bytes{png->data, png->size};
    platform::ImageDecodeRequest request;
    request.read = platform::ReadImageBytes;
    request.user = &bytes;
    int pw = 0, ph = 0, rw = 0, rh = 0;
    QImage fromPng = Decoded(platform::DecodeImage(request, &pw, &ph));
    QImage fromRuns = Decoded(render::DecodePixelRuns(runs->data, runs->size, 10000, &rw, &rh));
    // Checked before comparing, since two null images count as equal and a double failure would
    // pass.
    ASSERT_FALSE(fromRuns.isNull()) << png->id;
    EXPECT_EQ(rw, pw);
    EXPECT_EQ(rh, ph);
    EXPECT_EQ(fromRuns, fromPng) << png->id;
    // One byte a pixel when a colour table can hold the picture's colours.
    HBITMAP bitmap = render::DecodePixelRuns(runs->data, runs->size, 10000, nullptr, nullptr);
    BITMAP description{};
    GetObjectW(bitmap, sizeof description, &description);
    DeleteObject(bitmap);
    // A table of 8-bit indexes has room for 256 colours: a picture with 256 takes 8 bits a pixel,
    // one with 257 takes 24.
    EXPECT_EQ(description.bmBitsPixel, ColourCount(fromPng) <= 256 ? 8 : 24) << png->id;
  }
  // Without this, a table with no PNG entries would pass with nothing checked.
  EXPECT_GT(pictures, 0);
}

TEST(PixelRuns, RunsThatAreNotAWholePictureAreRefused) {
  // Six pixels in two runs: five of one colour, then one of another. At width 3 the first run
  // fills row 0 and two pixels of row 1.
  std::vector<uint32_t> pixels(6, 0x123456);
  pixels[5] = 0xABCDEF;
  const std::vector<uint8_t> good = render::EncodePixelRuns(pixels, 3, 2);
  int w = 0, h = 0;
  HBITMAP bitmap = render::DecodePixelRuns(good.data(), good.size(), 100, &w, &h);
  ASSERT_NE(bitmap, nullptr);
  const QImage decoded = Decoded(bitmap);
  EXPECT_EQ(decoded.pixel(2, 1) & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(decoded.pixel(0, 1) & 0xFFFFFF, 0x123456u);  // the first run goes on past a row end
  EXPECT_EQ(decoded.pixel(1, 1) & 0xFFFFFF, 0x123456u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The runs start after 8 bytes of header and take 4 bytes each. Dropping the last 4 leaves the
  // sixth pixel uncovered.
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"last run missing", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"a byte too many", good},
      {"wrong magic", good},
      {"a run past the end", good},
      {"a zero run", good},
      {"too wide", good},
  };
  // The indexes follow the order of the list above, so a case inserted earlier shifts them.
  cases[3].bytes.push_back(0);
  cases[4].bytes[0] = 'X';
  // Byte 8 belongs to the length of the first run: 200 goes far beyond the six pixels, and 0 below
  // would make no progress.
  cases[5].bytes[8] = 200;
  cases[6].bytes[8] = 0;
  // Byte 4 belongs to the width, and 200 exceeds the limit of 100 passed below.
  cases[7].bytes[4] = 200;
  for (const Case& c : cases) {
    // For the empty case the size is 0 and the data pointer may be null.
    EXPECT_EQ(render::DecodePixelRuns(c.bytes.data(), c.bytes.size(), 100, &w, &h), nullptr)
        << c.what;
  }
}

}  // namespace
