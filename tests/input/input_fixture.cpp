/*
 * Drives the input engine without a real host: it builds a small keyboard, feeds stylus events
 * into the handlers and writes what comes back as text lines. SetUp connects the engine's globals
 * to the test's keyboard and recorder and installs the fake services; TearDown undoes this in time
 * for the next test. A tap runs through the engine into RecordingCallback, whose lines share one
 * transcript with the message boxes, so their order can be compared. Time stands still unless a
 * test moves FakeTicks, directly or through Hold.
 */
#include "input_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "input/key_delivery.h"
#include "input/stylus.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/sysstring.h"
#include "platform/system/text.h"
#include "settings/globals.h"

namespace tavorn_test {

// Shared by the services and the tests, and set afresh in SetUp, so no count or time carries over
// from one test to the next.
DWORD FakeTicks = 0;
int BeepCount = 0;
std::vector<unsigned> Beeps;
int RebootRequests = 0;

namespace {

// FixtureServices has no link to the test that owns it, so it finds the queued answers and the
// transcript through these two pointers. They are valid only between SetUp and TearDown.
InputTest* current = nullptr;
RecordingCallback* recorder = nullptr;

// digits is a minimum: 0x41 with 1 gives 41 and 0x10040 gives 10040, so nothing is cut off.
std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// A keyboard with every kind of key the engine treats specially.
const TestKey kKeys[] = {
    // Row 0: function-key row (hidden while fnRowVisible is 0 in the InvalidateKey test).
    {0, VK_ESCAPE, 0, 0, VK_ESCAPE, 0x1B, 0x1B, 0},
    {0, VK_F1, 1, 0, VK_F1, 0, 0, 0},
    {0, VK_F1 + 4, 2, 0, VK_F1 + 4, 0, 0, 0},  // F5
    {0, VK_DELETE, 3, 0, VK_DELETE, 0, 0, 0},
    {0, ID_SELECT_ALL, 4, 0, ID_SELECT_ALL, 0, 0, 0},
    {0, ID_COPY, 5, 0, ID_COPY, 0, 0, 0},
    {0, ID_PASTE, 6, 0, ID_PASTE, 0, 0, 0},
    {0, ID_CUT, 7, 0, ID_CUT, 0, 0, 0},
    {0, ID_TEXT_FIRST + 1, 8, 0, ID_TEXT_FIRST + 1, 0, 0, 0},
    // Row 1: digits and a dead key.
    {0, 0x31, 0, 1, 0x31, u'1', u'!', CHAR_SHOWN},
    {0, 0xDE, 1, 1, 0xDE, u'^', u'\u00A8', CHAR_SHOWN | CHAR_DEAD},
    {0, 0xBA, 2, 1, 0xBA, u';', u':', CHAR_SHOWN, 0, 0, 0, 0xBB},
    {0, 0xBB, 2, 1, 0xBB, u'+', u'+', CHAR_SHOWN, 0, 0, 0, 0xBA, KEY_HIDDEN | KEY_NO_SHIFT},
    {0, 0x45, 3, 1, 0x45, u'e', u'E', CHAR_SHOWN | CHAR_LETTER, u'\u20AC', 0, CHAR_SHOWN},
    {0, 0x44, 4, 1, 0x44, u'd', u'D', CHAR_SHOWN | CHAR_LETTER},
    {0, 0x48, 5, 1, 0x48, u'h', u'H', CHAR_SHOWN | CHAR_LETTER},
    {0, 0x54, 6, 1, 0x54, u't', u'T', CHAR_SHOWN | CHAR_LETTER},
    {0, 0x56, 7, 1, 0x56, u'v', u'V', CHAR_SHOWN | CHAR_LETTER},
    {0, 0x53, 8, 1, 0x53, u's', u'S', CHAR_SHOWN | CHAR_LETTER},
    {0, 0x52, 9, 1, 0x52, u'r', u'R', CHAR_SHOWN | CHAR_LETTER},
    // Row 2: the letter A at (80, 80) and its neighbours.
    {0, VK_CAPITAL, 0, 2, VK_CAPITAL, 0, 0, 0},
    {0, 0x43, 1, 2, 0x43, u'c', u'C', CHAR_SHOWN | CHAR_LETTER},
    {0, 0x41, 2, 2, 0x41, u'a', u'A', CHAR_SHOWN | CHAR_LETTER, u'\u00E1', u'\u00C1',
     CHAR_SHOWN | CHAR_LETTER},
    {0, VK_BACK, 4, 2, VK_BACK, 0x08, 0x08, 0},
    {0, VK_RETURN, 5, 2, VK_RETURN, 0x0D, 0x0D, 0},
    {0, 0xE9, 6, 2, 0xE9, u'\u00E9', u'\u00C9', CHAR_SHOWN | CHAR_LETTER},
    {0, 0x5A, 7, 2, 0x5A, u'z', u'Z', CHAR_SHOWN | CHAR_LETTER | CHAR_STICKY},
    // Row 3: modifiers, space and the arrows.
    {0, VK_SHIFT, 0, 3, VK_SHIFT, 0, 0, 0},
    {0, VK_CONTROL, 1, 3, VK_CONTROL, 0, 0, 0},
    {0, VK_MENU, 2, 3, VK_MENU, 0, 0, 0},
    {0, ID_ALTGR, 3, 3, ID_ALTGR, 0, 0, 0},
    {0, ID_FN, 4, 3, ID_FN, 0, 0, 0},
    {0, VK_SPACE, 5, 3, VK_SPACE, u' ', u' ', 0},
    {0, VK_LEFT, 6, 3, VK_LEFT, 0, 0, 0},
    {0, VK_UP, 7, 3, VK_UP, 0, 0, 0},
    {0, VK_RIGHT, 8, 3, VK_RIGHT, 0, 0, 0},
    {0, VK_DOWN, 9, 3, VK_DOWN, 0, 0, 0},
    // Row 4: layout and language keys.
    {0, ID_LANGUAGE, 0, 4, ID_LANGUAGE, 0, 0, 0},
    {0, ID_LAYOUT_2, 1, 4, ID_LAYOUT_2, 0, 0, 0},
    {0, ID_LAYOUT_3, 2, 4, ID_LAYOUT_3, 0, 0, 0},
    // Layout 2: a small calculator.
    {2, 0x20, 0, 0, 0x20, u' ', u' ', 0},  // the display
    {2, 0x31, 0, 1, 0x31, u'1', u'1', 0},
    {2, 0x32, 1, 1, 0x32, u'2', u'2', 0},
    {2, 0xBB, 2, 1, 0xBB, u'+', u'+', 0},
    {2, 0x0D, 3, 1, 0x0D, u'=', u'=', 0},
    {2, 0x15B, 4, 1, VK_ESCAPE, VK_ESCAPE, VK_ESCAPE, CHAR_VIRTUAL_KEY},
    {2, ID_LAYOUT_0, 5, 1, ID_LAYOUT_0, 0, 0, 0},
    // Layout 3: custom texts and the page keys.
    {3, ID_TEXT_FIRST + 1, 0, 1, ID_TEXT_FIRST + 1, 0, 0, 0},
    {3, VK_F1 + 2, 1, 1, VK_F1 + 2, 0, 0, 0},
    {3, ID_LAYOUT_0, 2, 1, ID_LAYOUT_0, 0, 0, 0},
};

// Expects a newly made keyboard, because it fills only the keys in the table and leaves other
// entries as they are.
void BuildTestKeyboard(CKeyboard& keyboard) {
  keyboard.definition.layoutCount = 4;
  for (int layout = 0; layout < KEYBOARD_LAYOUTS; ++layout) {
    // Every layout gets the same size, including layout 1, for which the table has no keys.
    LayoutInfo& info = keyboard.definition.layouts[layout];
    info.width = 400;
    info.height = 200;
    info.fnRowHeight = 40;
  }
  // The size in use is kept apart from the definition's, so it has to be set here as well.
  keyboard.width = 400;
  keyboard.height = 200;
  keyboard.fnRowHeight = 40;
  keyboard.fnRowVisible = 1;
  // The keys as a definition and a primary map; the key table and its hit lists are then
  // merged by the loader's own code.
  keyboard.languageIndex = 0;
  for (const TestKey& k : kKeys) {
    // Keys are filed by layout and id, so the same id may stand in several layouts but only once
    // in each. 0xBA and 0xBB share one place and name each other as shift alternates; only 0xBB is
    // marked hidden.
    KeyDef& def = keyboard.definition.keyDefs[k.layout][k.id];
    def.ref = k.id;
    def.shiftAlternate = k.shiftAlternate;
    // Column 2, row 2 gives (80, 80)-(120, 120), the place of the letter A.
    def.rect = RECT{40 * k.column, 40 * k.row, 40 * k.column + 40, 40 * k.row + 40};
    def.defFlags = k.defFlags;
    keyboard.languageMaps[0].entries[k.layout][k.id] =
        MapEntry{k.id, k.code, k.normal, k.shifted, k.normalFlags, k.alt, k.altShifted, k.altFlags};
  }
  // Must come last, since it merges the definition and map filled above into the table that the
  // tests look keys up in.
  keyboard.BuildKeyTable(u"BuildTestKeyboard - Layout: %d  KeyCount: %d");
}

}  // namespace

// Only counts the request and reports success, so the machine running the tests is not restarted.
bool FixtureServices::Reboot() {
  ++RebootRequests;
  return true;
}

std::optional<DWORD> FixtureServices::TickCount() {
  return FakeTicks;
}

bool FixtureServices::LocalTime(SYSTEMTIME* time) {
  if (!localTime)
    return false;
  *time = *localTime;
  return true;
}

// Without a panel it returns no value, which is different from false; only requests made with
// hasPanel set are recorded.
std::optional<bool> FixtureServices::ShowPanel(bool show) {
  if (!hasPanel)
    return std::nullopt;
  panelRequests.push_back(show);
  return true;
}

bool FixtureServices::Beep(UINT type) {
  ++BeepCount;
  Beeps.push_back(type);
  return true;
}

// The box is recorded before its answer is looked up, so it appears in the transcript even when no
// answer is waiting. An unexpected box fails the test and returns Cancel, which lets the engine
// carry on instead of waiting for a user. Caption and type are not compared.
std::optional<int> FixtureServices::AnswerMessageBox(const WCHAR* text, const WCHAR*, UINT) {
  if (recorder != nullptr) {
    recorder->lines.push_back(BOX(text));
  }
  if (current == nullptr || current->answers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << Utf8(text);
    return IDCANCEL;
  }
  int answer = current->answers.front();
  current->answers.pop_front();
  return answer;
}

// nullptr means that there is no text at all, while an empty string is a text of length zero; the
// two are kept apart.
void InputTest::SetClipboard(const char16_t* text) {
  services.clipboard =
      text != nullptr ? std::optional<std::u16string>(text) : std::optional<std::u16string>();
}

// Passes the length along, so a null inside the text does not end it early.
std::string Utf8(const std::u16string& text) {
  return platform::Utf16ToUtf8(text.c_str(), text.size());
}

// Recorder and expected lists both go through these helpers, so they agree on the format: VK(0x41,
// 4) becomes "VK(41, 4)".
std::string VK(unsigned vk, unsigned flags) {
  return "VK(" + Hex(vk, 2) + ", " + Hex(flags, 1) + ")";
}

std::string CH(unsigned vk, unsigned flags, unsigned ch) {
  return "CH(" + Hex(vk, 2) + ", " + Hex(flags, 1) + ", " + Hex(ch, 4) + ")";
}

std::string STR(const std::u16string& text) {
  return "STR \"" + Utf8(text) + "\"";
}
std::string BOX(const std::u16string& text) {
  return "BOX \"" + Utf8(text) + "\"";
}

HRESULT RecordingCallback::QueryInterface(REFIID, void** object) {
  *object = nullptr;
  return E_NOINTERFACE;
}

// Notes only that the call was made; the contents of the structure are not recorded.
HRESULT RecordingCallback::SetImInfo(IMINFO*) {
  lines.push_back("IMINFO");
  return S_OK;
}

HRESULT RecordingCallback::SendVirtualKey(BYTE bVK, DWORD dwFlags) {
  lines.push_back(VK(bVK, dwFlags));
  return S_OK;
}

// Checks on every call that there is one character and that its shift state repeats the key flags.
// That is why the line needs to show only the flags and the character.
HRESULT RecordingCallback::SendCharEvents(UINT uVK, UINT uKeyFlags, UINT uChars, UINT* puShift,
                                          UINT* puChars) {
  EXPECT_EQ(uChars, 1u);
  EXPECT_EQ(puShift[0], uKeyFlags);
  lines.push_back(CH(uVK, uKeyFlags, puChars[0]));
  return S_OK;
}

// The receiver owns the string. Its text is copied into the transcript first and the string freed
// after that; the other way round the copy would read freed memory.
HRESULT RecordingCallback::SendString(BSTR ptszStr, DWORD dwChars) {
  EXPECT_EQ(SysStringLen(ptszStr), dwChars);
  lines.push_back(STR(std::u16string(ptszStr, dwChars)));
  SysFreeString(ptszStr);
  return S_OK;
}

void InputTest::SetUp() {
  current = this;
  recorder = &host;
  // Comes before the assignments to Globals below, which it would otherwise wipe out.
  ResetGlobals();
  Globals.GestSensitivity = 15;
  // The install folder doubles as the user's data folder ($XDG_DATA_HOME/tavorn), where
  // the keyboard writes its files.
  userDataHome = ::testing::TempDir() + "tavorn-input-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
  tempDir = userDataHome + "/tavorn";
  // Folders are named after the test alone, so anything an earlier run left under that name is
  // removed before the folder is made.
  std::filesystem::remove_all(userDataHome);
  std::filesystem::create_directories(tempDir);
  setenv("XDG_DATA_HOME", userDataHome.c_str(), 1);
  Globals.DocumentsDir = platform::Utf8ToUtf16(tempDir.c_str()).c_str();
  // Made only after the data folder and XDG_DATA_HOME are in place, so the keyboard never runs
  // against the user's own folder.
  keyboard = new CKeyboard(nullptr, nullptr);
  keyboard->installDir = platform::Utf8ToUtf16(tempDir.c_str()).c_str();
  BuildTestKeyboard(*keyboard);
  TheKeyboard = keyboard;
  ActiveCallback = &host;
  Stylus = StylusState();
  FakeTicks = 0x10000;
  BeepCount = 0;
  Beeps.clear();
  RebootRequests = 0;
  // The services take effect when this scope is made and end when it is reset, which TearDown does
  // before anything is deleted.
  installed = std::make_unique<platform::HostServicesScope>(services);
  platform::SetFormatLocale("en_US");
}

void InputTest::TearDown() {
  // A leftover answer means that a box the test counted on never appeared, so it is a failure too.
  EXPECT_TRUE(answers.empty()) << "message box answers left over";
  installed.reset();
  platform::SetFormatLocale(nullptr);
  // The engine's pointers are cleared before the keyboard is deleted, so that none is left
  // pointing at freed memory.
  TheKeyboard = nullptr;
  ActiveCallback = nullptr;
  delete keyboard;
  keyboard = nullptr;
  current = nullptr;
  recorder = nullptr;
  unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(userDataHome);
}

// Returns panel coordinates: A is at (100, 100), or at (100, 60) with the function row hidden.
// Keys of the hidden row itself get a negative y, so they cannot be tapped then. An unknown id is
// reported as a failure, but a point is still returned.
POINT InputTest::CentreOf(uint16_t id) {
  const KeyInfo& key = keyboard->GetKey(id);
  EXPECT_NE(key.id, 0) << "no key " << id;
  int32_t shift = keyboard->fnRowVisible != 0 ? 0 : keyboard->fnRowHeight;
  return POINT{(key.rect.left + key.rect.right) / 2, (key.rect.top + key.rect.bottom) / 2 - shift};
}

// The id is looked up in the layout current at that moment, so after a layout switch the same id
// can mean another key. The clock does not move between down and up.
void InputTest::Tap(uint16_t id) {
  POINT at = CentreOf(id);
  OnLButtonDown(at.x, at.y);
  OnLButtonUp(at.x, at.y);
}

void InputTest::Stroke(POINT from, POINT to) {
  OnLButtonDown(from.x, from.y);
  OnMouseMove(to.x, to.y);
  OnLButtonUp(to.x, to.y);
}

void InputTest::AdvanceClock(DWORD ms) {
  FakeTicks += ms;
}

// Whole steps only: Hold(250) makes three steps and moves the clock by 300 ms. The clock moves
// before the timer fires, so the handler sees the new time. AdvanceClock moves it without any
// timer.
void InputTest::Hold(DWORD ms) {
  for (DWORD passed = 0; passed < ms; passed += STROKE_TIMER_PERIOD_MS) {
    FakeTicks += STROKE_TIMER_PERIOD_MS;
    OnTimer(TIMER_STROKE);
  }
}

std::vector<std::string> InputTest::Take() {
  std::vector<std::string> lines;
  // The swap empties the transcript, so the next call returns only what has happened since this
  // one.
  lines.swap(host.lines);
  return lines;
}

}  // namespace tavorn_test
