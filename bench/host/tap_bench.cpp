// A tap on a letter through the whole process: the stylus messages of the window system,
// the real module's handlers and the panel host's delivery, with and without the repaint.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "contract/module_exports.h"
#include "host/module_loader.h"
#include "host/panel_host.h"
#include "host/text_pad.h"
#include "host/xtest_sink.h"
#include "platform/desktop/metrics.h"
#include "platform/window/window.h"
#include "platform/window/window_keys.h"
#include "server_lock.h"

namespace {

// Counts what the host delivers and passes it on to `target` when one is set.
struct CountingSink final : DeliverySink {
  long events = 0;
  DeliverySink* target = nullptr;
  void VirtualKey(BYTE vk, bool down) override {
    ++events;
    if (target != nullptr)
      target->VirtualKey(vk, down);
  }
  void Character(UINT vk, UINT flags, char16_t ch) override {
    ++events;
    if (target != nullptr)
      target->Character(vk, flags, ch);
  }
  void Text(const std::u16string& text) override {
    ++events;
    if (target != nullptr)
      target->Text(text);
  }
};

// One host with the built module, in a private settings folder, for all benchmarks.
struct Session {
  CountingSink sink;
  PanelHost host{&sink, nullptr};
  POINT letter{};
  POINT backspace{};
  POINT enter{};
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
    if (!platform::LocateKey(0x08, &key))
      return;
    backspace = POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
    if (!platform::LocateKey(0x0D, &key))
      return;
    enter = POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
    ready = true;
  }
};

Session& TheSession() {
  static Session session;
  return session;
}

void TapAt(Session& s, POINT at) {
  HWND keyboard = s.host.KeyboardWindow();
  platform::DeliverStylus(keyboard, WM_LBUTTONDOWN, at.x, at.y);
  platform::DeliverStylus(keyboard, WM_LBUTTONUP, at.x, at.y);
}

void Tap(Session& s) {
  TapAt(s, s.letter);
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

// One sink for the process, as the host has: its connection and keymap are set up once.
XTestSink* TheXTestSink(std::string* error) {
  static std::string openError;
  static std::unique_ptr<XTestSink> sink =
      std::getenv("DISPLAY") != nullptr ? XTestSink::Open(&openError) : nullptr;
  *error = openError;
  return sink.get();
}

// A tap through to XTest: the fake key press and release written and flushed to the X
// server named by DISPLAY (Xvfb will do); skipped without one. Argument 1: the server's Caps
// Lock is on, as a hardware keyboard can leave it, so the sink turns it off around each key
// and waits for the server to answer once the key is out.
void BM_TapToXTest(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.ready) {
    state.SkipWithError("the module could not be hosted");
    return;
  }
  std::string error;
  XTestSink* xtest = TheXTestSink(&error);
  if (xtest == nullptr) {
    state.SkipWithError(("no X display with XTest (DISPLAY): " + error).c_str());
    return;
  }
  bool serverLock = state.range(0) == 1;
  if (serverLock && !SetServerCapsLock(true)) {
    state.SkipWithError("the server's Caps Lock could not be set");
    return;
  }
  s.sink.target = xtest;
  for (auto _ : state) {
    Tap(s);
    ValidateRect(s.host.KeyboardWindow(), nullptr);
  }
  s.sink.target = nullptr;
  if (serverLock)
    SetServerCapsLock(false);
}
BENCHMARK(BM_TapToXTest)->Arg(0)->Arg(1);

// A tap as the panel gets it on the real event loop (real timers and idle paints): the
// stylus messages, then the loop's work until it would sleep, which is when the X server
// gets the processor to pass the tap's key on. The repaint of the released key comes after
// that sleep and is not timed; it is waited for before the next tap.
void BM_TapToIdleLoop(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.ready) {
    state.SkipWithError("the module could not be hosted");
    return;
  }
  HWND keyboard = s.host.KeyboardWindow();
  platform::UseVirtualClock(false);
  auto painted = [keyboard] { return GetUpdateRect(keyboard, nullptr, FALSE) == FALSE; };
  long paintsLeft = 0;
  for (auto _ : state) {
    Tap(s);
    QCoreApplication::processEvents();
    state.PauseTiming();
    paintsLeft += painted() ? 0 : 1;
    for (int i = 0; i < 1000 && !painted(); ++i)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    state.ResumeTiming();
  }
  platform::UseVirtualClock(true);
  state.counters["repaint_after_sleep"] =
      double(paintsLeft) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_TapToIdleLoop);

// 50 000 taps into the script mode's text pad: lines of 39 letters and an Enter (argument 1;
// the text grows by a character a tap), or a letter and a backspace in turn (argument 0; the
// text stays empty), so what the heap keeps beyond the text is what the pad or the keyboard
// holds on to. The heap counters are malloc's bytes in use.
void BM_PadHeapOverTaps(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.ready) {
    state.SkipWithError("the module could not be hosted");
    return;
  }
  constexpr int kTaps = 50000;
  TextPad pad;
  s.sink.target = &pad;
  for (int i = 0; i < 200; ++i)  // the pad's first blocks and layouts
    TapAt(s, i % 2 == 0 ? s.letter : s.backspace);
  bool lettersOnly = state.range(0) == 1;
  size_t before = mallinfo2().uordblks;
  for (auto _ : state) {
    for (int i = 0; i < kTaps; ++i) {
      if (lettersOnly)
        TapAt(s, i % 40 == 39 ? s.enter : s.letter);
      else
        TapAt(s, i % 2 == 0 ? s.letter : s.backspace);
      ValidateRect(s.host.KeyboardWindow(), nullptr);
    }
  }
  size_t after = mallinfo2().uordblks;
  s.sink.target = nullptr;
  double taps = double(kTaps) * double(std::max<int64_t>(state.iterations(), 1));
  double textBytes = double(pad.Text().size()) * sizeof(char16_t);
  state.counters["heap_growth_bytes_per_tap"] = (double(after) - double(before)) / taps;
  state.counters["text_bytes_per_tap"] = textBytes / taps;
}
BENCHMARK(BM_PadHeapOverTaps)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
