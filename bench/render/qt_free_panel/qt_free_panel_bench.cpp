// The Qt-free panel's painting steps and what a complete panel would add: the whole keyboard
// with its Fn row painted warm and cold (face opened, glyphs rendered), one key and one held
// key repainted (the areas of render_bench's BM_FullRepaintVgaDefault and BM_OneKeyVgaDefault), the
// skin scaled for a wider screen with pixman's bilinear filter, and fontconfig's set-up and a
// fallback match for a character Tahoma lacks.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <memory>

#include "canvas.h"
#include "key_painter.h"
#include "keyboard/keyboard.h"
#include "panel_keyboard.h"
#include "platform/system/resources.h"

namespace {

constexpr int kSkinDefaultVga = 911;

CKeyboard& Keyboard() {
  static CKeyboard* keyboard = [] {
    HMODULE module = RegisterPanelResources();
    auto* kb = new CKeyboard(module, nullptr);
    LoadKeyboard(*kb, module, true);
    return kb;
  }();
  return *keyboard;
}

RECT Whole(const CKeyboard& kb) {
  return RECT{0, 0, kb.width, kb.height - (kb.fnRowVisible ? 0 : kb.fnRowHeight)};
}

void BM_PaintKeyboardWarm(benchmark::State& state) {
  CKeyboard& kb = Keyboard();
  KeyPainter painter(kb);
  Canvas canvas;
  if (!painter.Prepare() || !canvas.Create(Whole(kb).right, Whole(kb).bottom)) {
    state.SkipWithError("no face or pictures");
    return;
  }
  painter.Paint(canvas, Whole(kb));
  for (auto _ : state)
    painter.Paint(canvas, Whole(kb));
}
BENCHMARK(BM_PaintKeyboardWarm)->Unit(benchmark::kMicrosecond);

// As at start: the face opened, the pictures decoded and every glyph rendered anew.
void BM_PaintKeyboardCold(benchmark::State& state) {
  CKeyboard& kb = Keyboard();
  Canvas canvas;
  canvas.Create(Whole(kb).right, Whole(kb).bottom);
  for (auto _ : state) {
    KeyPainter painter(kb);
    if (!painter.Prepare()) {
      state.SkipWithError("no face or pictures");
      return;
    }
    painter.Paint(canvas, Whole(kb));
  }
}
BENCHMARK(BM_PaintKeyboardCold)->Unit(benchmark::kMicrosecond);

void BM_PaintOneKey(benchmark::State& state) {
  CKeyboard& kb = Keyboard();
  KeyPainter painter(kb);
  Canvas canvas;
  if (!painter.Prepare() || !canvas.Create(Whole(kb).right, Whole(kb).bottom)) {
    state.SkipWithError("no face or pictures");
    return;
  }
  painter.Paint(canvas, Whole(kb));
  for (auto _ : state)
    painter.Paint(canvas, RECT{32, 20, 64, 52});  // the digit 1 with its three characters
}
BENCHMARK(BM_PaintOneKey)->Unit(benchmark::kMicrosecond);

void BM_PaintHeldKey(benchmark::State& state) {
  CKeyboard& kb = Keyboard();
  KeyPainter painter(kb);
  Canvas canvas;
  if (!painter.Prepare() || !canvas.Create(Whole(kb).right, Whole(kb).bottom)) {
    state.SkipWithError("no face or pictures");
    return;
  }
  painter.Paint(canvas, Whole(kb));
  KeyInfo& key = kb.GetKey('S');
  const RECT area = key.rect;
  for (auto _ : state) {
    key.state |= KEY_SHOWN_DOWN;
    painter.Paint(canvas, area);
    key.state &= uint16_t(~KEY_SHOWN_DOWN);
  }
}
BENCHMARK(BM_PaintHeldKey)->Unit(benchmark::kMicrosecond);

// The skin at range(0) hundredths of its size, filtered once as a scaled panel would keep it.
void BM_ScaleSkin(benchmark::State& state) {
  CKeyboard& kb = Keyboard();
  size_t size = 0;
  const unsigned char* runs = FindResourceData(kb.instance, kSkinDefaultVga, u"PIXELS", &size);
  Canvas skin;
  if (runs == nullptr || !DecodeRuns(runs, size, 10000, skin)) {
    state.SkipWithError("no skin");
    return;
  }
  const double scale = double(state.range(0)) / 100.0;
  Canvas scaled;
  scaled.Create(int(skin.width * scale + 0.5), int(skin.height * scale + 0.5));
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / scale),
                              pixman_double_to_fixed(1.0 / scale));
  pixman_image_set_transform(skin.image, &transform);
  pixman_image_set_filter(skin.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, skin.image, nullptr, scaled.image, 0, 0, 0, 0, 0, 0,
                             scaled.width, scaled.height);
    benchmark::DoNotOptimize(scaled.pixels.data());
  }
}
BENCHMARK(BM_ScaleSkin)->Arg(150)->Arg(225)->Unit(benchmark::kMicrosecond);

// fontconfig's configuration and font list, read from its caches as a process's first
// fallback lookup reads them.
void BM_FontconfigLoad(benchmark::State& state) {
  for (auto _ : state) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    benchmark::DoNotOptimize(config);
    FcConfigDestroy(config);
  }
}
BENCHMARK(BM_FontconfigLoad)->Unit(benchmark::kMicrosecond);

// The face to draw U+0915 (Devanagari KA, not in Tahoma) in, asked for as Tahoma.
void BM_FontconfigFallbackMatch(benchmark::State& state) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  for (auto _ : state) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Tahoma"));
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, 0x0915);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    benchmark::DoNotOptimize(match);
    if (match != nullptr)
      FcPatternDestroy(match);
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
}
BENCHMARK(BM_FontconfigFallbackMatch)->Unit(benchmark::kMicrosecond);

}  // namespace
