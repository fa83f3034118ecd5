// Loading and storing the whole settings record on a filled store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "platform/desktop/metrics.h"
#include "platform/registry/registry.h"
#include "settings/globals.h"

namespace {

// A store in a private folder, filled by one load and one write with realistic texts.
void PrepareFilledStore() {
  static const bool prepared = [] {
    char folder[] = "/tmp/tavorn-settings-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      return false;
    }
    platform::SetRegistryPathForTest((std::string(folder) + "/registry.sqlite3").c_str());
    platform::SetScreenMetricsForTest(480, 640, 26);
    InitScreenMetrics();
    ReadGlobals();
    Globals.Keyboard = u"Standard";
    Globals.Skin = u"Default";
    Globals.LangPrimary = u"German";
    Globals.LangSecondary = u"French";
    Globals.DateFormat = u"dd.MM.yyyy";
    Globals.TimeFormat = u"HH:mm";
    Globals.DateTimeFormat = u"dd.MM.yyyy HH:mm";
    for (WString& text : Globals.FnText) {
      text = u"Kind regards, and thanks for the quick answer.";
    }
    WriteGlobals(0);
    return true;
  }();
  (void)prepared;
}

void BM_ReadGlobals(benchmark::State& state) {
  PrepareFilledStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadGlobals());
  }
}
BENCHMARK(BM_ReadGlobals)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// What a show pays when the host closed the store while idle: SQLite loaded and the file
// opened again, then the whole record read.
void BM_ReadGlobalsFromClosedStore(benchmark::State& state) {
  PrepareFilledStore();
  for (auto _ : state) {
    platform::CloseIdleRegistryStore();
    benchmark::DoNotOptimize(ReadGlobals());
  }
}
BENCHMARK(BM_ReadGlobalsFromClosedStore)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_WriteGlobals(benchmark::State& state) {
  PrepareFilledStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteGlobals(0));
  }
}
BENCHMARK(BM_WriteGlobals)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_InitScreenMetrics(benchmark::State& state) {
  PrepareFilledStore();
  for (auto _ : state) {
    InitScreenMetrics();
  }
}
BENCHMARK(BM_InitScreenMetrics)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
