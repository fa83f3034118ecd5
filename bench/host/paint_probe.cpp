// Starts a program under X and reports when its first window shows a painted picture (three
// or more colours, so a plain background is not yet a paint) and, a moment later, the
// program's resident memory: the same yardstick for siphost, a bare Qt panel and other
// on-screen keyboards.
// Usage: paint_probe PROGRAM [ARGUMENTS...]
// Prints "first-paint-us N" and "rss-kb N", then ends the program's process group (SIGTERM).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "painted_window.h"

namespace {

using Clock = std::chrono::steady_clock;

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return -1;
}

// Sums the resident memory of the program and its children (a launcher script, for one).
long TreeRssKb(pid_t pid) {
  long total = RssKb(pid);
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child;
  while (children >> child)
    total += TreeRssKb(child);
  return total;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: paint_probe PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "paint_probe: cannot open the X display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // ended as a group: a launcher and what it starts
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  Window mapped = 0;
  long paintUs = -1;
  Clock::time_point deadline = start + std::chrono::seconds(10);
  while (paintUs < 0 && Clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && mapped == 0 && !event.xmap.override_redirect)
        mapped = event.xmap.window;
    }
    if (mapped != 0 && Painted(display, mapped)) {
      paintUs =
          long(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  int status = 0;
  if (paintUs < 0) {
    std::fprintf(stderr, "paint_probe: %s showed no painted window\n", argv[1]);
    kill(-pid, SIGTERM);
    waitpid(pid, &status, 0);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // settled, keyboard shown
  std::printf("first-paint-us %ld\nrss-kb %ld\n", paintUs, TreeRssKb(pid));
  std::fflush(stdout);
  kill(-pid, SIGTERM);
  waitpid(pid, &status, 0);
  XCloseDisplay(display);
  return 0;
}
