#pragma once
// A small hand-made keyboard, a host callback that writes every call into a transcript, a
// clock the test moves, and answers for the message boxes, so that whole strokes can be
// driven through the stylus handlers and compared event by event.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/sip_interface.h"
#include "input/engine_state.h"
#include "keyboard/keyboard.h"
#include "platform/desktop/datetime.h"
#include "platform/system/host_services.h"

namespace tavorn_test {

// Transcript lines: VK(v, f), CH(v, f, c) in hexadecimal, STR "text", IMINFO, BOX "text".
class RecordingCallback final : public IIMCallback {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetImInfo(IMINFO* pimi) override;
  HRESULT SendVirtualKey(BYTE bVK, DWORD dwFlags) override;
  HRESULT SendCharEvents(UINT uVK, UINT uKeyFlags, UINT uChars, UINT* puShift,
                         UINT* puChars) override;
  HRESULT SendString(BSTR ptszStr, DWORD dwChars) override;

  std::vector<std::string> lines;
};

std::string VK(unsigned vk, unsigned flags);
std::string CH(unsigned vk, unsigned flags, unsigned ch);
std::string STR(const std::u16string& text);
std::string BOX(const std::u16string& text);
std::string Utf8(const std::u16string& text);

// Key positions of the test keyboard (layout 0), 40 x 40 pixels each; the letter A covers
// (80, 80)-(120, 120), so a stroke from (100, 100) starts on it.
struct TestKey {
  int16_t layout;
  uint16_t id;
  int32_t column;  // rect = (40 * column, 40 * row) .. +40
  int32_t row;
  uint16_t code;
  char16_t normal;
  char16_t shifted;
  uint16_t normalFlags;
  char16_t alt = 0;
  char16_t altShifted = 0;
  uint16_t altFlags = 0;
  uint16_t shiftAlternate = 0;
  uint16_t defFlags = 0;
};

// What the host would give the engine, under the test's control: the clock (FakeTicks),
// the message box answers (InputTest::answers, each box written into the transcript), the
// beeps, the reboot request, a private clipboard, when set a fixed local time, and when
// asked for a panel that records its show requests.
class FixtureServices final : public platform::HostServices {
 public:
  bool Reboot() override;
  std::optional<DWORD> TickCount() override;
  bool LocalTime(SYSTEMTIME* time) override;
  std::optional<int> AnswerMessageBox(const WCHAR* text, const WCHAR* caption, UINT type) override;
  std::optional<std::u16string>* OwnClipboard() override { return &clipboard; }
  bool Beep(UINT type) override;
  std::optional<bool> ShowPanel(bool show) override;

  std::optional<std::u16string> clipboard;  // starts with no text
  std::optional<SYSTEMTIME> localTime;      // nullopt: the real clock
  bool hasPanel = false;                    // SipShowIM reaches panelRequests
  std::vector<bool> panelRequests;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A tap at the centre of key `id` of the current layout.
  void Tap(uint16_t id);
  POINT CentreOf(uint16_t id);
  // Stylus down at `from`, one move to `to`, lifted there.
  void Stroke(POINT from, POINT to);
  // Moves the clock on by `ms` in steps of 100 ms, delivering timer 1 at each step.
  void Hold(DWORD ms);
  void AdvanceClock(DWORD ms);
  void Answer(int button) { answers.push_back(button); }
  // The clipboard's text (nullptr: no text at all).
  void SetClipboard(const char16_t* text);
  std::vector<std::string> Take();

  CKeyboard* keyboard = nullptr;
  RecordingCallback host;
  std::string userDataHome;  // $XDG_DATA_HOME of the test
  std::string tempDir;       // the install folder, also $XDG_DATA_HOME/tavorn
  FixtureServices services;
  std::unique_ptr<platform::HostServicesScope> installed;

 public:
  // Answers for the message boxes still to come, in order.
  std::deque<int> answers;
};

extern DWORD FakeTicks;
extern int BeepCount;
extern std::vector<unsigned> Beeps;
extern int RebootRequests;

}  // namespace tavorn_test
