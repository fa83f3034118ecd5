// qt_free_panel: the full keyboard docked at the bottom of the X screen (or a Wayland output)
// as siphost shows it, painted without Qt: the keyboard model of the keyboard library (the
// built-in definition and map), the built-in skin and icon strips from their pixel runs,
// pixman for the picture, FreeType and HarfBuzz for the labels, xcb (MIT-SHM where
// offered) or wl_shm to show it.
// A tap shows the key held while the stylus is down; nothing is typed.
//
//   qt_free_panel [--fn-row] [--report-first-paint] [--report-press] [--report-steps]
//                 [--check-shown] [--wayland] [--ppm FILE]
//     --fn-row              show the function-key row (hidden by default, as in siphost)
//     --report-first-paint  print "first-paint NS" (CLOCK_REALTIME) once the first picture
//                           is on the server
//     --report-press        print "press-to-paint-us N" for each press: from the event's
//                           arrival to the held key's picture handled by the server
//     --report-steps        print "step NAME US" for each step of the start: the keyboard
//                           model, the face and pictures, the paint, the connection, the
//                           window, the first picture on the server
//     --check-shown         once the first picture is shown, compare the window with it,
//                           print "shown-differences N" and end (0 when N is 0)
//     --wayland             show it as a layer surface on $WAYLAND_DISPLAY (the picture
//                           only: the pointer is not read there)
//     --ppm FILE            paint into FILE (binary PPM) without a display and end
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas.h"
#include "desktop_calls.h"
#include "key_painter.h"
#include "keyboard/keyboard.h"
#include "panel_keyboard.h"
#include "wl_panel.h"
#include "xcb_panel.h"

namespace {

struct Options {
  bool fnRow = false;
  bool reportFirstPaint = false;
  bool reportPress = false;
  bool reportSteps = false;
  bool checkShown = false;
  bool wayland = false;
  std::string ppm;
};

int Usage() {
  std::fprintf(stderr,
               "usage: qt_free_panel [--fn-row] [--report-first-paint] [--report-press]"
               " [--report-steps] [--check-shown] [--wayland] [--ppm FILE]\n");
  return 2;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fn-row") {
      o.fnRow = true;
    } else if (arg == "--report-first-paint") {
      o.reportFirstPaint = true;
    } else if (arg == "--report-press") {
      o.reportPress = true;
    } else if (arg == "--wayland") {
      o.wayland = true;
    } else if (arg == "--check-shown") {
      o.checkShown = true;
    } else if (arg == "--report-steps") {
      o.reportSteps = true;
    } else if (arg == "--ppm" && i + 1 < argc) {
      o.ppm = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

bool WritePpm(const Canvas& canvas, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return false;
  std::fprintf(out, "P6\n%d %d\n255\n", canvas.width, canvas.height);
  for (uint32_t pixel : canvas.pixels) {
    const unsigned char rgb[3] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
    std::fwrite(rgb, 1, 3, out);
  }
  return std::fclose(out) == 0;
}

void ReportFirstPaint() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "first-paint %lld\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stderr);
}

// Times the steps of the start when asked to.
class Steps {
 public:
  explicit Steps(bool report) : report_(report), last_(std::chrono::steady_clock::now()) {}
  void Done(const char* name) {
    const auto now = std::chrono::steady_clock::now();
    if (report_) {
      std::fprintf(stderr, "step %s %lld\n", name,
                   static_cast<long long>(
                       std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count()));
    }
    last_ = now;
  }

 private:
  bool report_;
  std::chrono::steady_clock::time_point last_;
};

// The window area of a key (both of its rectangles).
RECT KeyArea(const CKeyboard& kb, const KeyInfo& key) {
  RECT u = key.rect;
  if (!IsRectEmpty(key.rect2))
    UnionRect(u, key.rect, key.rect2);
  OffsetRect(u, 0, kb.fnRowVisible ? 0 : -kb.fnRowHeight);
  return u;
}

int Run(CKeyboard& kb, KeyPainter& painter, const Options& options, Steps& steps) {
  XcbPanel panel;
  if (!panel.Connect())
    return 1;
  steps.Done("connect");
  const RECT whole{0, 0, kb.width, kb.height - (kb.fnRowVisible ? 0 : kb.fnRowHeight)};
  Canvas canvas;
  if (!panel.Create(whole.right, whole.bottom) || !canvas.Create(whole.right, whole.bottom)) {
    std::fprintf(stderr, "qt_free_panel: cannot make the panel window\n");
    return 1;
  }
  SetBellPanel(&panel);
  steps.Done("window");
  painter.Paint(canvas, whole);
  steps.Done("paint");
  panel.Map();
  bool painted = false;
  KeyInfo* held = nullptr;
  int result = -1;  // set when the run ends before the connection does
  while (result < 0) {
    xcb_generic_event_t* event = panel.WaitForEvent();
    if (event == nullptr)
      break;
    const auto arrived = std::chrono::steady_clock::now();
    switch (event->response_type & 0x7F) {
      case XCB_EXPOSE: {
        const auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
        panel.Present(canvas, RECT{e->x, e->y, e->x + e->width, e->y + e->height});
        if (!painted && e->count == 0) {
          painted = true;
          if (options.reportFirstPaint || options.reportSteps) {
            panel.Sync();
            steps.Done("shown");
          }
          if (options.reportFirstPaint)
            ReportFirstPaint();
          if (options.checkShown) {
            panel.Sync();
            const long differences = panel.CountDifferences(canvas);
            std::printf("shown-differences %ld\n", differences);
            result = differences == 0 ? 0 : 1;
          }
        }
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (e->detail != 1 || held != nullptr)
          break;
        held = kb.KeyFromPoint(e->event_x, e->event_y);
        if (held == nullptr)
          break;
        held->state |= KEY_SHOWN_DOWN;
        const RECT area = KeyArea(kb, *held);
        painter.Paint(canvas, area);
        panel.Present(canvas, area);
        if (options.reportPress) {
          panel.Sync();
          const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - arrived)
                              .count();
          std::printf("press-to-paint-us %lld\n", static_cast<long long>(us));
          std::fflush(stdout);
        }
        break;
      }
      case XCB_BUTTON_RELEASE: {
        const auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
        if (e->detail != 1 || held == nullptr)
          break;
        held->state &= uint16_t(~KEY_SHOWN_DOWN);
        const RECT area = KeyArea(kb, *held);
        held = nullptr;
        painter.Paint(canvas, area);
        panel.Present(canvas, area);
        break;
      }
      default:
        break;
    }
    std::free(event);
  }
  SetBellPanel(nullptr);
  return result < 0 ? 0 : result;
}

int RunWayland(CKeyboard& kb, KeyPainter& painter, const Options& options, Steps& steps) {
  WlPanel panel;
  if (!panel.Connect())
    return 1;
  steps.Done("connect");
  const RECT whole{0, 0, kb.width, kb.height - (kb.fnRowVisible ? 0 : kb.fnRowHeight)};
  Canvas canvas;
  if (!canvas.Create(whole.right, whole.bottom))
    return 1;
  painter.Paint(canvas, whole);
  steps.Done("paint");
  return panel.Run(canvas, [&] {
    steps.Done("shown");
    if (options.reportFirstPaint)
      ReportFirstPaint();
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options))
    return Usage();
  Steps steps(options.reportSteps);
  HMODULE module = RegisterPanelResources();
  CKeyboard kb(module, nullptr);
  LoadKeyboard(kb, module, options.fnRow);
  steps.Done("keyboard");
  KeyPainter painter(kb);
  if (!painter.Prepare())
    return 1;
  steps.Done("face-and-pictures");
  if (!options.ppm.empty()) {
    Canvas canvas;
    const int h = kb.height - (kb.fnRowVisible ? 0 : kb.fnRowHeight);
    if (!canvas.Create(kb.width, h))
      return 1;
    painter.Paint(canvas, RECT{0, 0, kb.width, h});
    if (!WritePpm(canvas, options.ppm)) {
      std::fprintf(stderr, "qt_free_panel: cannot write %s\n", options.ppm.c_str());
      return 1;
    }
    return 0;
  }
  return options.wayland ? RunWayland(kb, painter, options, steps)
                         : Run(kb, painter, options, steps);
}
