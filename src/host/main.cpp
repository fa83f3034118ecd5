// siphost: the input panel host. See README.md for the commands.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "contract/module_exports.h"
#include "host/backend_choice.h"
#include "host/desktop_session.h"
#include "host/install_defaults.h"
#include "host/module_loader.h"
#include "host/panel_scale.h"
#include "host/script_session.h"
#include "platform/control/sip.h"
#include "platform/control/sip_socket.h"

namespace {

constexpr char kUsage[] =
    "usage: siphost [--pad] [--auto-show | --no-auto-show] [--report-first-paint] [--scale F]\n"
    "               [--backend x11|wayland]\n"
    "       siphost --toggle | --options | --locate KEY-ID | --quit\n"
    "       siphost --register MODULE | --unregister MODULE\n"
    "       siphost --script FILE|- [--screen WIDTHxHEIGHT[+MENUBAR]] [--scale F]\n"
    "       siphost --help | --version\n"
    "  --scale F   panel size: 1.5, 150% or auto (default: the Scale setting;\n"
    "              scripts: 1)\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

int Registration(const char* module, bool registering) {
  std::string error;
  HRESULT hr = CallModuleRegistration(module, registering, &error);
  if (FAILED(hr)) {
    std::cerr << "siphost: " << error << '\n';
    return 1;
  }
  if (registering && !WriteInstallDefaults()) {
    std::cerr << "siphost: registered, but the keyboard and skin settings cannot be written\n";
    return 1;
  }
  return 0;
}

// Sends a request to the running host; "ok DETAILS" prints the details.
int Request(const std::string& request) {
  std::string reply;
  switch (platform::SendSipHostRequest(request, &reply)) {
    case platform::SipRequestResult::kDone:
      if (reply.size() > 3)
        std::cout << reply.substr(3) << '\n';
      return 0;
    case platform::SipRequestResult::kRefused:
      std::cerr << "siphost: " << reply << '\n';
      return 1;
    case platform::SipRequestResult::kNoHost:
      std::cerr << "siphost: no siphost is running\n";
      return 1;
  }
  return 1;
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
    std::cerr << "siphost: --scale takes a factor from 0.5 to 8 (1.5 or 150%) or auto\n";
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
        std::cerr << "siphost: --screen takes WIDTHxHEIGHT or WIDTHxHEIGHT+MENUBAR\n";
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
  if (file == "-")
    return RunScript(std::cin, "-", options, std::cout, std::cerr);
  std::ifstream in(file);
  if (!in) {
    std::cerr << "siphost: cannot read " << file << '\n';
    return 1;
  }
  return RunScript(in, file, options, std::cout, std::cerr);
}

// An installed siphost that finds no registration registers the module it came with.
void RegisterOnFirstStart() {
  const std::u16string current = platform::CurrentInputMethodText();
  std::string error;
  if (!RegisterInstalledModuleOnFirstStart(current.empty() ? kTavornClassIdText : current,
                                           &error) &&
      !error.empty()) {
    std::cerr << "siphost: registering " << InstalledModulePath() << ": " << error << '\n';
  }
}

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform != nullptr && platform[0] != 0) || std::getenv("DISPLAY") != nullptr ||
         std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int argcQt = 1;
  char* argvQt[] = {argv[0], nullptr};
  if (argc >= 2) {
    std::string first = argv[1];
    if (first == "--register" || first == "--unregister") {
      if (argc != 3)
        return Usage();
      return Registration(argv[2], first == "--register");
    }
    if (first == "--toggle")
      return argc == 2 ? Request("toggle") : Usage();
    if (first == "--quit")
      return argc == 2 ? Request("quit") : Usage();
    if (first == "--locate")
      return argc == 3 ? Request(std::string("locate ") + argv[2]) : Usage();
    if (first == "--script") {
      RegisterOnFirstStart();
      return Script(argc, argv, argcQt, argvQt);
    }
    if (first == "--help" || first == "-h") {
      std::cout << kUsage;
      return argc == 2 ? 0 : Usage();
    }
    if (first == "--version") {
      if (argc != 2)
        return Usage();
      std::cout << "siphost (Tavorn) " << TAVORN_VERSION_TEXT << '\n';
      return 0;
    }
  }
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
  // The text pad and the options dialog alone are windows of their own on whatever
  // platform Qt picks.
  if ((!options.withPad && !options.optionsOnly) || !backendAsked.empty()) {
    Backend backend;
    std::string error, note;
    if (!ChooseBackend(backendAsked, &backend, &error, &note)) {
      std::cerr << "siphost: " << error << '\n';
      return 1;
    }
    if (!note.empty())
      std::cerr << "siphost: " << note << '\n';
    options.wayland = backend == Backend::kWayland;
    // The module's windows live offscreen: the host presents the panel itself.
    if (options.wayland)
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") != nullptr)
      setenv("QT_QPA_PLATFORM", "xcb", 1);  // under XWayland Qt would pick Wayland itself
  }
  if (!HasDisplay()) {
    std::cerr << "siphost: no display (siphost --script runs a session without one)\n";
    return 1;
  }
  RegisterOnFirstStart();
  QApplication app(argcQt, argvQt);
  return RunDesktop(options);
}
