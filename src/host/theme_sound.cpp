// libcanberra context opened at the first sound; a failed open keeps the host silent.
#include "host/theme_sound.h"

#include <canberra.h>

namespace {

ThemeSoundRecorder recorder = nullptr;
ca_context* context = nullptr;
bool contextFailed = false;

ca_context* Context() {
  if (context != nullptr || contextFailed)
    return context;
  if (ca_context_create(&context) != CA_SUCCESS) {
    context = nullptr;
    contextFailed = true;
    return nullptr;
  }
  ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Tavorn keyboard",
                          CA_PROP_APPLICATION_ID, "org.tavorn.siphost", nullptr);
  if (ca_context_open(context) != CA_SUCCESS) {
    ca_context_destroy(context);
    context = nullptr;
    contextFailed = true;
  }
  return context;
}

// True when the sound exists (played or not); false when the theme lacks it.
bool Play(const char* name) {
  if (recorder != nullptr)
    return recorder(name);
  ca_context* c = Context();
  if (c == nullptr)
    return true;  // no sound system: nothing else to try
  int result = ca_context_play(c, 0, CA_PROP_EVENT_ID, name, CA_PROP_EVENT_DESCRIPTION, "Key click",
                               nullptr);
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
