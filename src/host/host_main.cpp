// The host side of siphost: the Qt application for a desktop or a scripted session.
#include "host/host_main.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <ext/stdio_sync_filebuf.h>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "host/backend_choice.h"
#include "host/desktop_session.h"
#include "host/early_input_method.h"
#include "host/early_sink.h"
#include "host/panel_scale.h"
#include "host/script_session.h"
#include "host/wayland/options_process.h"
#include "platform/gdi/fonts.h"

namespace {

constexpr char kUsage[] =
    "usage: siphost [--pad] [--auto-show | --no-auto-show] [--report-first-paint] [--scale F]\n"
    "               [--backend x11|wayland] [--options]\n"
    "       siphost --script FILE|- [--screen WIDTHxHEIGHT[+MENUBAR]] [--scale F]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool ParseScreen(const std::string& text, ScriptOptions* options) {
  int w = 0, h = 0, m = 0;
  char extra = 0;
  int fields = std::sscanf(text.c_str(), "%dx%d+%d%c", &w, &h, &m, &extra);
  if (fields == 2)
    m = 0;
  if ((fields != 2 && fields != 3) || w < 1 || h < 1 || m < 0 || w > 10000 || h > 10000 || m >= h) {
    return false;
  }
  options->screenWidth = w;
  options->screenHeight = h;
  options->menuBarHeight = m;
  return true;
}

bool ParseScaleOption(const char* text, int* scale) {
  int parsed = ParseScale(text);
  if (parsed < 0) {
    std::fputs("siphost: --scale takes a factor from 0.5 to 8 (1.5 or 150%) or auto\n", stderr);
    return false;
  }
  *scale = parsed;
  return true;
}

int Script(int argc, char** argv, int& argcQt, char** argvQt) {
  ScriptOptions options;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--script" && i + 1 < argc) {
      file = argv[++i];
    } else if (a == "--screen" && i + 1 < argc) {
      if (!ParseScreen(argv[++i], &options)) {
        std::fputs("siphost: --screen takes WIDTHxHEIGHT or WIDTHxHEIGHT+MENUBAR\n", stderr);
        return 2;
      }
    } else if (a == "--scale" && i + 1 < argc) {
      if (!ParseScaleOption(argv[++i], &options.scale))
        return 2;
    } else {
      return Usage();
    }
  }
  if (file.empty())
    return Usage();
  // Scripted sessions never need a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argcQt, argvQt);
  // Streams over the C library's standard files, tied and flushed as std::cin, std::cout
  // and std::cerr are: the host includes no <iostream>, so the panel's start sets up no
  // standard streams it never uses.
  __gnu_cxx::stdio_sync_filebuf<char> inFile(stdin), outFile(stdout), errFile(stderr);
  std::istream standardIn(&inFile);
  std::ostream standardOut(&outFile);
  std::ostream standardErr(&errFile);
  standardIn.tie(&standardOut);
  standardErr.tie(&standardOut);
  standardErr.setf(std::ios_base::unitbuf);
  if (file == "-")
    return RunScript(standardIn, "-", options, standardOut, standardErr);
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "siphost: cannot read %s\n", file.c_str());
    return 1;
  }
  return RunScript(in, file, options, standardOut, standardErr);
}

// siphost is the input method of its own panel: Qt's input-context plugins (and the session
// bus connection some make) are not loaded. The setting applies while the application object
// is made; programs siphost starts later see the user's own. It is made before the threads
// that start beside Qt and undone once they are done, so that none of them reads the
// environment while it changes.
class NoInputContextPlugins {
 public:
  NoInputContextPlugins() {
    const char* previous = std::getenv("QT_IM_MODULE");
    hadOne_ = previous != nullptr;
    saved_ = hadOne_ ? previous : "";
    setenv("QT_IM_MODULE", "none", 1);
  }
  ~NoInputContextPlugins() { Restore(); }
  NoInputContextPlugins(const NoInputContextPlugins&) = delete;
  NoInputContextPlugins& operator=(const NoInputContextPlugins&) = delete;
  void Restore() {
    if (restored_)
      return;
    restored_ = true;
    if (hadOne_)
      setenv("QT_IM_MODULE", saved_.c_str(), 1);
    else
      unsetenv("QT_IM_MODULE");
  }

 private:
  bool hadOne_ = false;
  bool restored_ = false;
  std::string saved_;
};

std::unique_ptr<QApplication> MakeDesktopApplication(int& argc, char** argv) {
  // fontconfig reads its configuration and font caches (which the keys' text needs first)
  // while Qt connects to the display; Qt's font database then finds them loaded.
  std::thread fontconfig([] { FcInit(); });
  auto app = std::make_unique<QApplication>(argc, argv);
  fontconfig.join();
  return app;
}

// Chooses X11 or Wayland (`asked` from --backend, or empty) and the Qt platform for it;
// false after telling why neither can serve.
bool ChooseDisplaySystem(const std::string& asked, DesktopOptions* options) {
  // The text pad and the options dialog alone are windows of their own on whatever
  // platform Qt picks.
  if ((options->withPad || options->optionsOnly) && asked.empty())
    return true;
  Backend backend;
  std::string error, note;
  if (!ChooseBackend(asked, &backend, &error, &note)) {
    std::fprintf(stderr, "siphost: %s\n", error.c_str());
    return false;
  }
  if (!note.empty())
    std::fprintf(stderr, "siphost: %s\n", note.c_str());
  options->wayland = backend == Backend::kWayland;
  // The module's windows live offscreen there: the host presents the panel itself.
  if (options->wayland)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  else if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") != nullptr)
    setenv("QT_QPA_PLATFORM", "xcb", 1);  // under XWayland Qt would pick Wayland itself
  return true;
}

// The options dialog in a window of its own, on the platform Qt chooses (the Wayland
// host's own windows are offscreen; it starts this with QT_QPA_PLATFORM=wayland).
int OptionsWindow(int& argc, char** argv, bool tellClosed) {
  QApplication app(argc, argv);
  return RunOptionsWindow(tellClosed);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tavorn_siphost_host_main(int argc,
                                                                               char** argv) {
  int argcQt = 1;
  char* argvQt[] = {argv[0], nullptr};
  if (argc >= 2 && std::string(argv[1]) == "--script")
    return Script(argc, argv, argcQt, argvQt);
  if (argc >= 2 && std::string(argv[1]) == "--options-window")
    return OptionsWindow(argcQt, argvQt, true);
  DesktopOptions options;
  std::string backendAsked;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--backend" && i + 1 < argc &&
        (std::string(argv[i + 1]) == "x11" || std::string(argv[i + 1]) == "wayland")) {
      backendAsked = argv[++i];
    } else if (a == "--pad") {
      options.withPad = true;
    } else if (a == "--report-first-paint") {
      options.reportFirstPaint = true;
    } else if (a == "--auto-show" || a == "--no-auto-show") {
      options.autoShow = a == "--auto-show" ? 1 : 0;
    } else if (a == "--options") {
      options.optionsOnly = true;
    } else if (a == "--scale" && i + 1 < argc) {
      if (!ParseScaleOption(argv[++i], &options.scale))
        return 2;
    } else {
      return Usage();
    }
  }
  // On Wayland the options need no host: the dialog alone, as a window on the compositor.
  if (options.optionsOnly && !options.withPad) {
    if (backendAsked == "wayland") {
      setenv("QT_QPA_PLATFORM", "wayland", 1);
      return OptionsWindow(argcQt, argvQt, false);
    }
    if (backendAsked.empty() && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") != nullptr) {
      return OptionsWindow(argcQt, argvQt, false);
    }
  }
  if (!ChooseDisplaySystem(backendAsked, &options))
    return 1;
  // The start's helper threads (the sink, the settings store and module, fontconfig, the
  // faces) allocate from the one heap: each in an arena of its own would keep the arena's free
  // space, and the data those threads leave behind, apart from everything else for the whole
  // session.
  mallopt(M_ARENA_MAX, 1);
  NoInputContextPlugins noInputContext;
  EarlyInputMethod method;
  EarlySink sink(options);
  std::unique_ptr<QApplication> app = MakeDesktopApplication(argcQt, argvQt);
  method.Wait();
  sink.Wait();
  noInputContext.Restore();
  // The keys' faces are registered and measured while the panel and the input method start.
  platform::PrepareKeyboardFontsAhead();
  const int status = RunDesktop(options, &sink);
  platform::FinishKeyboardFontsAhead();
  return status;
}
