// A typical calculation on the CALC layout, with the display painted after every key as the
// keyboard window does.
#include <benchmark/benchmark.h>

#include <string_view>

#include "calc/calculator.h"
#include "keys/key_ids.h"

namespace {

char16_t PointSeparator() {
  return u'.';
}
void SilentBeep() {}

struct Key {
  bool isChar;
  // Holds a UTF-16 character when isChar is set and a command id otherwise; the flag picks the
  // handler.
  uint16_t value;
};

// 123.45 × 6 = sqrt MS C 2 ÷ 7 + MR = ± 30 sin
constexpr Key SEQUENCE[] = {
    {true, u'1'},        {true, u'2'},         {true, u'3'}, {true, u'.'}, {true, u'4'},
    {true, u'5'},        {true, u'*'},         {true, u'6'}, {true, u'='}, {false, ID_CALC_SQRT},
    {false, ID_CALC_MS}, {false, VK_ESCAPE},   {true, u'2'}, {true, u'/'}, {true, u'7'},
    {true, u'+'},        {false, ID_CALC_MR},  {true, u'='}, {true, 0xB1}, {true, u'3'},
    {true, u'0'},        {false, ID_CALC_SIN},
};

void PressAndPaint(Calculator& calc, const Key& key) {
  key.isChar ? HandleChar(calc, key.value) : HandleCommand(calc, key.value);
  // DoNotOptimize keeps the compiler from discarding the unused texts, so their cost stays in the
  // measurement.
  benchmark::DoNotOptimize(PaintText(calc));
  benchmark::DoNotOptimize(MemoryText(calc));
}

void BM_TypicalSequence(benchmark::State& state) {
  Calculator calc;
  for (auto _ : state) {
    // Runs inside the timed loop, so its cost counts in each pass along with the keys.
    InitCalculator(calc, {PointSeparator, SilentBeep});
    for (const Key& key : SEQUENCE) {
      PressAndPaint(calc, key);
    }
  }
  // Counts keys rather than passes: the sequence has 22 entries, so 10 iterations report 220
  // items.
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof SEQUENCE / sizeof SEQUENCE[0]));
}
BENCHMARK(BM_TypicalSequence);

void BM_DisplayOfAResult(benchmark::State& state) {
  Calculator calc;
  InitCalculator(calc, {PointSeparator, SilentBeep});
  // The keys go in once, before the timed loop, so only producing the text of the finished
  // quotient is measured.
  for (char16_t ch : std::u16string_view(u"2/3=")) {
    HandleChar(calc, ch);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(DisplayText(calc));
  }
}
BENCHMARK(BM_DisplayOfAResult);

}  // namespace
