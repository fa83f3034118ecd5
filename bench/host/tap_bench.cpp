// A tap on a letter through the whole process: the stylus messages of the window system,
// the real module's handlers and the panel host's delivery, with and without the repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "contract/module_exports.h"
#include "host/module_loader.h"
#include "host/panel_host.h"
#include "platform/desktop/metrics.h"
#include "platform/window/window.h"
#include "platform/window/window_keys.h"

namespace {

struct NullSink final : DeliverySink {
  long events = 0;
  void VirtualKey(BYTE, bool) override { ++events; }
  void Character(UINT, UINT, char16_t) override { ++events; }
  void Text(const std::u16string&) override { ++events; }
};

// One host with the built module, in a private settings folder, for all benchmarks.
struct Session {
  NullSink sink;
  PanelHost host{&sink, nullptr};
  POINT letter{};
  bool ready = false;

  Session() {
    std::string home =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/tavorn-bench-host";
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tap_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    platform::SetScreenMetricsForTest(480, 640, 26);
    platform::UseVirtualClock(true);
    std::string error;
    if (FAILED(CallModuleRegistration(TAVORN_MODULE_PATH, true, &error)) ||
        !host.Start(kTavornClassIdText, &error)) {
      return;
    }
    host.Show();
    platform::DispatchPendingPaints();
    RECT key;
    if (!platform::LocateKey(0x41, &key))
      return;
    letter = POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
    ready = true;
  }
};

Session& TheSession() {
  static Session session;
  return session;
}

void Tap(Session& s) {
  HWND keyboard = s.host.KeyboardWindow();
  platform::DeliverStylus(keyboard, WM_LBUTTONDOWN, s.letter.x, s.letter.y);
  platform::DeliverStylus(keyboard, WM_LBUTTONUP, s.letter.x, s.letter.y);
}

void BM_TapToDelivery(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.ready) {
    state.SkipWithError("the module could not be hosted");
    return;
  }
  long before = s.sink.events;
  for (auto _ : state) {
    Tap(s);
    ValidateRect(s.host.KeyboardWindow(), nullptr);  // painting is measured below
  }
  state.counters["events_per_tap"] =
      double(s.sink.events - before) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_TapToDelivery);

void BM_TapWithRepaint(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.ready) {
    state.SkipWithError("the module could not be hosted");
    return;
  }
  for (auto _ : state) {
    Tap(s);
    platform::DispatchPendingPaints();
  }
}
BENCHMARK(BM_TapWithRepaint);

}  // namespace
