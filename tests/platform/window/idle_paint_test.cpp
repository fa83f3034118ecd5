// Painting on the real event loop: pending paints wait while the stylus is down, and for a
// moment after the lift, so that the key a tap sends leaves before the repaint; they are
// never lost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace {

std::vector<std::string> journal;

// Journals the stylus and its paints; each press and lift asks for a repaint, as a key does.
LRESULT TapProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      journal.push_back("paint");
      return 0;
    }
    case WM_LBUTTONDOWN:
      journal.push_back("down");
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      journal.push_back("up");
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

constexpr int64_t kMs = 1'000'000;

TEST(PaintWait, HeldWhileDownAndBrieflyAfterTheLift) {
  struct Case {
    bool down;
    int64_t sinceNs;
    int waitMs;
  };
  const Case cases[] = {
      {false, -1, 0},            // no press yet
      {true, 0, 16},             // just pressed: up to a frame for the lift
      {true, 5 * kMs + 1, 11},   // whole milliseconds, rounded up
      {true, 16 * kMs - 1, 1},   // never a timer that fires early
      {true, 16 * kMs, 0},       // held a frame: the pressed key is drawn
      {true, 900 * kMs, 0},      // a long press
      {false, 0, 1},             // just lifted: the key goes first
      {false, kMs / 2, 1},       // still within it
      {false, kMs, 0},           // the wait after the lift is over
      {false, 20'000 * kMs, 0},  // idle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::PaintWaitMs(c.down, c.sinceNs), c.waitMs)
        << (c.down ? "down " : "up ") << c.sinceNs << " ns";
  }
}

class IdlePaint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "idle_paint_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
      new QApplication(argc, argv);
  }
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = TapProc;
    wc.lpszClassName = u"IdlePaintTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"IdlePaintTest", u"", WS_POPUP, 0,
                            400, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(RunLoopUntilPainted());
    journal.clear();
  }
  void TearDown() override {
    DestroyWindow(window);
    UnregisterClass(u"IdlePaintTest", nullptr);
    journal.clear();
  }
  // Runs the event loop until the window has painted, for at most 10 s.
  static bool RunLoopUntilPainted() {
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 10'000) {
      if (!journal.empty() && journal.back() == "paint")
        return true;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return false;
  }
  HWND window = nullptr;
};

TEST_F(IdlePaint, TheLastStylusChangeIsAlwaysPaintedWithoutFurtherInput) {
  struct Case {
    const char* name;
    std::vector<UINT> stylus;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a tap", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {"down", "up", "paint"}},
      {"a press held", {WM_LBUTTONDOWN}, {"down", "paint"}},
      {"two taps",
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP},
       {"down", "up", "down", "up", "paint"}},
  };
  for (const Case& c : cases) {
    journal.clear();
    for (UINT message : c.stylus)
      platform::DeliverStylus(window, message, 10, 10);
    EXPECT_TRUE(RunLoopUntilPainted()) << c.name;
    EXPECT_EQ(journal, c.expected) << c.name;
    platform::DeliverStylus(window, WM_LBUTTONUP, 10, 10);  // a held press ends
    RunLoopUntilPainted();
  }
}

}  // namespace
