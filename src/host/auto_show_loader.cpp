// Finds libtavorn-autoshow.so beside the library this code is in (the host library, or the
// program that links the host in) and keeps it loaded: GLib types, once registered, must stay.
#include "host/auto_show_loader.h"

#include <dlfcn.h>

#include "host/auto_show.h"
#include "host/auto_show_module.h"

namespace {

std::string LibraryBesideThisCode() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryBesideThisCode), &info) == 0 ||
      info.dli_fname == nullptr)
    return kAutoShowLibrary;
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? kAutoShowLibrary
                                    : path.substr(0, slash + 1) + kAutoShowLibrary;
}

}  // namespace

std::unique_ptr<LoadedAutoShow> LoadedAutoShow::Start(std::function<void()> show,
                                                      std::function<void()> hide,
                                                      std::string* why) {
  if (!AccessibilityBusReachable()) {
    *why = "no accessibility bus";  // as AutoShow::Start says, without loading libatspi
    return nullptr;
  }
  const std::string path = LibraryBesideThisCode();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* reason = dlerror();
    *why = "cannot load " + path + (reason != nullptr ? std::string(": ") + reason : "");
    return nullptr;
  }
  auto start = reinterpret_cast<AutoShowStartFunction>(dlsym(library, kAutoShowStartEntry));
  auto stop = reinterpret_cast<AutoShowStopFunction>(dlsym(library, kAutoShowStopEntry));
  if (start == nullptr || stop == nullptr) {
    *why = path + " lacks its entry points";
    return nullptr;
  }
  AutoShow* autoShow = start(std::move(show), std::move(hide), why);
  if (autoShow == nullptr)
    return nullptr;
  return std::unique_ptr<LoadedAutoShow>(new LoadedAutoShow(autoShow, stop));
}

LoadedAutoShow::~LoadedAutoShow() {
  stop_(autoShow_);
}
