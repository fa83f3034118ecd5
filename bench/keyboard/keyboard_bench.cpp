// Loading, language switching, character resolution and hit testing of the keyboard model,
// with the debug log off.
#include <benchmark/benchmark.h>

#include <memory>

#include "keyboard/builtin_resources.h"
#include "keyboard/keyboard.h"
#include "settings/globals.h"

namespace {

HMODULE BenchModule() {
  static const char tag = 0;
  return reinterpret_cast<HMODULE>(const_cast<char*>(&tag));
}

// A keyboard over the sample data: built-in definition, German and French maps.
std::unique_ptr<CKeyboard> MakeKeyboard() {
  ResetGlobals();
  Globals.Debug = 0;
  RegisterKeyboardResources(BenchModule());
  auto kb = std::make_unique<CKeyboard>(BenchModule(), nullptr);
  kb->installDir = u"" TAVORN_SOURCE_DIR "/data";
  kb->hiRes = 1;
  kb->fnRowVisible = 1;
  kb->keyboardName = u"";
  kb->primaryLanguage = u"German";
  kb->secondaryLanguage = u"French";
  kb->currentLanguage = kb->primaryLanguage;
  kb->Init();
  return kb;
}

void BM_Init(benchmark::State& state) {
  auto kb = MakeKeyboard();
  for (auto _ : state) {
    kb->Init();
    benchmark::DoNotOptimize(kb->keys[0][0x41].normal);
  }
}

void BM_ChangeLanguage(benchmark::State& state) {
  auto kb = MakeKeyboard();
  for (auto _ : state) {
    kb->ChangeLanguage();
    benchmark::DoNotOptimize(kb->keys[0][0x41].normal);
  }
}

void BM_GetChar(benchmark::State& state) {
  auto kb = MakeKeyboard();
  KeyInfo& key = kb->GetKey(0x41);
  kb->GetKey(VK_SHIFT).state |= KEY_LATCHED;
  uint16_t flags = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kb->GetChar(key, &flags));
  }
}

void BM_KeyFromPoint(benchmark::State& state) {
  auto kb = MakeKeyboard();
  // The Right arrow: the last key of layout 0's hit list but the special ids.
  for (auto _ : state) {
    benchmark::DoNotOptimize(kb->KeyFromPoint(470, 170));
  }
}

}  // namespace

BENCHMARK(BM_Init)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChangeLanguage)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GetChar)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeyFromPoint)->Repetitions(9)->ReportAggregatesOnly(true);
