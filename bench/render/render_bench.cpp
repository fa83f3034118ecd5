// Painting and skin loading: a full repaint of the VGA DEFAULT layout with its skin and
// every character shown, one key, and loading the built-in skin with both icon strips; the
// same repaints on a scaled window, and the first paint at a scale not seen before (skin and
// icons resampled, fonts made at the new size).
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "keyboard/builtin_resources.h"
#include "keyboard/keyboard.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/system/module.h"
#include "render/render.h"
#include "render/render_pictures.h"
#include "render/skin.h"
#include "settings/globals.h"

namespace {

std::unique_ptr<CKeyboard> VgaKeyboard() {
  HMODULE module = platform::ModuleFromAddress(reinterpret_cast<const void*>(&VgaKeyboard));
  RegisterPicturesWith(module, KeyboardResources);
  ResetGlobals();
  Globals.DispShiftChar = 1;
  Globals.DispAltChar = 1;
  auto kb = std::make_unique<CKeyboard>(module, nullptr);
  kb->hiRes = 1;
  kb->fnRowVisible = 1;
  kb->keyboardName = u"Standard";
  kb->skinName = u"Default";
  kb->currentLanguage = u"English";
  kb->Init();
  kb->SetLayout(0);
  return kb;
}

void Repaint(benchmark::State& state, RECT area) {
  auto kb = VgaKeyboard();
  QImage window(480, 180, QImage::Format_RGB32);
  HDC dc = platform::CreateImageDC(&window);
  DrawBitmap(*kb, dc, &area);  // fonts and skin are made on the first paint
  for (auto _ : state) {
    DrawBitmap(*kb, dc, &area);
    benchmark::ClobberMemory();
  }
  DeleteDC(dc);
}

void BM_FullRepaintVgaDefault(benchmark::State& state) {
  Repaint(state, RECT{0, 0, 480, 180});
}
BENCHMARK(BM_FullRepaintVgaDefault)->Unit(benchmark::kMicrosecond);

void BM_OneKeyVgaDefault(benchmark::State& state) {
  Repaint(state, RECT{32, 20, 64, 52});  // the digit 1 with its three characters
}
BENCHMARK(BM_OneKeyVgaDefault)->Unit(benchmark::kMicrosecond);

// A window of the keyboard's size at `scale` hundredths, as a scaled panel paints it.
void RepaintScaled(benchmark::State& state, RECT area) {
  const int scale = int(state.range(0));
  auto kb = VgaKeyboard();
  QImage window(480 * scale / 100 + 1, 180 * scale / 100 + 1, QImage::Format_RGB32);
  HDC dc = platform::CreateImageDC(&window, scale, 480, 180);
  DrawBitmap(*kb, dc, &area);  // fonts, skin and resampled pictures are made on the first paint
  for (auto _ : state) {
    DrawBitmap(*kb, dc, &area);
    benchmark::ClobberMemory();
  }
  DeleteDC(dc);
}

void BM_FullRepaintVgaDefaultScaled(benchmark::State& state) {
  RepaintScaled(state, RECT{0, 0, 480, 180});
}
BENCHMARK(BM_FullRepaintVgaDefaultScaled)
    ->Arg(150)
    ->Arg(200)
    ->Arg(225)
    ->Unit(benchmark::kMicrosecond);

void BM_OneKeyVgaDefaultScaled(benchmark::State& state) {
  RepaintScaled(state, RECT{32, 20, 64, 52});
}
BENCHMARK(BM_OneKeyVgaDefaultScaled)->Arg(225)->Unit(benchmark::kMicrosecond);

// Each iteration paints the whole keyboard at a scale it has not painted at recently, so the
// skin and icon strips are resampled and every font made anew at its pixel size: what
// choosing another size costs, with the full repaint that follows it.
void BM_FirstPaintAtANewScale(benchmark::State& state) {
  auto kb = VgaKeyboard();
  constexpr int kLargest = 350;
  QImage window(480 * kLargest / 100 + 1, 180 * kLargest / 100 + 1, QImage::Format_RGB32);
  const RECT area{0, 0, 480, 180};
  int step = 0;
  for (auto _ : state) {
    const int scale = 150 + step++ % (kLargest - 150);
    HDC dc = platform::CreateImageDC(&window, scale, 480, 180);
    DrawBitmap(*kb, dc, &area);
    DeleteDC(dc);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FirstPaintAtANewScale)->Unit(benchmark::kMillisecond);

void BM_LoadBuiltInSkinAndIconStrips(benchmark::State& state) {
  auto kb = VgaKeyboard();
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadKeyboardBitmap(*kb, true));
  }
}
BENCHMARK(BM_LoadBuiltInSkinAndIconStrips)->Unit(benchmark::kMillisecond);

}  // namespace
