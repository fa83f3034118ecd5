// Starts a program under X, waits for its first painted window (as paint_probe does), then
// presses the first mouse button over one point of that window through XTest and reports
// how long the window takes to change its picture around that point: the time from a
// press to the held key on screen, the same yardstick for every panel.
// Usage: press_probe [--rounds N] [--at X Y] PROGRAM [ARGUMENTS...]
//   --rounds N  presses (default 20), each released once the picture changed
//   --at X Y    the point in window pixels (default 100 80: the S key of the full keyboard)
// Prints "press-to-paint-us N" for each press and "median-us N", then ends the program's
// process group (SIGTERM).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "painted_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 16;  // the square around the point that is compared

std::vector<unsigned long> Square(Display* display, Window window, int x, int y) {
  std::vector<unsigned long> pixels;
  XImage* image =
      XGetImage(display, window, x - kSide / 2, y - kSide / 2, kSide, kSide, AllPlanes, ZPixmap);
  if (image == nullptr)
    return pixels;
  for (int row = 0; row < kSide; ++row) {
    for (int col = 0; col < kSide; ++col)
      pixels.push_back(XGetPixel(image, col, row));
  }
  XDestroyImage(image);
  return pixels;
}

// Polls the square until it differs from (or, with `same`, equals) `reference`; the time
// it took in microseconds, or -1 after `limit`.
long WaitForSquare(Display* display, Window window, int x, int y,
                   const std::vector<unsigned long>& reference, bool same, Clock::time_point from,
                   std::chrono::milliseconds limit) {
  while (Clock::now() - from < limit) {
    if ((Square(display, window, x, y) == reference) == same)
      return long(
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - from).count());
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20, px = 100, py = 80, first = 1;
  while (first < argc && argv[first][0] == '-' && argv[first][1] == '-') {
    const std::string arg = argv[first];
    if (arg == "--rounds" && first + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[first + 1]));
      first += 2;
    } else if (arg == "--at" && first + 2 < argc) {
      px = std::atoi(argv[first + 1]);
      py = std::atoi(argv[first + 2]);
      first += 3;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: press_probe [--rounds N] [--at X Y] PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "press_probe: no X display with XTest\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execvp(argv[first], argv + first);
    _exit(127);
  }
  Window mapped = 0;
  bool painted = false;
  while (!painted && Clock::now() - start < std::chrono::seconds(10)) {
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && mapped == 0 && !e.xmap.override_redirect)
        mapped = e.xmap.window;
    }
    painted = mapped != 0 && Painted(display, mapped);
    if (!painted)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  int status = 0;
  if (!painted) {
    std::fprintf(stderr, "press_probe: %s showed no painted window\n", argv[first]);
    kill(-pid, SIGTERM);
    waitpid(pid, &status, 0);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // settled
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, mapped, root, px, py, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<long> times;
  for (int i = 0; i < rounds; ++i) {
    const std::vector<unsigned long> before = Square(display, mapped, px, py);
    const Clock::time_point pressed = Clock::now();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    const long us = WaitForSquare(display, mapped, px, py, before, false, pressed,
                                  std::chrono::milliseconds(1000));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    WaitForSquare(display, mapped, px, py, before, true, Clock::now(),
                  std::chrono::milliseconds(1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    if (us < 0) {
      std::fprintf(stderr, "press_probe: the picture did not change (press %d)\n", i + 1);
      continue;
    }
    std::printf("press-to-paint-us %ld\n", us);
    times.push_back(us);
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    std::printf("median-us %ld\n", times[(times.size() - 1) / 2]);
  }
  std::fflush(stdout);
  kill(-pid, SIGTERM);
  waitpid(pid, &status, 0);
  XCloseDisplay(display);
  return times.empty() ? 1 : 0;
}
