// Window timers on Qt's event loop or on the virtual clock, and stylus capture.
#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <limits>

#include "platform/window/window_internal.h"

namespace platform {
namespace {

// Carries both modes at once: qtTimerId matters in real time, dueMs on the virtual clock.
// UseVirtualClock rewrites the field of the mode it enters, so the other may be stale.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  uint32_t periodMs;
  uint64_t dueMs;     // on the virtual clock
  uint64_t setOrder;  // breaks ties between timers due at the same time
  int qtTimerId;      // 0 while the timer runs on the virtual clock (or cannot run)
};

struct ClockState {
  bool virtualOn = false;
  uint64_t nowMs = 0;
  uint64_t nextSetOrder = 0;
  ClockListener listener = nullptr;
  std::vector<Timer> timers;
  HWND capture = nullptr;
};

ClockState& State() {
  static ClockState state;
  return state;
}

// Receives Qt's timer events for the window timers in real-time mode.
class TimerDispatcher : public QObject {
 protected:
  void timerEvent(QTimerEvent* event) override;
};

// Made on first need and forgotten when the application object is destroyed, so a later
// application gets a new one. Null without an application: timers are then stored but do not fire
// in real time.
TimerDispatcher* Dispatcher() {
  static TimerDispatcher* dispatcher = nullptr;
  if (dispatcher == nullptr && QCoreApplication::instance() != nullptr) {
    dispatcher = new TimerDispatcher;
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed,
                     [] { dispatcher = nullptr; });
  }
  return dispatcher;
}

// The original platform raises periods below 10 ms to 10 ms.
uint32_t EffectivePeriod(uint32_t ms) {
  // An elapse of 0 becomes 10. AdvanceVirtualClock relies on a period above zero: its loop ends
  // because each firing moves the timer's due time forward.
  return std::max<uint32_t>(ms, 10);
}

void StartReal(Timer& t) {
  TimerDispatcher* d = Dispatcher();
  // startTimer takes an int, so a period such as 3,000,000,000 ms is capped rather than turning
  // negative.
  t.qtTimerId =
      d != nullptr ? d->startTimer(int(std::min<uint32_t>(t.periodMs, INT32_MAX)), Qt::PreciseTimer)
                   : 0;
}

void StopReal(Timer& t) {
  if (t.qtTimerId != 0 && Dispatcher() != nullptr)
    Dispatcher()->killTimer(t.qtTimerId);
  t.qtTimerId = 0;
}

void TimerDispatcher::timerEvent(QTimerEvent* event) {
  for (const Timer& t : State().timers) {
    if (t.qtTimerId == event->timerId()) {
      // The handler may set or kill timers and so change the vector being walked: nothing of it
      // may be touched after this call.
      SendMessage(t.hwnd, WM_TIMER, t.id, 0);
      return;
    }
  }
}

std::vector<Timer>::iterator FindTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = State().timers;
  return std::find_if(timers.begin(), timers.end(),
                      [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

// The earliest timer due at or before `limit`, or nullptr.
Timer* NextDue(uint64_t limit) {
  Timer* next = nullptr;
  for (Timer& t : State().timers) {
    if (t.dueMs > limit)
      continue;
    // Of two timers due at 200, the one set first wins, wherever they stand in the vector.
    if (next == nullptr || t.dueMs < next->dueMs ||
        (t.dueMs == next->dueMs && t.setOrder < next->setOrder)) {
      next = &t;
    }
  }
  return next;
}

void SetNow(uint64_t ms) {
  ClockState& s = State();
  s.nowMs = ms;
  if (s.listener != nullptr)
    s.listener(uint32_t(ms));
}

}  // namespace

void KillWindowTimers(HWND hwnd) {
  auto& timers = State().timers;
  // Qt's timers are stopped before the erase, which drops the ids needed to stop them.
  for (Timer& t : timers) {
    if (t.hwnd == hwnd)
      StopReal(t);
  }
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

void ForgetCapture(HWND hwnd) {
  if (State().capture == hwnd)
    State().capture = nullptr;
}

void UseVirtualClock(bool on) {
  ClockState& s = State();
  if (s.virtualOn == on)
    return;
  s.virtualOn = on;
  for (Timer& t : s.timers) {
    if (on) {
      StopReal(t);
      // What had already elapsed in real time is not carried over: the timer waits a full period
      // from the virtual now.
      t.dueMs = s.nowMs + t.periodMs;
    } else {
      StartReal(t);
    }
  }
}

uint32_t VirtualClockNow() {
  return uint32_t(State().nowMs);
}

void SetVirtualClockNow(uint32_t ms) {
  ClockState& s = State();
  // Due times move with the clock, so nothing fires and each wait stays the same: at 1000 with a
  // timer due at 1250, setting 5000 makes it due at 5250. The shift is signed because the clock
  // may also go back.
  int64_t shift = int64_t(ms) - int64_t(s.nowMs);
  for (Timer& t : s.timers)
    t.dueMs = uint64_t(int64_t(t.dueMs) + shift);
  SetNow(ms);
}

void SetVirtualClockListener(ClockListener listener) {
  State().listener = listener;
}

void AdvanceVirtualClock(uint32_t ms) {
  ClockState& s = State();
  uint64_t target = s.nowMs + ms;
  // Steps from one due time to the next, so handlers see the clock at their own timer's time. From
  // 0, advancing 300 with periods of 100 and 250 fires at 100, 200, 250 and 300. Timers set by a
  // handler fire too if due by the target.
  while (Timer* t = NextDue(target)) {
    // Copied, and the next due time stored, before any outside code runs: a handler that sets or
    // kills timers can leave `t` dangling.
    HWND hwnd = t->hwnd;
    UINT_PTR id = t->id;
    t->dueMs += t->periodMs;
    SetNow(t->dueMs - t->periodMs);
    SendMessage(hwnd, WM_TIMER, id, 0);
    DispatchPendingPaints();
  }
  SetNow(target);
}

}  // namespace platform

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* /*unused*/) {
  if (!platform::IsLiveWindow(hwnd))
    return 0;
  platform::ClockState& s = platform::State();
  auto existing = platform::FindTimer(hwnd, id);
  // Setting an existing id replaces the timer: its wait starts over and its new setOrder puts it
  // behind others due at the same time.
  if (existing != s.timers.end()) {
    platform::StopReal(*existing);
    s.timers.erase(existing);
  }
  uint32_t period = platform::EffectivePeriod(elapseMs);
  platform::Timer t{hwnd, id, period, s.nowMs + period, s.nextSetOrder++, 0};
  if (!s.virtualOn)
    platform::StartReal(t);
  s.timers.push_back(t);
  // A timer with id 0 stays stored under 0, and KillTimer finds it by 0; the 1 only tells success
  // from the 0 of a failure.
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  platform::ClockState& s = platform::State();
  auto t = platform::FindTimer(hwnd, id);
  if (t == s.timers.end())
    return FALSE;
  platform::StopReal(*t);
  s.timers.erase(t);
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  platform::ClockState& s = platform::State();
  HWND previous = s.capture;
  // A window that is not live leaves the capture as it was; the holder is returned either way.
  if (platform::IsLiveWindow(hwnd))
    s.capture = hwnd;
  return previous;
}

BOOL ReleaseCapture() {
  platform::State().capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  return platform::State().capture;
}
