// A tap on a letter from stylus-down to its last host call, and one stylus move, with the
// debug log off and no window (so nothing is painted).
#include <benchmark/benchmark.h>

#include "input/engine_state.h"
#include "input/stylus.h"
#include "keyboard/keyboard.h"
#include "platform/window/window.h"
#include "settings/globals.h"

namespace {

// Counts the calls; the work a host does with them is not the engine's.
class CountingCallback final : public IIMCallback {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetImInfo(IMINFO*) override { return ++calls, S_OK; }
  HRESULT SendVirtualKey(BYTE, DWORD) override { return ++calls, S_OK; }
  HRESULT SendCharEvents(UINT, UINT, UINT, UINT*, UINT*) override { return ++calls, S_OK; }
  HRESULT SendString(BSTR string, DWORD) override {
    SysFreeString(string);
    return ++calls, S_OK;
  }
  long calls = 0;
};

// Ten rows of ten letter-like keys, 24 x 30 pixels, as many as a full layout has.
struct BenchKeyboard {
  BenchKeyboard() : keyboard(new CKeyboard(nullptr, nullptr)) {
    ResetGlobals();
    keyboard->definition.layoutCount = 1;
    keyboard->fnRowVisible = 1;
    int count = 0;
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 10; ++column) {
        uint16_t id = uint16_t(0x30 + row * 10 + column);
        KeyInfo& key = keyboard->keys[0][id];
        key.id = key.ref = key.mapId = key.code = id;
        key.rect = RECT{24 * column, 30 * row, 24 * column + 24, 30 * row + 30};
        key.normal = u'a';
        key.shifted = u'A';
        key.normalFlags = CHAR_SHOWN | CHAR_LETTER;
        keyboard->hitLists[0][count++] = id;
      }
    }
    TheKeyboard = keyboard;
    ActiveCallback = &host;
    KeyboardWindow = nullptr;
  }
  ~BenchKeyboard() {
    TheKeyboard = nullptr;
    ActiveCallback = nullptr;
    delete keyboard;
  }
  CKeyboard* keyboard;
  CountingCallback host;
};

void BM_TapOnALetter(benchmark::State& state) {
  BenchKeyboard bench;
  // The last key of the last row: the hit test walks the whole list.
  for (auto _ : state) {
    OnLButtonDown(228, 285);
    OnLButtonUp(228, 285);
  }
  benchmark::DoNotOptimize(bench.host.calls);
  state.counters["host calls/tap"] =
      benchmark::Counter(double(bench.host.calls) / double(state.iterations()));
}
BENCHMARK(BM_TapOnALetter);

LRESULT IgnoringWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The same tap on an in-memory keyboard window: timer, capture and the invalidated key
// areas are booked, the paint itself is not run.
void BM_TapOnALetterInAWindow(benchmark::State& state) {
  BenchKeyboard bench;
  WNDCLASS wc{};
  wc.lpfnWndProc = IgnoringWindowProc;
  wc.lpszClassName = u"TavornInputBench";
  RegisterClass(&wc);
  KeyboardWindow = CreateWindow(u"TavornInputBench", u"", WS_VISIBLE, 0, 0, 240, 300, nullptr,
                                nullptr, nullptr, nullptr);
  for (auto _ : state) {
    OnLButtonDown(228, 285);
    OnLButtonUp(228, 285);
    state.PauseTiming();
    ValidateRect(KeyboardWindow, nullptr);
    state.ResumeTiming();
  }
  DestroyWindow(KeyboardWindow);
  KeyboardWindow = nullptr;
  UnregisterClass(u"TavornInputBench", nullptr);
}
BENCHMARK(BM_TapOnALetterInAWindow);

void BM_OneStylusMove(benchmark::State& state) {
  BenchKeyboard bench;
  OnLButtonDown(228, 285);
  int step = 0;
  for (auto _ : state) {
    // A short diagonal stroke that passes the range tests, so the angle is computed.
    int offset = 5 + (step++ & 15);
    OnMouseMove(228 - offset, 285 - offset);
  }
  OnLButtonUp(228, 285);
}
BENCHMARK(BM_OneStylusMove);

}  // namespace
