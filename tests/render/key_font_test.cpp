// The eight key fonts: which setting each number takes on each layout, and its attributes
// (every font setting is bold by default).
#include "render/paint_resources.h"
#include "render/render.h"
#include "render_fixture.h"
#include "settings/globals.h"

namespace {

using namespace render_test;

LOGFONTW Describe(HFONT font) {
  LOGFONTW lf{};
  GetObjectW(font, sizeof(lf), &lf);
  return lf;
}

TEST(KeyFont, SizesWeightsAndFaceByLayoutAndScreenClass) {
  UseBuiltInResources();
  const struct {
    bool hiRes;
    int layout;
    int number;
    LONG height;
    LONG weight;
  } cases[] = {
      {true, 0, 0, 17, FW_BOLD},   // Default
      {true, 0, 1, 17, FW_BOLD},   // Alpha
      {true, 0, 2, 13, FW_BOLD},   // Alt
      {true, 0, 5, 13, FW_BOLD},   // Label
      {true, 0, 7, 13, FW_BOLD},   // Txt
      {true, 1, 3, 20, FW_BOLD},   // Num
      {true, 1, 5, 13, FW_BOLD},   // Label on the numeric page
      {true, 2, 5, 20, FW_BOLD},   // Calc
      {true, 2, 6, 26, FW_BOLD},   // display
      {false, 0, 0, 11, FW_BOLD},  // 17 -> 11
      {false, 0, 5, 8, FW_BOLD},   // 13 -> 8
      {false, 1, 0, 13, FW_BOLD},  // 20 -> 13
      {false, 2, 6, 12, FW_BOLD},  // 19 -> 12
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hiRes << " " << c.layout << " " << c.number);
    KeyboardSetup s;
    s.hiRes = c.hiRes;
    s.layout = c.layout;
    auto kb = MakeKeyboard(s);
    HFONT font = GetKeyFont(*kb, c.number);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetKeyFont(*kb, c.number), font);  // cached
    const LOGFONTW lf = Describe(font);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfQuality, DEFAULT_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x20);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
  }
}

TEST(KeyFont, WeightClearTypeRangeAndDeletion) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto kb = MakeKeyboard(s);
  Globals.DispAlphaFontBold = 0;
  kb->clearType = 1;
  const LOGFONTW lf = Describe(GetKeyFont(*kb, 1));
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(GetKeyFont(*kb, -1), nullptr);
  EXPECT_EQ(GetKeyFont(*kb, 8), nullptr);
  DeleteKeyFont(*kb, 1);
  EXPECT_EQ(PaintResourcesOf(*kb).fonts[1], nullptr);
  DeleteKeyFont(*kb, 9);     // ignored
  Globals.DispFontSize = 0;  // the font mapper's default height
  DeleteKeyFont(*kb, 0);
  EXPECT_NE(GetKeyFont(*kb, 0), nullptr);
  EXPECT_EQ(Describe(PaintResourcesOf(*kb).fonts[0]).lfHeight, 0);
}

// Dark pixels inside the labelled keys (Tab, Caps, Shift, Ctrl, ...), their frames left out.
int LabelInk(bool hiRes, int bold) {
  KeyboardSetup s;
  s.hiRes = hiRes;
  s.skin = u"";  // plain white keys with black text
  auto kb = MakeKeyboard(s);
  Globals.DispLabelFontBold = bold;
  const QImage image = PaintAll(*kb);
  int dark = 0;
  for (const KeyInfo& key : kb->keys[0]) {
    if (key.id == 0 || key.label[0] == 0)
      continue;
    for (int y = key.rect.top + 2; y < key.rect.bottom - 2; ++y) {
      for (int x = key.rect.left + 2; x < key.rect.right - 2; ++x) {
        dark += image.valid(x, y) && qGray(image.pixel(x, y)) < 128 ? 1 : 0;
      }
    }
  }
  return dark;
}

// The Bold boxes of the Fonts page show: bold labels carry clearly more ink.
TEST(KeyFont, BoldLabelsAreDrawnBold) {
  UseBuiltInResources();
  for (bool hiRes : {true, false}) {
    SCOPED_TRACE(hiRes ? "VGA" : "QVGA");
    const int regular = LabelInk(hiRes, 0);
    const int bold = LabelInk(hiRes, 1);
    ASSERT_GT(regular, 0);
    EXPECT_GE(bold * 4, regular * 5) << "regular " << regular << ", bold " << bold;
  }
}

}  // namespace
