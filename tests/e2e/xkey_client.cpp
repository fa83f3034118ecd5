// A small X11 client for the end-to-end tests and measurements: it maps a window, takes
// the keyboard focus and prints every key press it receives, one line each:
//   KEY <keysym name> <modifier state in hex> "<text the press types>"
// "READY" is printed once the window has the focus; it ends after --seconds without input.
//
// With --measure X Y COUNT it measures instead: COUNT times a fake click at screen (X, Y)
// (what `xdotool click` sends) and COUNT times a fake key press of "a" (what `xdotool key`
// sends), each timed from the request to the arrival of the KeyPress; it prints the
// medians as "click-median-us <n>", "key-median-us <n>" and "added-us <n>".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long long NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct Client {
  Display* display = nullptr;
  Window window = 0;
  XIC ic = nullptr;
};

// The first 32-bit item of a root window property (a window id), or 0.
unsigned long RootProperty(Display* d, const char* name) {
  Atom property = XInternAtom(d, name, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0, result = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), property, 0, 1, False, AnyPropertyType, &type,
                         &format, &count, &after, &value) == Success &&
      value != nullptr && count > 0 && format == 32) {
    result = reinterpret_cast<unsigned long*>(value)[0];
  }
  if (value != nullptr)
    XFree(value);
  return result;
}

bool Open(Client* c) {
  c->display = XOpenDisplay(nullptr);
  if (c->display == nullptr)
    return false;
  int screen = DefaultScreen(c->display);
  c->window = XCreateSimpleWindow(c->display, RootWindow(c->display, screen), 0, 0, 320, 200, 0,
                                  BlackPixel(c->display, screen), WhitePixel(c->display, screen));
  XSelectInput(c->display, c->window, KeyPressMask | FocusChangeMask | StructureNotifyMask);
  XStoreName(c->display, c->window, "xkey_client");
  XMapWindow(c->display, c->window);
  XEvent e;
  do {
    XNextEvent(c->display, &e);
  } while (e.type != MapNotify);
  // A window manager gives the focus to a new window itself, a moment after mapping it:
  // "READY" only once it has (its _NET_ACTIVE_WINDOW names the window), so no key sent
  // after it goes elsewhere. Without a window manager the window takes the focus itself.
  bool managed = RootProperty(c->display, "_NET_SUPPORTING_WM_CHECK") != 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!managed)
      XSetInputFocus(c->display, c->window, RevertToParent, CurrentTime);
    XSync(c->display, False);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c->display, &focus, &revert);
    if (focus == c->window &&
        (!managed || RootProperty(c->display, "_NET_ACTIVE_WINDOW") == c->window)) {
      break;
    }
    if (managed && attempt == 50)
      XSetInputFocus(c->display, c->window, RevertToParent, CurrentTime);
    usleep(20000);
  }
  XIM im = XOpenIM(c->display, nullptr, nullptr, nullptr);
  if (im != nullptr) {
    c->ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                      c->window, XNFocusWindow, c->window, nullptr);
  }
  return true;
}

// Waits for the next event for at most `timeoutMs`; false on timeout.
bool NextEvent(Display* d, XEvent* e, int timeoutMs) {
  long long deadline = NowNs() + timeoutMs * 1000000LL;
  while (XPending(d) == 0) {
    long long left = (deadline - NowNs()) / 1000000;
    if (left <= 0)
      return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, int(left));
  }
  XNextEvent(d, e);
  return true;
}

std::string Escaped(const char* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += char(ch);
    } else if (ch < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", ch);
      out += buffer;
    } else {
      out += char(ch);
    }
  }
  return out;
}

void PrintKey(Client& c, XKeyEvent& key) {
  char text[64] = {};
  KeySym sym = NoSymbol;
  int length;
  if (c.ic != nullptr) {
    Status status;
    length = Xutf8LookupString(c.ic, &key, text, sizeof text - 1, &sym, &status);
  } else {
    length = XLookupString(&key, text, sizeof text - 1, &sym, nullptr);
  }
  const char* name = XKeysymToString(sym);
  std::printf("KEY %s %X \"%s\"\n", name != nullptr ? name : "NoSymbol", key.state,
              Escaped(text, std::max(length, 0)).c_str());
  std::fflush(stdout);
}

int Listen(Client& c, int seconds) {
  std::printf("READY\n");
  std::fflush(stdout);
  XEvent e;
  while (NextEvent(c.display, &e, seconds * 1000)) {
    // As every toolkit does: a changed keymap is read again before the next key.
    if (e.type == MappingNotify)
      XRefreshKeyboardMapping(&e.xmapping);
    if (e.type == KeyPress)
      PrintKey(c, e.xkey);
  }
  return 0;
}

// Sends one stimulus and waits for the KeyPress it causes; the time in ns, or -1.
long long TimeOne(Client& c, bool click, int x, int y) {
  Display* d = c.display;
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent drop;
    XNextEvent(d, &drop);
  }
  KeyCode a = XKeysymToKeycode(d, XK_a);
  long long start = NowNs();
  if (click) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
  } else {
    XTestFakeKeyEvent(d, a, True, CurrentTime);
    XTestFakeKeyEvent(d, a, False, CurrentTime);
  }
  XFlush(d);
  XEvent e;
  while (NextEvent(d, &e, 2000)) {
    if (e.type == KeyPress) {
      long long took = NowNs() - start;
      // Let the release arrive before the next round.
      while (NextEvent(d, &e, 20)) {
      }
      return took;
    }
  }
  return -1;
}

long long Median(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

int Measure(Client& c, int x, int y, int count) {
  XSelectInput(c.display, c.window, KeyPressMask | KeyReleaseMask);
  std::vector<long long> clicks, keys;
  for (int i = 0; i < count; ++i) {
    XSetInputFocus(c.display, c.window, RevertToParent, CurrentTime);
    long long click = TimeOne(c, true, x, y);
    long long key = TimeOne(c, false, x, y);
    if (click < 0 || key < 0) {
      std::fprintf(stderr, "xkey_client: no key press arrived (round %d)\n", i);
      return 1;
    }
    clicks.push_back(click);
    keys.push_back(key);
  }
  long long mc = Median(clicks), mk = Median(keys);
  std::printf("click-median-us %.1f\nkey-median-us %.1f\nadded-us %.1f\n", mc / 1000.0, mk / 1000.0,
              (mc - mk) / 1000.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 5;
  bool measure = false;
  int x = 0, y = 0, count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--measure") == 0 && i + 3 < argc) {
      measure = true;
      x = std::atoi(argv[++i]);
      y = std::atoi(argv[++i]);
      count = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: xkey_client [--seconds N] [--measure X Y COUNT]\n");
      return 2;
    }
  }
  Client c;
  if (!Open(&c)) {
    std::fprintf(stderr, "xkey_client: cannot open the display\n");
    return 1;
  }
  return measure ? Measure(c, x, y, count) : Listen(c, seconds);
}
