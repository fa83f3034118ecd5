// AT-SPI focus events drive the panel. libatspi talks D-Bus on GLib's default main context,
// which Qt's event loop runs on Linux, so its callbacks arrive on the panel's thread.
#include "host/auto_show.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>

// libatspi's headers use "signals" and the like as plain names, which Qt's keywords hide.
#undef signals
#include <atspi/atspi.h>

struct AutoShow::State {
  std::function<void()> show;
  std::function<void()> hide;
  AtspiEventListener* listener = nullptr;
  QTimer hideTimer;
  // The text field that has the focus (a reference held), or nullptr.
  AtspiAccessible* focusedField = nullptr;

  void SetFocusedField(AtspiAccessible* field) {
    if (field != nullptr)
      g_object_ref(field);
    if (focusedField != nullptr)
      g_object_unref(focusedField);
    focusedField = field;
  }
};

namespace {

bool IsOwnProcess(AtspiAccessible* object) {
  GError* error = nullptr;
  guint pid = atspi_accessible_get_process_id(object, &error);
  if (error != nullptr) {
    g_error_free(error);
    return false;
  }
  return pid == guint(getpid());
}

bool IsEditableText(AtspiAccessible* object) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  if (states == nullptr)
    return false;
  bool editable = atspi_state_set_contains(states, ATSPI_STATE_EDITABLE) != FALSE;
  g_object_unref(states);
  return editable;
}

void OnFocusEvent(AtspiEvent* event, void* data) {
  auto* state = static_cast<AutoShow::State*>(data);
  // Our own windows (the options dialog) are never asked: a call into this process from
  // its own thread would wait for itself.
  if (event->source != nullptr && !IsOwnProcess(event->source)) {
    bool gained = event->detail1 != 0;
    if (gained && IsEditableText(event->source)) {
      state->hideTimer.stop();
      state->SetFocusedField(event->source);
      state->show();
    } else if (state->focusedField != nullptr && (gained || event->source == state->focusedField)) {
      // The focus left the text field (another object took it, or the field says it lost
      // it, in whichever order): hide unless a field takes it within the delay. A panel the
      // user showed for an application without accessibility (a terminal) stays while the
      // focus moves between objects that take no text.
      state->SetFocusedField(nullptr);
      state->hideTimer.start();
    }
  }
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

}  // namespace

std::unique_ptr<AutoShow> AutoShow::Start(std::function<void()> show, std::function<void()> hide,
                                          std::string* why) {
  if (!AccessibilityBusReachable()) {
    *why = "no accessibility bus";
    return nullptr;
  }
  int init = atspi_init();
  if ((init != 0 && init != 1) || atspi_get_a11y_bus() == nullptr) {
    *why = "the accessibility bus cannot be reached";
    return nullptr;
  }
  // A busy application must not stall the panel for long.
  atspi_set_timeout(1000, 15000);
  auto state = std::make_unique<State>();
  state->show = std::move(show);
  state->hide = std::move(hide);
  state->hideTimer.setSingleShot(true);
  state->hideTimer.setInterval(kAutoHideDelayMs);
  State* raw = state.get();
  QObject::connect(&state->hideTimer, &QTimer::timeout, [raw] { raw->hide(); });
  state->listener = atspi_event_listener_new(OnFocusEvent, raw, nullptr);
  GError* error = nullptr;
  if (!atspi_event_listener_register(state->listener, "object:state-changed:focused", &error)) {
    *why = std::string("the accessibility bus refused the focus events: ") +
           (error != nullptr ? error->message : "no reason given");
    if (error != nullptr)
      g_error_free(error);
    g_object_unref(state->listener);
    return nullptr;
  }
  return std::unique_ptr<AutoShow>(new AutoShow(std::move(state)));
}

AutoShow::AutoShow(std::unique_ptr<State> state) : state_(std::move(state)) {}

AutoShow::~AutoShow() {
  atspi_event_listener_deregister(state_->listener, "object:state-changed:focused", nullptr);
  g_object_unref(state_->listener);
  state_->SetFocusedField(nullptr);
}
