// xkb-to-map per layout: the whole run compiles every layout and variant of the system's
// list this way, spread over the usable processors (measure the run itself with
//   taskset -c 0,1 build/tools/xkb-to-map --out /tmp/maps).
#include <benchmark/benchmark.h>
#include <xkbcommon/xkbcommon.h>

#include "keymap_entries.h"
#include "map_file.h"

namespace {

void CompileAndWrite(benchmark::State& state, const char* layout, const char* variant) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  const XkbLayout names{layout, variant, "Bench", layout};
  for (auto _ : state) {
    std::vector<GeneratedEntry> entries;
    if (!ReadKeymapEntries(context, names.layout, names.variant, entries))
      state.SkipWithError("the keymap does not compile");
    benchmark::DoNotOptimize(MapText(names, entries));
  }
  xkb_context_unref(context);
}

void BM_GermanMap(benchmark::State& state) {
  CompileAndWrite(state, "de", "");
}
void BM_RussianPhoneticMap(benchmark::State& state) {
  CompileAndWrite(state, "ru", "phonetic");
}
BENCHMARK(BM_GermanMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RussianPhoneticMap)->Unit(benchmark::kMillisecond);

}  // namespace
