// libcanberra, loaded and its context opened at the first sound: the keyboard shows without
// it (and the sound libraries it brings), and a failed load or open keeps the host silent.
#include "host/theme_sound.h"

#include <canberra.h>
#include <dlfcn.h>

namespace {

constexpr char kCanberraLibrary[] = "libcanberra.so.0";

// The libcanberra calls the host makes, looked up once.
struct Canberra {
  decltype(&ca_context_create) create = nullptr;
  decltype(&ca_context_destroy) destroy = nullptr;
  decltype(&ca_context_change_props) changeProps = nullptr;
  decltype(&ca_context_open) open = nullptr;
  decltype(&ca_context_play) play = nullptr;
};

ThemeSoundRecorder recorder = nullptr;
Canberra canberra;
ca_context* context = nullptr;
bool contextFailed = false;

template <typename Function>
bool Resolve(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// The library stays loaded once found: its context lives as long as the host.
bool LoadCanberra() {
  void* library = dlopen(kCanberraLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return false;
  if (!Resolve(library, "ca_context_create", &canberra.create) ||
      !Resolve(library, "ca_context_destroy", &canberra.destroy) ||
      !Resolve(library, "ca_context_change_props", &canberra.changeProps) ||
      !Resolve(library, "ca_context_open", &canberra.open) ||
      !Resolve(library, "ca_context_play", &canberra.play)) {
    dlclose(library);
    return false;
  }
  return true;
}

ca_context* Context() {
  if (context != nullptr || contextFailed)
    return context;
  contextFailed = true;
  if (!LoadCanberra() || canberra.create(&context) != CA_SUCCESS) {
    context = nullptr;
    return nullptr;
  }
  canberra.changeProps(context, CA_PROP_APPLICATION_NAME, "Tavorn keyboard", CA_PROP_APPLICATION_ID,
                       "org.tavorn.siphost", nullptr);
  if (canberra.open(context) != CA_SUCCESS) {
    canberra.destroy(context);
    context = nullptr;
    return nullptr;
  }
  contextFailed = false;
  return context;
}

// True when the sound exists (played or not); false when the theme lacks it.
bool Play(const char* name) {
  if (recorder != nullptr)
    return recorder(name);
  ca_context* c = Context();
  if (c == nullptr)
    return true;  // no sound system: nothing else to try
  int result =
      canberra.play(c, 0, CA_PROP_EVENT_ID, name, CA_PROP_EVENT_DESCRIPTION, "Key click", nullptr);
  return result != CA_ERROR_NOTFOUND;
}

}  // namespace

void PlayKeyClick() {
  for (const char* name : kKeyClickSounds) {
    if (Play(name))
      return;
  }
}

void SetThemeSoundRecorder(ThemeSoundRecorder r) {
  recorder = r;
}
