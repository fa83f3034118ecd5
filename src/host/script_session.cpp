// The scripted session: the panel host on the offscreen platform with the text pad as the
// focused application, a virtual clock, answers for message boxes and a private clipboard.
#include "host/script_session.h"

#include <QDateTime>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "contract/module_exports.h"
#include "host/panel_host.h"
#include "host/text_pad.h"
#include "platform/control/sip.h"
#include "platform/desktop/datetime.h"
#include "platform/desktop/metrics.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/host_services.h"
#include "platform/system/text.h"
#include "platform/window/window.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_qt.h"

namespace {

// A text in double quotes with \n \r \t \" \\ for those characters.
std::string Quoted(const std::u16string& text) {
  // The text is escaped byte by byte in UTF-8. The escaped characters are all ASCII and cannot
  // occur inside a multibyte sequence, so other characters pass through whole.
  std::string out = "\"";
  for (char c : platform::Utf16ToUtf8(text)) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
        break;
    }
  }
  return out + "\"";
}

// Upper-case hexadecimal with at least `digits` digits: Hex(0x41, 4) gives "0041". A wider value
// is printed in full, not cut.
std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// Writes each callback as one line and flushes it at once, so the transcript is complete up to the
// last call even if the run ends abruptly. The stream is held by reference and must outlive this
// object.
class Transcript final : public CallbackListener {
 public:
  explicit Transcript(std::ostream& out) : out_(out) {}
  void Line(const std::string& line) { out_ << line << '\n' << std::flush; }
  void OnSetImInfo(const IMINFO& i) override {
    const RECT& r = i.rcSipRect;
    Line("IMINFO " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
         std::to_string(r.right) + " " + std::to_string(r.bottom));
  }
  void OnVirtualKey(BYTE vk, DWORD flags) override {
    Line("VK " + Hex(vk, 2) + " " + Hex(flags, 1));
  }
  void OnCharEvent(UINT vk, UINT keyFlags, UINT ch) override {
    // Masked to one UTF-16 unit, which keeps the column at four digits.
    Line("CH " + Hex(vk, 2) + " " + Hex(keyFlags, 8) + " " + Hex(ch & 0xFFFF, 4));
  }
  void OnString(const std::u16string& text) override { Line("STR " + Quoted(text)); }

 private:
  std::ostream& out_;
};

SYSTEMTIME SystemTime(const QDateTime& t) {
  SYSTEMTIME st{};
  st.wYear = WORD(t.date().year());
  st.wMonth = WORD(t.date().month());
  // Qt numbers Monday 1 to Sunday 7, while SYSTEMTIME has Sunday as 0; the remainder turns 7 into
  // 0 and leaves the other days alone.
  st.wDayOfWeek = WORD(t.date().dayOfWeek() % 7);
  st.wDay = WORD(t.date().day());
  st.wHour = WORD(t.time().hour());
  st.wMinute = WORD(t.time().minute());
  st.wSecond = WORD(t.time().second());
  st.wMilliseconds = WORD(t.time().msec());
  return st;
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDYES:
      return "yes";
    case IDNO:
      return "no";
    case IDOK:
      return "ok";
    default:
      return "cancel";
  }
}

// One script line split into words; a word in double quotes may hold spaces and escapes.
struct Words {
  // Both vectors grow together: quoted[i] tells whether items[i] was written in quotes, which some
  // commands demand and others refuse.
  std::vector<std::string> items;
  std::vector<bool> quoted;
};

// Cuts the line in one pass. A # starts a comment only where a word could start, so `a#b` is one
// word. A closing quote ends its word even without a space after it: `"a"b` gives a and b. On
// false, words read before the error stay in *words.
bool Split(const std::string& line, Words* words, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Carriage returns count as blanks, so scripts with CRLF line ends read the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#')
      break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          word += d;
          continue;
        }
        // A backslash at the very end of the line leaves `closed` false and is reported as a
        // missing quote.
        if (i >= line.size())
          break;
        char e = line[i++];
        switch (e) {
          case 'n':
            word += '\n';
            break;
          case 'r':
            word += '\r';
            break;
          case 't':
            word += '\t';
            break;
          case '"':
            word += '"';
            break;
          case '\\':
            word += '\\';
            break;
          default:
            *error = std::string("unknown escape \\") + e;
            return false;
        }
      }
      if (!closed) {
        *error = "missing closing double quote";
        return false;
      }
      words->items.push_back(word);
      words->quoted.push_back(true);
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      word += line[i++];
    }
    words->items.push_back(word);
    words->quoted.push_back(false);
  }
  return true;
}

// Reads a whole decimal or 0x number within min..max and leaves *value alone on failure. Base 10
// is given outright, so "010" is ten and not octal. A bare "0x" is too short to count as
// hexadecimal and then fails at the x.
bool ParseInt(const std::string& text, long min, long max, long* value) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  if (*digits == 0 || (*digits == '-' && hex))
    return false;
  char* end = nullptr;
  // strtol reports overflow through errno but does not clear it on success, so an older error
  // would otherwise be taken for this one.
  errno = 0;
  long v = std::strtol(digits, &end, hex ? 16 : 10);
  if (errno != 0 || *end != 0 || v < min || v > max)
    return false;
  *value = v;
  return true;
}

// The session and the services it gives the platform while it runs: the panel, a virtual
// clock with a local time that runs with it, answers for message boxes, a clipboard of its
// own, the screen it was given, and a reboot request that is taken.
class ScriptSession final : public platform::HostServices {
 public:
  // The host gets pointers to the pad and the transcript, which are declared before it and so are
  // built earlier and destroyed later. The services are installed in the body, when all the
  // members they answer from exist.
  ScriptSession(const ScriptOptions& options, std::ostream& out)
      : screen_{options.screenWidth, options.screenHeight, options.menuBarHeight},
        transcript_(out),
        host_(&pad_, &transcript_) {
    host_.SetScaleOverride(options.scale);
    host_.SetScreenSource(ScriptScreen);
    installed_ = std::make_unique<platform::HostServicesScope>(*this);
    platform::UseVirtualClock(true);
    // A clock far from 0, so differences taken before the first timer never look negative.
    platform::SetVirtualClockNow(100000);
  }
  // RunScript has normally called Stop already, so whatever Stop does must bear being done twice.
  ~ScriptSession() override { Stop(); }

  bool Start(std::string* error) {
    std::u16string classId = platform::CurrentInputMethodText();
    // The stored choice of input method wins; the built-in class id serves only when none is
    // stored.
    if (classId.empty())
      classId = kTavornClassIdText;
    if (!host_.Start(classId, error))
      return false;
    // The pad fills the screen as a handheld's application does; the panel docks over it.
    pad_.ShowOver(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    host_.Show();
    // The script loop runs no event loop of its own, so pending paints are dispatched by hand here
    // and after the commands that may change the picture.
    platform::DispatchPendingPaints();
    return true;
  }

  void Stop() {
    // The host stops while the services are still installed, so requests the input method makes on
    // its way out are still answered by this session.
    host_.Stop();
    installed_.reset();
  }

  std::optional<bool> ShowPanel(bool show) override { return host_.AnswerShowRequest(show); }
  std::optional<bool> SelectInputMethod(const GUID& clsid) override {
    return host_.AnswerSelectRequest(clsid);
  }
  bool Reboot() override { return true; }
  std::optional<DWORD> TickCount() override { return platform::VirtualClockNow(); }
  // Gives no time until a clock command has run; from then on the time follows the virtual clock.
  // With 14:07:00 set at 100000, a wait of 1500 makes it 14:07:01.500.
  bool LocalTime(SYSTEMTIME* time) override {
    if (!clockBase_.isValid())
      return false;
    // The unsigned difference stays right even when the 32-bit millisecond count wraps past zero.
    uint32_t sinceBase = platform::VirtualClockNow() - clockBaseMs_;
    *time = SystemTime(clockBase_.addMSecs(qint64(sinceBase)));
    return true;
  }
  std::optional<int> AnswerMessageBox(const WCHAR* text, const WCHAR* caption, UINT type) override;
  // Hands out the member itself, so what the platform stores there and what the clipboard command
  // puts there are the same text.
  std::optional<std::u16string>* OwnClipboard() override { return &clipboard_; }
  std::optional<platform::ScreenSize> Screen() override { return screen_; }

  // Runs one line; false with *error for a bad line.
  bool Run(const std::string& line, std::string* error) {
    Words w;
    if (!Split(line, &w, error))
      return false;
    // Blank lines and lines with only a comment hold no words and succeed.
    if (w.items.empty())
      return true;
    const std::string& command = w.items[0];
    size_t args = w.items.size() - 1;
    // Checks the argument count and also refuses quoted words, so `key "0x41"` gets the usage
    // message. Commands that take a quoted text or file name do their own check instead.
    auto want = [&](size_t n, const char* usage) {
      if (args == n && std::count(w.quoted.begin(), w.quoted.end(), true) == 0)
        return true;
      *error = std::string("usage: ") + usage;
      return false;
    };
    bool ok = true;
    if (command == "down" || command == "move" || command == "up" || command == "dblclk" ||
        command == "tap") {
      long x, y;
      if (!want(2, (command + " X Y").c_str()))
        return false;
      // The range of a signed 16-bit number, which is what a Win32 mouse message holds for each
      // coordinate.
      if (!ParseInt(w.items[1], -32768, 32767, &x) || !ParseInt(w.items[2], -32768, 32767, &y)) {
        *error = "coordinates must be whole numbers from -32768 to 32767";
        return false;
      }
      ok = Stylus(command, int(x), int(y), error);
    } else if (command == "key") {
      long id;
      if (!want(1, "key ID"))
        return false;
      if (!ParseInt(w.items[1], 0, 0xFFFF, &id)) {
        *error = "key id must be a number like 0x41";
        return false;
      }
      ok = TapKey(int(id), error);
    } else if (command == "wait") {
      long ms;
      if (!want(1, "wait MS"))
        return false;
      // The upper limit is one day: 24 * 3600 * 1000 milliseconds.
      if (!ParseInt(w.items[1], 0, 86400000, &ms)) {
        *error = "wait takes milliseconds from 0 to 86400000";
        return false;
      }
      platform::AdvanceVirtualClock(uint32_t(ms));
      platform::DispatchPendingPaints();
    } else if (command == "clock") {
      if (!want(2, "clock YYYY-MM-DD HH:MM:SS"))
        return false;
      // Split has parted the date from the time; one space joins them again as SetClock's format
      // expects.
      ok = SetClock(w.items[1] + " " + w.items[2], error);
    } else if (command == "clipboard") {
      // The count is tested first, since quoted[1] exists only when there is an argument.
      if (args != 1 || !w.quoted[1]) {
        *error = "usage: clipboard \"TEXT\"";
        return false;
      }
      QString text = QString::fromStdString(w.items[1]);
      clipboard_ =
          std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    } else if (command == "answer") {
      if (!want(1, "answer yes|no|cancel"))
        return false;
      const std::string& a = w.items[1];
      if (a != "yes" && a != "no" && a != "cancel") {
        *error = "answer must be yes, no or cancel";
        return false;
      }
      // Answers queue up and are used in order, so a script gives them before the step that opens
      // the box. An unused one stays for a later box.
      answers_.push_back(a == "yes" ? IDYES : a == "no" ? IDNO : IDCANCEL);
    } else if (command == "show" || command == "hide") {
      if (!want(0, command.c_str()))
        return false;
      // Goes through the system call as a program's request would, and comes back to the host
      // through ShowPanel.
      SipShowIM(command == "show" ? SIPF_ON : SIPF_OFF);
      platform::DispatchPendingPaints();
    } else if (command == "pad") {
      if (!want(0, "pad"))
        return false;
      QString text = pad_.Text();
      transcript_.Line("PAD " +
                       Quoted(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                             size_t(text.size()))));
    } else if (command == "screenshot") {
      // The file name may be quoted, so that it can hold spaces.
      if (args != 1) {
        *error = "usage: screenshot FILE";
        return false;
      }
      ok = Screenshot(w.items[1], error);
    } else {
      *error = "unknown command \"" + command + "\"";
      return false;
    }
    return ok;
  }

 private:
  // Sends one stylus event, or two for a tap, straight to the keyboard window; x and y are pixels
  // of the panel as drawn, not keyboard pixels.
  bool Stylus(const std::string& command, int x, int y, std::string* error) {
    HWND keyboard = host_.KeyboardWindow();
    if (keyboard == nullptr) {
      *error = "the input method has no keyboard window";
      return false;
    }
    if (command == "tap") {
      platform::DeliverStylusPixels(keyboard, WM_LBUTTONDOWN, x, y);
      // Painting between the two events lets the pressed state be drawn before the release changes
      // it. The clock is not moved, so holding a key takes down, wait and up.
      platform::DispatchPendingPaints();
      platform::DeliverStylusPixels(keyboard, WM_LBUTTONUP, x, y);
    } else {
      UINT message = command == "down"   ? WM_LBUTTONDOWN
                     : command == "move" ? WM_MOUSEMOVE
                     : command == "up"   ? WM_LBUTTONUP
                                         : WM_LBUTTONDBLCLK;
      platform::DeliverStylusPixels(keyboard, message, x, y);
    }
    platform::DispatchPendingPaints();
    return true;
  }

  // The virtual screen of --screen, which has no physical size.
  static DockScreen ScriptScreen() {
    // Without millimetres AutomaticScale applies no key height limits: 480 pixels and a 240-wide
    // panel give 200.
    return DockScreen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0};
  }

  bool TapKey(int id, std::string* error) {
    RECT r;
    if (!platform::LocateKey(id, &r)) {
      *error = "the current layout has no key " + Hex(unsigned(id), 4) +
               " (or the input method does not tell where its keys are)";
      return false;
    }
    // The centre of the key as the panel shows it at its scale.
    const int scale = host_.Scale();
    // The centre is found in keyboard pixels and then scaled: a key from 40 to 80 has its centre
    // at 60, which is 90 on the panel at scale 150.
    return Stylus("tap", platform::ScaledLength((r.left + r.right) / 2, scale),
                  platform::ScaledLength((r.top + r.bottom) / 2, scale), error);
  }

  bool SetClock(const std::string& text, std::string* error) {
    QDateTime t =
        QDateTime::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An impossible date such as 30 February is refused here, before the clock set earlier is
    // touched.
    if (!t.isValid()) {
      *error = "clock takes a date and time like 2024-03-05 14:07:00";
      return false;
    }
    clockBase_ = t;
    // The two base values belong together: LocalTime adds the time passed since this reading to
    // clockBase_.
    clockBaseMs_ = platform::VirtualClockNow();
    return true;
  }

  bool Screenshot(const std::string& file, std::string* error) {
    // Outstanding paints come first, so the image shows the effect of all the commands before it.
    platform::DispatchPendingPaints();
    QImage image = platform::WindowImage(host_.KeyboardWindow());
    // A missing image and an unwritable file give the same error. The format is PNG whatever the
    // file's extension.
    if (image.isNull() || !image.save(QString::fromStdString(file), "PNG")) {
      *error = "cannot write the screenshot " + file;
      return false;
    }
    return true;
  }

  platform::ScreenSize screen_;
  Transcript transcript_;
  TextPad pad_;
  PanelHost host_;
  std::unique_ptr<platform::HostServicesScope> installed_;
  std::deque<int> answers_;
  std::optional<std::u16string> clipboard_;  // no text until the script puts one there
  QDateTime clockBase_;                      // local time at clockBaseMs_ on the virtual clock
  uint32_t clockBaseMs_ = 0;
};

std::optional<int> ScriptSession::AnswerMessageBox(const WCHAR* text, const WCHAR* /*caption*/,
                                                   UINT type) {
  // The type also carries icon and default-button flags; only the button set decides which answers
  // are possible.
  UINT buttons = type & MB_BUTTON_MASK;
  int answer;
  // Any box takes the next answer from the queue, even one with only an OK button.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else {
    // Nobody answered: the box is closed, as Escape would.
    answer = buttons == MB_YESNOCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
  }
  // A yes/no box has no Cancel button, so a scripted cancel counts as no.
  if (buttons == MB_YESNO && answer == IDCANCEL)
    answer = IDNO;
  if (buttons != MB_YESNO && buttons != MB_YESNOCANCEL)
    answer = IDOK;
  std::u16string body = text != nullptr ? std::u16string(text) : std::u16string();
  // Written after the adjustments, so the transcript shows what the caller receives: a scripted
  // yes to an OK box reads "ok".
  transcript_.Line("BOX " + Quoted(body) + " " + AnswerName(answer));
  return answer;
}

}  // namespace

// Returns 0 when every line ran, 1 when the session could not start and 2 at the first bad line;
// after a failed start no line is read.
int RunScript(std::istream& in, const std::string& source, const ScriptOptions& options,
              std::ostream& out, std::ostream& err) {
  ScriptSession session(options, out);
  int status = 0;
  std::string error;
  if (!session.Start(&error)) {
    err << "siphost: " << error << '\n';
    status = 1;
  }
  std::string line;
  // Every line is counted, blank ones and comments too, so the number in the message is the line's
  // place in the script.
  for (int number = 1; status == 0 && std::getline(in, line); ++number) {
    if (!session.Run(line, &error)) {
      err << "siphost: " << source << ":" << number << ": " << error << '\n';
      status = 2;
    }
  }
  session.Stop();
  return status;
}
