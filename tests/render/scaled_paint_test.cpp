// The keyboard painted at a scale: labels drawn with fonts at the scaled size (as sharp as
// at 1:1, strokes as much wider as the scale), and a repaint of a part matching the whole.
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/gdi/gdi_qt.h"
#include "render/render.h"
#include "render_fixture.h"

namespace render_test {
namespace {

class ScaledPaintTest : public ::testing::Test {
 protected:
  void SetUp() override { UseBuiltInResources(); }
};

struct GlyphFigures {
  double strokeWidth = 0;  // median length of the horizontal runs of ink
  double edgeShare = 0;    // pixels neither key colour nor ink, among all that are not key
};

// Measures the letter keys A-Z inside their frames (the built-in skin: white keys, black
// letters). Ink is darker than 40, key colour lighter than 215, the rest is edge.
GlyphFigures MeasureLetters(CKeyboard& kb, const QImage& image, int scale) {
  std::vector<int> runs;
  long edge = 0, ink = 0;
  for (uint16_t id = 0x41; id <= 0x5A; ++id) {
    const RECT r = kb.GetKey(id).rect;
    const int inset = 3;
    const int left = ScaledLength(r.left + inset, scale),
              right = ScaledLength(r.right - inset, scale);
    const int top = ScaledLength(r.top + inset, scale),
              bottom = ScaledLength(r.bottom - inset, scale);
    for (int y = top; y < bottom; ++y) {
      int run = 0;
      for (int x = left; x < right; ++x) {
        const int gray = qGray(image.pixel(x, y));
        if (gray < 40) {
          ++ink;
          ++run;
          continue;
        }
        if (gray <= 215)
          ++edge;
        if (run > 0)
          runs.push_back(run);
        run = 0;
      }
      if (run > 0)
        runs.push_back(run);
    }
  }
  GlyphFigures figures;
  if (!runs.empty()) {
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    figures.strokeWidth = runs[runs.size() / 2];
  }
  figures.edgeShare = ink + edge > 0 ? double(edge) / double(ink + edge) : 0;
  return figures;
}

TEST_F(ScaledPaintTest, LabelsAtScale2HaveTwiceTheStrokeAndStaySharp) {
  auto kb = MakeKeyboard({});
  const QImage one = PaintAllScaled(*kb, 100);
  const QImage two = PaintAllScaled(*kb, 200);
  ASSERT_EQ(two.size(), QSize(960, 360));
  // What stretching the finished 1:1 picture would give, for comparison.
  const QImage stretched = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const GlyphFigures at1 = MeasureLetters(*kb, one, 100);
  const GlyphFigures at2 = MeasureLetters(*kb, two, 200);
  const GlyphFigures blurred = MeasureLetters(*kb, stretched, 200);
  std::printf("stroke width 1x %.1f, 2x %.1f; edge share 1x %.3f, 2x %.3f, stretched %.3f\n",
              at1.strokeWidth, at2.strokeWidth, at1.edgeShare, at2.edgeShare, blurred.edgeShare);
  ASSERT_GT(at1.strokeWidth, 0);
  EXPECT_NEAR(at2.strokeWidth / at1.strokeWidth, 2.0, 0.5);
  // Drawn at the size, an edge stays about one pixel wide while the glyph doubles: the share
  // of edge pixels falls. A stretched copy keeps the 1:1 share (its edges double too).
  EXPECT_LT(at2.edgeShare, at1.edgeShare * 0.8);
  EXPECT_LT(at2.edgeShare, blurred.edgeShare * 0.8);
}

// The window repaints parts (one key pressed, say) on whole-pixel unit boundaries; such a
// part painted alone is pixel for pixel what the whole picture shows there.
TEST_F(ScaledPaintTest, APartRepaintedAloneMatchesTheWholePicture) {
  KeyboardSetup setup;
  setup.shiftChar = true;
  setup.altChar = true;
  auto kb = MakeKeyboard(setup);
  for (int scale : {150, 225}) {
    const QImage whole = PaintAllScaled(*kb, scale);
    QImage parts = whole;
    parts.fill(qRgb(1, 2, 3));
    HDC dc = platform::CreateImageDC(&parts, scale, kb->width, kb->height);
    // Areas on multiples of 4 units: whole pixels at both scales.
    for (int top = 0; top < kb->height; top += 36) {
      for (int left = 0; left < kb->width; left += 48) {
        const RECT area{left, top, std::min(left + 48, int(kb->width)),
                        std::min(top + 36, int(kb->height))};
        DrawBitmap(*kb, dc, &area);
      }
    }
    DeleteDC(dc);
    long differing = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x)
        differing += whole.pixel(x, y) != parts.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "scale " << scale;
  }
}

}  // namespace
}  // namespace render_test
