// The stylus on a real X server: xdotool's pointer on a shown window under Xvfb and openbox
// gives the window the messages Qt's mouse handling gave it (double clicks, moves only with
// the button held, the grab while it is held), taken before Qt sees them; where a modal
// window is open, Qt still decides.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_qt.h"

namespace {

std::vector<std::string> journal;
HWND childWindow = nullptr;

LRESULT StylusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const char* name = message == WM_LBUTTONDOWN     ? "down"
                     : message == WM_LBUTTONUP     ? "up"
                     : message == WM_LBUTTONDBLCLK ? "double"
                     : message == WM_MOUSEMOVE     ? "move"
                                                   : nullptr;
  if (name == nullptr)
    return DefWindowProc(hwnd, message, wParam, lParam);
  journal.push_back(std::string(hwnd == childWindow ? "child " : "") + name + " " +
                    std::to_string(GET_X_LPARAM(lParam)) + "," +
                    std::to_string(GET_Y_LPARAM(lParam)));
  return 0;
}

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

pid_t Spawn(std::vector<const char*> argv, int fd3 = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (fd3 >= 0)
      dup2(fd3, 3);
    argv.push_back(nullptr);
    execvp(argv[0], const_cast<char**>(argv.data()));
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

// Runs the event loop for a moment: what the server has sent by now is handled.
void Settle(int ms = 300) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class XInputStylus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("openbox") || !OnPath("xprop"))
      return;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
      return;
    xvfb = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                 ready[1]);
    close(ready[1]);
    std::string number;
    char c = 0;
    pollfd readable{ready[0], POLLIN, 0};
    while (poll(&readable, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(ready[0]);
    if (c != '\n')
      return;
    display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // openbox runs its start-up command once it manages windows: a window shown while it
    // is still starting may be taken over halfway and never mapped.
    std::string wmReady = "/tmp/xinput-stylus-openbox-" + number;
    unlink(wmReady.c_str());
    std::string startup = "touch " + wmReady;
    wm = Spawn({"openbox", "--startup", startup.c_str()});
    for (int i = 0; i < 400 && access(wmReady.c_str(), F_OK) != 0; ++i)
      usleep(50'000);
    unlink(wmReady.c_str());
    static int argc = 1;
    static char name[] = "xinput_stylus_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete QCoreApplication::instance();
    Stop(wm);
    Stop(xvfb);
  }

  void SetUp() override {
    if (QCoreApplication::instance() == nullptr)
      GTEST_SKIP() << "Xvfb, openbox, xdotool or xprop missing (scripts/setup installs them)";
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StylusProc;
    wc.lpszClassName = u"XInputStylusTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    // The window's client area at (100, 100) on the screen, 200 by 100 pixels.
    window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"XInputStylusTest", u"", WS_POPUP,
                            100, 100, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // A child window over the right half of the client area: (200, 100) on the screen.
    childWindow = CreateWindowEx(0, u"XInputStylusTest", u"", WS_CHILD | WS_VISIBLE, 100, 0, 100,
                                 100, window, nullptr, nullptr, nullptr);
    ASSERT_NE(childWindow, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    QWidget* widget = platform::WindowWidget(window);
    ASSERT_NE(widget, nullptr);
    QElapsedTimer t;
    t.start();
    while (!widget->isVisible() || widget->windowHandle() == nullptr ||
           !widget->windowHandle()->isExposed()) {
      ASSERT_LT(t.elapsed(), 20'000) << "the window was never shown";
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    windowId = std::to_string(widget->winId());
    Xdotool("mousemove 20 20");
    Settle();
    journal.clear();
  }
  void TearDown() override {
    if (window != nullptr)
      DestroyWindow(window);
    childWindow = nullptr;
    UnregisterClass(u"XInputStylusTest", nullptr);
    Settle(50);
  }

  // Runs xdotool while the event loop runs, as a user's pointer would move meanwhile.
  static void Xdotool(const std::string& arguments) {
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", ("exec xdotool " + arguments).c_str(), nullptr);
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    while (waitpid(pid, &status, WNOHANG) == 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments;
  }
  // The user time Qt writes on the window for every press it handles itself.
  std::string UserTime() { return Output("xprop -id " + windowId + " _NET_WM_USER_TIME"); }

  static pid_t xvfb, wm;
  static std::string display;
  HWND window = nullptr;
  std::string windowId;
};
pid_t XInputStylus::xvfb = -1;
pid_t XInputStylus::wm = -1;
std::string XInputStylus::display;

TEST_F(XInputStylus, ThePointerGivesTheMessagesQtWouldHaveGiven) {
  const std::string pause =
      " sleep " +
      std::to_string((QGuiApplication::styleHints()->mouseDoubleClickInterval() + 300) / 1000.0) +
      " ";
  struct Case {
    const char* name;
    std::string xdotool;
    std::vector<std::string> expected;
    bool onlyTheLeftButton = true;  // Qt handles the other buttons itself
  };
  const Case cases[] = {
      {"a click", "mousemove 150 130 click 1", {"down 50,30", "up 50,30"}},
      {"a double click",
       "mousemove 150 130 click --repeat 2 --delay 80 1",
       {"down 50,30", "up 50,30", "double 50,30", "up 50,30"}},
      {"three clicks: the third begins afresh",
       "mousemove 150 130 click --repeat 3 --delay 80 1",
       {"down 50,30", "up 50,30", "double 50,30", "up 50,30", "down 50,30", "up 50,30"}},
      {"a click on the child window",
       "mousemove 260 130 click 1",
       {"child down 60,30", "child up 60,30"}},
      {"a double click on the child window",
       "mousemove 260 130 click --repeat 2 --delay 80 1",
       {"child down 60,30", "child up 60,30", "child double 60,30", "child up 60,30"}},
      {"held on the child and moved onto its parent: the child keeps the stylus",
       "mousemove 260 130 mousedown 1 sleep 0.05 mousemove 150 130 sleep 0.05 mouseup 1",
       {"child down 60,30", "child move -50,30", "child up -50,30"}},
      {"two clicks further apart than the interval",
       "mousemove 150 130 click 1" + pause + "click 1",
       {"down 50,30", "up 50,30", "down 50,30", "up 50,30"}},
      {"two clicks further apart than the distance",
       "mousemove 150 130 click 1 mousemove 170 130 click 1",
       {"down 50,30", "up 50,30", "down 70,30", "up 70,30"}},
      {"another button between two clicks",
       "mousemove 150 130 click 1 click 3 click 1",
       {"down 50,30", "up 50,30", "down 50,30", "up 50,30"},
       false},
      {"moves without the button, and the other buttons",
       "mousemove 160 140 click 2 click 3",
       {},
       false},
      {"held, moved outside and lifted there: the window keeps the stylus",
       "mousemove 150 130 mousedown 1 sleep 0.05 mousemove 160 150 sleep 0.05 mousemove 60 300 "
       "sleep 0.05 mouseup 1",
       {"down 50,30", "move 60,50", "move -40,200", "up -40,200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    const std::string untouched = UserTime();
    Xdotool(c.xdotool + " mousemove 20 20" + pause);
    Settle();
    EXPECT_EQ(journal, c.expected);
    if (c.onlyTheLeftButton) {
      EXPECT_EQ(UserTime(), untouched) << "Qt handled a press itself";
    }
  }
}

// A modal window lets Qt decide which windows it blocks: one modal to the application blocks
// ours, one modal to a window hierarchy that ours is not in (the options dialog) does not.
TEST_F(XInputStylus, WhileAModalWindowIsOpenQtDecides) {
  struct Case {
    Qt::WindowModality modality;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Qt::ApplicationModal, {}},
      {Qt::WindowModal, {"down 50,30", "up 50,30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modality == Qt::ApplicationModal ? "application modal" : "window modal");
    QDialog dialog;
    dialog.setWindowModality(c.modality);
    dialog.setGeometry(300, 300, 200, 100);
    dialog.show();
    Settle();
    journal.clear();
    Xdotool("mousemove 150 130 click 1 mousemove 20 20");
    Settle();
    EXPECT_EQ(journal, c.expected);
    dialog.hide();
    Settle(100);
  }
  journal.clear();
  Xdotool("mousemove 150 130 click 1 mousemove 20 20");
  Settle();
  EXPECT_EQ(journal, (std::vector<std::string>{"down 50,30", "up 50,30"}))
      << "the dialog closed, the window hears the stylus again";
}

// The input-only windows laid over `window` that are shown: where the stylus is read from
// an X connection of our own instead of through Qt's.
int ShownOverlays(QWidget* window) {
  xcb_connection_t* x = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(x, xcb_query_tree(x, xcb_window_t(window->winId())), nullptr);
  if (tree == nullptr)
    return -1;
  int shown = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr);
    if (a != nullptr && a->_class == XCB_WINDOW_CLASS_INPUT_ONLY &&
        a->map_state == XCB_MAP_STATE_VIEWABLE)
      ++shown;
    free(a);
  }
  free(tree);
  return shown;
}

// The stylus comes on a connection of our own while nothing needs Qt to decide, and through
// Qt while a modal window blocks ours; either way the window hears the same messages.
TEST_F(XInputStylus, ReadOnAConnectionOfItsOwnUnlessAModalWindowBlocksTheWindow) {
  QWidget* widget = platform::WindowWidget(window);
  EXPECT_EQ(ShownOverlays(widget), 1);
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setGeometry(300, 300, 200, 100);
  dialog.show();
  Settle();
  EXPECT_EQ(ShownOverlays(widget), 0) << "Qt decides for a blocked window";
  dialog.hide();
  Settle(100);
  EXPECT_EQ(ShownOverlays(widget), 1);
  // Grown after it was shown, the window hears the stylus all over, without Qt.
  SetWindowPos(window, nullptr, 100, 100, 400, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  Settle(100);
  journal.clear();
  const std::string untouched = UserTime();
  Xdotool("mousemove 450 130 click 1 mousemove 20 20");
  Settle();
  EXPECT_EQ(journal, (std::vector<std::string>{"down 350,30", "up 350,30"}));
  EXPECT_EQ(UserTime(), untouched) << "Qt handled a press itself";
}

}  // namespace

namespace {

// The rules on their own, for what a real server rarely shows: its clock wrapping around.
TEST(DoubleClick, SecondPressWithinTheIntervalAndDistanceOnly) {
  struct Press {
    uint32_t time;
    double x, y;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::vector<bool> twice;
  };
  const platform::DoubleClickRules rules{400, 5};
  const Case cases[] = {
      {"within", {{1000, 10, 10}, {1399, 15, 5}}, {false, true}},
      {"the interval is over", {{1000, 10, 10}, {1400, 10, 10}}, {false, false}},
      {"beyond the distance", {{1000, 10, 10}, {1100, 16, 10}}, {false, false}},
      {"the clock wrapped between", {{0xFFFFFF00u, 10, 10}, {0x40, 10, 10}}, {false, true}},
      {"a third press begins afresh, a fourth completes it",
       {{1000, 10, 10}, {1100, 10, 10}, {1200, 10, 10}, {1300, 10, 10}},
       {false, true, false, true}},
  };
  for (const Case& c : cases) {
    platform::DoubleClickState state;
    std::vector<bool> twice;
    for (const Press& p : c.presses)
      twice.push_back(platform::PressMakesDoubleClick(state, p.time, p.x, p.y, rules));
    EXPECT_EQ(twice, c.twice) << c.name;
  }
  platform::DoubleClickState moved;
  platform::PressMakesDoubleClick(moved, 1000, 10, 10, rules);
  platform::PointerMoved(moved, 30, 10, rules);  // away and back between the presses
  EXPECT_FALSE(platform::PressMakesDoubleClick(moved, 1100, 10, 10, rules));
}

}  // namespace
