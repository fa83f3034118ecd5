// The handlers on a real (in-memory) keyboard window: the stroke timer, stylus capture,
// repaint areas and the screenshot timer, with timers on the platform's virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "input/engine_state.h"
#include "input/stylus.h"
#include "input_fixture.h"
#include "platform/desktop/metrics.h"
#include "platform/desktop/msgbox.h"
#include "platform/window/window.h"

namespace tavorn_test {
namespace {

using Lines = std::vector<std::string>;

// Runs the handlers behind a registered window, so that timers, capture and update areas go
// through the window system. SendMessage carries stylus input to KeyboardWindowProc, which passes
// it to the handlers. Advancing the virtual clock fires WM_TIMER, and a listener copies the time
// into FakeTicks so that both clocks agree.
constexpr WCHAR kClassName[] = u"TavornInputWiringTest";

LRESULT KeyboardWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_PAINT:
      // Nothing is drawn. Without validating, the area would stay dirty and WM_PAINT would keep
      // coming.
      ValidateRect(hwnd, nullptr);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void FollowVirtualClock(uint32_t now) {
  FakeTicks = now;
}

class WindowWiringTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = KeyboardWindowProc;
    wc.lpszClassName = kClassName;
    ASSERT_NE(RegisterClass(&wc), 0);
    window = CreateWindow(kClassName, u"", WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(window, nullptr);
    // Clears the area left by creating the window, so that later update areas come from the
    // handlers alone.
    ValidateRect(window, nullptr);
    KeyboardWindow = window;
    platform::UseVirtualClock(true);
    // Starts the virtual clock at the fixture's current tick, so that elapsed times do not jump at
    // the first advance.
    platform::SetVirtualClockNow(FakeTicks);
    platform::SetVirtualClockListener(FollowVirtualClock);
  }
  // Undoes SetUp in reverse: the listener goes first, and the global handle is cleared before its
  // window is destroyed. The class comes after the window, because it cannot be unregistered while
  // a window uses it.
  void TearDown() override {
    platform::SetVirtualClockListener(nullptr);
    platform::UseVirtualClock(false);
    KeyboardWindow = nullptr;
    DestroyWindow(window);
    UnregisterClass(kClassName, nullptr);
    InputTest::TearDown();
  }
  void Send(UINT message, int x, int y) { SendMessage(window, message, 0, MAKELPARAM(x, y)); }
  RECT UpdateArea() {
    RECT area{};
    GetUpdateRect(window, &area, FALSE);
    return area;
  }

  HWND window = nullptr;
};

TEST_F(WindowWiringTest, StrokeTimerRepeatsAHeldKeyAndStopsAtTheLift) {
  Send(WM_LBUTTONDOWN, 100, 100);
  EXPECT_EQ(GetCapture(), window);
  // The press repaints just the 40 by 40 pixel key under the stylus.
  EXPECT_TRUE(EqualRect(UpdateArea(), RECT{80, 80, 120, 120}));
  platform::AdvanceVirtualClock(1000);
  EXPECT_EQ(Take(), Lines{});
  platform::AdvanceVirtualClock(200);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a'), CH(0x41, 0xC0, 'a')}));
  Send(WM_LBUTTONUP, 100, 100);
  EXPECT_EQ(GetCapture(), nullptr);
  Take();
  // A timer that was still running would add more repeats in these two seconds.
  platform::AdvanceVirtualClock(2000);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(WindowWiringTest, ModifierTapRepaintsTheWholeKeyboard) {
  POINT shift = CentreOf(VK_SHIFT);
  Send(WM_LBUTTONDOWN, shift.x, shift.y);
  // Drops the area of the press, so that the check sees only what the lift repaints.
  ValidateRect(window, nullptr);
  Send(WM_LBUTTONUP, shift.x, shift.y);
  EXPECT_TRUE(EqualRect(UpdateArea(), RECT{0, 0, 400, 200}));
}

TEST_F(WindowWiringTest, ScreenshotComesFiveSecondsAfterTheYes) {
  // The answer has to be ready before Fn and S bring up the question.
  Answer(IDYES);
  Tap(ID_FN);
  Tap(0x53);
  platform::SetScreenMetricsForTest(240, 320, 0);
  platform::AdvanceVirtualClock(4900);
  EXPECT_TRUE(Beeps.empty());
  platform::AdvanceVirtualClock(100);
  EXPECT_EQ(Beeps, (std::vector<unsigned>{0x40}));
  platform::AdvanceVirtualClock(10000);  // one shot
  platform::ClearMetricsForTest();
  EXPECT_EQ(Beeps.size(), 1u);
}

}  // namespace
}  // namespace tavorn_test
