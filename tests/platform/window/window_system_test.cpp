// The window system without a Qt application: classes, windows, messages, the update
// rectangle, timers on the virtual clock and stylus capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace {

// Checks the window system by what a window procedure hears. RecordingProc turns each message into
// a line of this journal, and the tests compare the whole journal with an expected list, so a
// missing, extra or reordered message fails. The fixture builds a hidden panel with one child,
// keys, on a clock that moves only when a test advances it, then empties the journal so that a
// test sees just what it caused. Paints come when a test dispatches them or calls UpdateWindow,
// and stylus input through DeliverStylus.
std::vector<std::string> journal;

std::string Describe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A paint is journaled with its update rectangle, between BeginPaint and EndPaint because rcPaint
// is filled in by BeginPaint. A message that Describe doesn't list still adds an empty entry, so
// an exact comparison catches that too.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    journal.push_back("paint " + std::to_string(ps.rcPaint.left) + "," +
                      std::to_string(ps.rcPaint.top) + "," + std::to_string(ps.rcPaint.right) +
                      "," + std::to_string(ps.rcPaint.bottom));
    EndPaint(hwnd, &ps);
    return 0;
  }
  journal.push_back(Describe(hwnd, message, wParam, lParam));
  return 0;
}

// Set by SetUp from the results of the create calls. WM_CREATE arrives before that assignment,
// which is why Describe gives "create" without a name.
HWND panel = nullptr;
HWND keys = nullptr;

std::string Name(HWND hwnd) {
  return hwnd == panel ? "panel" : hwnd == keys ? "keys" : "?";
}

std::string Describe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are read as signed values, so a point left of or above the client area keeps
  // its minus sign, as in "move keys 30,-10". They mean something only for the stylus messages.
  std::string at =
      " " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE:
      return "create";
    case WM_DESTROY:
      return "destroy " + Name(hwnd);
    case WM_TIMER:
      return "timer " + Name(hwnd) + " " + std::to_string(wParam);
    case WM_LBUTTONDOWN:
      return "down " + Name(hwnd) + at;
    case WM_LBUTTONUP:
      return "up " + Name(hwnd) + at;
    case WM_LBUTTONDBLCLK:
      return "dblclk " + Name(hwnd) + at;
    case WM_MOUSEMOVE:
      return "move " + Name(hwnd) + at;
    default:
      return "";
  }
}

const WCHAR kPanelClass[] = u"TestPanel";
const WCHAR kKeysClass[] = u"9B04FF7C-9EB0-4579-889B-11B49E216687";

class WindowSystem : public ::testing::Test {
 protected:
  // The clock starts at 1000, so a timer of 100 is first due at 1100. The panel covers (0, 434) to
  // (480, 614) on the screen and keys fills it below its top 20 rows.
  void SetUp() override {
    platform::UseVirtualClock(true);
    platform::SetVirtualClockNow(1000);
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = kPanelClass;
    ASSERT_NE(RegisterClass(&wc), 0);
    // Set only after the panel's class is registered: keys takes double clicks and the panel
    // doesn't, a difference DoubleClickNeedsTheClassStyle relies on.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kKeysClass;
    ASSERT_NE(RegisterClass(&wc), 0);
    panel = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPanelClass, u"", WS_POPUP, 0, 434,
                           480, 180, nullptr, nullptr, nullptr, nullptr);
    keys =
        CreateWindow(kKeysClass, u"", WS_CHILD, 0, 20, 480, 160, panel, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(keys, nullptr);
    // Drops the create messages and whatever paints creation left pending.
    platform::DispatchPendingPaints();
    journal.clear();
  }
  void TearDown() override {
    // The windows go first, because a class can't be unregistered while a window of it lives; keys
    // goes with its parent. The journal is cleared last since destruction writes to it.
    DestroyWindow(panel);
    UnregisterClass(kKeysClass, nullptr);
    UnregisterClass(kPanelClass, nullptr);
    ReleaseCapture();
    journal.clear();
  }
};

TEST_F(WindowSystem, ClassNamesAreUniqueWithoutCaseAndStayWhileWindowsLive) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = u"9b04ff7c-9eb0-4579-889b-11b49e216687";
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_FALSE(UnregisterClass(kKeysClass, nullptr));  // a window of it lives
  EXPECT_FALSE(UnregisterClass(u"NoSuchClass", nullptr));
  EXPECT_EQ(
      CreateWindow(u"NoSuchClass", u"", WS_CHILD, 0, 0, 1, 1, panel, nullptr, nullptr, nullptr),
      nullptr);
  DestroyWindow(keys);
  EXPECT_TRUE(UnregisterClass(kKeysClass, nullptr));
  // The name is free again, now in lower case. TearDown unregisters it by the upper-case spelling,
  // which must match as well, or the next SetUp could not register the class.
  EXPECT_NE(RegisterClass(&wc), 0);
}

TEST_F(WindowSystem, DestroyingTheParentDestroysTheChildAndItsTimersAndCapture) {
  SetTimer(keys, 1, 100);
  SetCapture(keys);
  EXPECT_TRUE(DestroyWindow(panel));
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy panel", "destroy keys"}));
  EXPECT_FALSE(IsWindow(keys));
  EXPECT_EQ(GetCapture(), nullptr);
  journal.clear();
  // The timer would have been due after 100, so silence over 500 shows that it died with its
  // window.
  platform::AdvanceVirtualClock(500);
  EXPECT_TRUE(journal.empty());
  // Calls with dead handles fail quietly.
  EXPECT_EQ(SetTimer(keys, 1, 100), 0u);
  EXPECT_FALSE(InvalidateRect(keys, nullptr, FALSE));
  EXPECT_FALSE(DestroyWindow(keys));
  RECT r;
  EXPECT_FALSE(GetClientRect(keys, &r));
  // Keeps TearDown from passing on a handle that is already destroyed.
  panel = keys = nullptr;
}

TEST_F(WindowSystem, GeometryOfChildAndTopLevel) {
  RECT r;
  ASSERT_TRUE(GetClientRect(keys, &r));
  EXPECT_TRUE(EqualRect(r, RECT{0, 0, 480, 160}));
  ASSERT_TRUE(GetWindowRect(keys, &r));
  // The child's top is the panel's 434 plus its own 20. After the panel moves to (10, 300) it is
  // 320, and the child keeps its 480 by 160 although the panel is now smaller.
  EXPECT_TRUE(EqualRect(r, RECT{0, 454, 480, 614}));
  MoveWindow(panel, 10, 300, 240, 100, TRUE);
  ASSERT_TRUE(GetWindowRect(keys, &r));
  EXPECT_TRUE(EqualRect(r, RECT{10, 320, 490, 480}));
  SetWindowPos(keys, nullptr, 0, 0, 240, 80, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(GetClientRect(keys, &r));
  EXPECT_TRUE(EqualRect(r, RECT{0, 0, 240, 80}));
  InvalidateRect(keys, nullptr, TRUE);
  UpdateWindow(keys);
  EXPECT_EQ(platform::WindowImage(keys).size(), QSize(240, 80));
}

// Each window owns a whole image of its size, so a garbage size must not exhaust memory
// and a garbage position must not overflow the rectangle.
TEST_F(WindowSystem, SizesAndPositionsAreBounded) {
  // Positions are limited to this distance either way, before the parent's origin is added: the
  // top ends at 434 + 1048576. Widths and heights are cut to 0 to 8192.
  const int kMax = 1 << 20;
  HWND huge = CreateWindow(kKeysClass, u"", WS_CHILD, -2000000000, 2000000000, 2000000000, 100000,
                           panel, nullptr, nullptr, nullptr);
  ASSERT_NE(huge, nullptr);
  RECT r;
  ASSERT_TRUE(GetClientRect(huge, &r));
  EXPECT_TRUE(EqualRect(r, RECT{0, 0, 8192, 8192}));
  ASSERT_TRUE(GetWindowRect(huge, &r));
  EXPECT_EQ(r.left, -kMax);
  EXPECT_EQ(r.top, 434 + kMax);

  struct Case {
    int width, height;
    RECT client;
  } cases[] = {
      {-5, 30, {0, 0, 0, 30}},
      {8192, 8193, {0, 0, 8192, 8192}},
      {0x7FFFFFFF, 1, {0, 0, 8192, 1}},
      {480, 180, {0, 0, 480, 180}},
  };
  for (const Case& c : cases) {
    // Without SWP_NOMOVE the position is limited again too, this time with the signs opposite to
    // those at creation.
    SetWindowPos(huge, nullptr, 0x7FFFFFFF, -0x7FFFFFFF, c.width, c.height, SWP_NOZORDER);
    ASSERT_TRUE(GetClientRect(huge, &r));
    EXPECT_TRUE(EqualRect(r, c.client)) << c.width << "x" << c.height;
    ASSERT_TRUE(GetWindowRect(huge, &r));
    EXPECT_EQ(r.left, kMax);
    EXPECT_EQ(r.top, 434 - kMax);
  }
  DestroyWindow(huge);
}

// The image comes with the first paint (a window that never paints costs none), is as
// large as the client area, and then follows the size.
TEST_F(WindowSystem, ImageComesWithTheFirstPaintAndFollowsTheSize) {
  HWND late =
      CreateWindow(kKeysClass, u"", WS_CHILD, 0, 0, 9000, 40, panel, nullptr, nullptr, nullptr);
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(platform::WindowImage(late).isNull());
  SetWindowPos(late, nullptr, 0, 0, 300, 50, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(platform::WindowImage(late).isNull());
  InvalidateRect(late, nullptr, TRUE);
  UpdateWindow(late);
  EXPECT_EQ(platform::WindowImage(late).size(), QSize(300, 50));
  // No paint is asked for here, yet the existing image takes the new size. A height of 0 still
  // gives an image one row high.
  SetWindowPos(late, nullptr, 0, 0, 20000, 0, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(platform::WindowImage(late).size(), QSize(8192, 1));
  DestroyWindow(late);
}

TEST_F(WindowSystem, ShowingDoesNotDependOnTheParentButVisibilityDoes) {
  // The return value is the earlier state: keys was created without WS_VISIBLE. The call marks
  // keys as shown even under a hidden panel, so showing the panel alone makes it visible.
  EXPECT_FALSE(ShowWindow(keys, SW_SHOWNOACTIVATE));
  EXPECT_FALSE(IsWindowVisible(keys));  // the panel is still hidden
  ShowWindow(panel, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(IsWindowVisible(keys));
  EXPECT_TRUE(ShowWindow(panel, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(keys));
}

TEST_F(WindowSystem, UpdateRectangleGathersClipsAndValidates) {
  RECT a{10, 10, 20, 20}, b{100, 5, 110, 15}, outside{-50, -50, -10, -10};
  InvalidateRect(keys, &a, FALSE);
  InvalidateRect(keys, &b, FALSE);
  InvalidateRect(keys, &outside, FALSE);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(keys, &u, FALSE));
  // One bounding rectangle is kept, not a list: a and b join to (10, 5)-(110, 20), and the
  // rectangle outside the client area adds nothing. The big one is clipped to (0, 150)-(480, 160)
  // before it joins.
  EXPECT_TRUE(EqualRect(u, RECT{10, 5, 110, 20}));
  RECT big{-5, 150, 600, 400};
  InvalidateRect(keys, &big, FALSE);
  GetUpdateRect(keys, &u, FALSE);
  EXPECT_TRUE(EqualRect(u, RECT{0, 5, 480, 160}));
  platform::DispatchPendingPaints();
  EXPECT_EQ(journal, (std::vector<std::string>{"paint 0,5,480,160"}));
  EXPECT_FALSE(GetUpdateRect(keys, &u, FALSE));
  journal.clear();
  platform::DispatchPendingPaints();
  EXPECT_TRUE(journal.empty());
}

TEST_F(WindowSystem, ParentsPaintBeforeChildrenAndUpdateWindowPaintsAtOnce) {
  // The child is invalidated first on purpose, so the order of the paints can't come from the
  // order of the requests.
  InvalidateRect(keys, nullptr, FALSE);
  InvalidateRect(panel, nullptr, TRUE);
  platform::DispatchPendingPaints();
  EXPECT_EQ(journal, (std::vector<std::string>{"paint 0,0,480,180", "paint 0,0,480,160"}));
  journal.clear();
  RECT a{1, 2, 3, 4};
  InvalidateRect(keys, &a, FALSE);
  UpdateWindow(keys);
  EXPECT_EQ(journal, (std::vector<std::string>{"paint 1,2,3,4"}));
}

LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowSystem, DefaultProcedureValidatesOnPaint) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefaultProc;
  wc.lpszClassName = u"Plain";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND plain =
      CreateWindow(u"Plain", u"", WS_CHILD, 0, 0, 50, 50, panel, nullptr, nullptr, nullptr);
  InvalidateRect(plain, nullptr, FALSE);
  EXPECT_EQ(SendMessage(plain, WM_PAINT, 0, 0), 0);
  RECT u;
  // The default procedure has to clear the update rectangle, otherwise the window would stay due
  // for painting.
  EXPECT_FALSE(GetUpdateRect(plain, &u, FALSE));
  DestroyWindow(plain);
  EXPECT_TRUE(UnregisterClass(u"Plain", nullptr));
}

TEST_F(WindowSystem, TimersFireOnlyWhenTheClockAdvancesInDueOrder) {
  SetTimer(keys, 1, 100);
  SetTimer(panel, 7, 250);
  SetTimer(keys, 2, 250);
  platform::AdvanceVirtualClock(99);
  EXPECT_TRUE(journal.empty());
  platform::AdvanceVirtualClock(401);
  // Timer 1 falls due at 1100, 1200, 1300, 1400 and 1500, the other two at 1250 and 1500. Timers
  // due at the same time fire in the order they were set, and one long advance delivers every
  // period it passes.
  EXPECT_EQ(journal, (std::vector<std::string>{"timer keys 1", "timer keys 1", "timer panel 7",
                                               "timer keys 2", "timer keys 1", "timer keys 1",
                                               "timer keys 1", "timer panel 7", "timer keys 2"}));
  EXPECT_EQ(platform::VirtualClockNow(), 1500u);
}

std::vector<uint32_t> seenTimes;
void RememberTime(uint32_t now) {
  seenTimes.push_back(now);
}

TEST_F(WindowSystem, ListenerSeesEachTimerTimeAndRestartUsesTheNewPeriod) {
  seenTimes.clear();
  platform::SetVirtualClockListener(RememberTime);
  SetTimer(keys, 1, 100);
  platform::AdvanceVirtualClock(150);
  SetTimer(keys, 1, 1000);  // restart at 1150 with the new period
  platform::AdvanceVirtualClock(1000);
  platform::SetVirtualClockListener(nullptr);
  // The listener is called at each timer time and once more where the advance ends, so 2150
  // appears twice. The restart discards the old due time of 1200.
  EXPECT_EQ(seenTimes, (std::vector<uint32_t>{1100, 1150, 2150, 2150}));
  EXPECT_EQ(journal, (std::vector<std::string>{"timer keys 1", "timer keys 1"}));
  EXPECT_TRUE(KillTimer(keys, 1));
  EXPECT_FALSE(KillTimer(keys, 1));
}

TEST_F(WindowSystem, CaptureRoutesTheStylusInTheCapturingWindowsCoordinates) {
  platform::DeliverStylus(keys, WM_LBUTTONDOWN, 5, 6);
  SetCapture(keys);
  // With the capture set, the window named in the call only says which coordinates are meant: 10
  // in the panel is 10 - 20 = -10 in keys.
  platform::DeliverStylus(panel, WM_MOUSEMOVE, 30, 10);  // panel (30, 10) is keys (30, -10)
  platform::DeliverStylus(keys, WM_LBUTTONUP, -3, 200);
  ReleaseCapture();
  platform::DeliverStylus(panel, WM_LBUTTONUP, 30, 10);
  EXPECT_EQ(journal, (std::vector<std::string>{"down keys 5,6", "move keys 30,-10",
                                               "up keys -3,200", "up panel 30,10"}));
}

TEST_F(WindowSystem, DoubleClickNeedsTheClassStyle) {
  platform::DeliverStylus(keys, WM_LBUTTONDBLCLK, 1, 2);
  platform::DeliverStylus(panel, WM_LBUTTONDBLCLK, 1, 2);
  // The panel's class lacks CS_DBLCLKS, so it hears the second press as an ordinary one instead of
  // losing it.
  EXPECT_EQ(journal, (std::vector<std::string>{"dblclk keys 1,2", "down panel 1,2"}));
}

}  // namespace
