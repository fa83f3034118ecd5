// Whole sessions of siphost with the built module on the offscreen platform: key event
// sequences, strokes, the calculator, Fn actions at a fixed clock, panel sizes and the
// text pad, on both screen classes.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "session_fixture.h"

namespace {

using Transcript = std::vector<std::string>;

struct ScreenClass {
  const char* name;
  const char* screen;
  int width;
  int heightWithoutFnRow;
  int heightWithFnRow;
  const char* panelRectWithFnRow;     // rcSipRect as GetInfo reports it
  const char* panelRectWithoutFnRow;  // and with the function-key row hidden
};

const ScreenClass kVga{
    "VGA", "480x640+26", 480, 160, 180, "IMINFO 0 -26 480 154", "IMINFO 0 -6 480 154"};
const ScreenClass kQvga{
    "QVGA", "240x320+26", 240, 80, 90, "IMINFO 0 -26 240 64", "IMINFO 0 -16 240 64"};

void PrintTo(const ScreenClass& s, std::ostream* out) {
  *out << s.name;
}

class BothScreens : public SessionTest, public ::testing::WithParamInterface<ScreenClass> {
 protected:
  Transcript Run(const std::string& script) {
    RunResult r = RunScript(script, GetParam().screen);
    EXPECT_EQ(r.status, 0) << r.err;
    return Lines(r.out);
  }
};

INSTANTIATE_TEST_SUITE_P(ScreenClasses, BothScreens, ::testing::Values(kVga, kQvga),
                         [](const auto& info) { return std::string(info.param.name); });

// The event sequences the engine promises the host, tapped by key id.
TEST_P(BothScreens, KeyTapsGiveTheEventSequencesOfTheDeliveryTable) {
  struct Case {
    const char* keys;
    Transcript expected;
  };
  const Case cases[] = {
      {"key 0x41\n", {"CH 41 00000080 0061", "CH 41 00010040 0061"}},
      {"key 0x10\nkey 0x41\n",
       {"VK 10 4", "CH 41 22000080 0041", "CH 41 22010040 0041", "VK 10 6"}},
      {"key 0x11\nkey 0x43\n", {"VK 11 4", "VK 43 4", "VK 43 6", "VK 11 6"}},
      {"key 0x2E\n", {"VK 2E 4", "VK 2E 6"}},
      {"key 0x1B\n", {"VK 1B 4", "VK 1B 6"}},
      {"key 0x14\nkey 0x41\nkey 0x14\n",
       {"VK 14 4", "VK 14 6", "CH 41 08000080 0041", "CH 41 08010040 0041", "VK 14 4", "VK 14 6"}},
      {"key 0x111\n", {"VK 11 4", "VK 41 4", "VK 41 6", "VK 11 6", "CH 11 00010040 0041"}},
      {"key 0x100\nkey 0x26\n",
       {"VK 11 4", "VK 24 4", "VK 24 6", "VK 11 6", "CH 26 00010040 0000"}},
      {"key 0x100\nkey 0x25\n", {"CH 24 00010080 0000", "CH 25 00010040 0000"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run(c.keys), c.expected) << c.keys;
}

TEST_P(BothScreens, CalculatorComputesAndTheDisplayTapSendsItsText) {
  // Next layout, then the calculator; 12 + 3 =, a tap on the display, back to the letters.
  Transcript t =
      Run("key 0x101\nkey 0x122\nkey 0x61\nkey 0x62\nkey 0x6B\nkey 0x63\nkey 0xBB\n"
          "key 0x20\nkey 0x120\nkey 0x41\n");
  EXPECT_EQ(t, (Transcript{"STR \"15.\"", "CH 41 00000080 0061", "CH 41 00010040 0061"}));
}

TEST_P(BothScreens, FnDTypesTheDateOfTheScriptClock) {
  Transcript t = Run("clock 2024-03-05 14:07:09\nkey 0x102\nkey 0x44\npad\n");
  EXPECT_EQ(t, (Transcript{"VK 02 4", "STR \"2024-03-05\"", "VK 02 6", "PAD \"2024-03-05\""}));
}

TEST_P(BothScreens, DoubleTapOnFnResizesThePanelByTheFunctionRow) {
  const ScreenClass& s = GetParam();
  std::string shot1 = std::string(TAVORN_BINARY_DIR) + "/e2e-" + s.name + "-row.png";
  std::string shot2 = std::string(TAVORN_BINARY_DIR) + "/e2e-" + s.name + "-norow.png";
  const std::string fn = s.width == 480 ? "135 144" : "67 72";  // Fn, row hidden
  Transcript t =
      Run("screenshot " + shot2 + "\ndblclk " + fn + "\nup " + fn + "\nscreenshot " + shot1 + "\n");
  ASSERT_GE(t.size(), 1u);
  EXPECT_EQ(t[0], s.panelRectWithFnRow);
  EXPECT_EQ(QImage(QString::fromStdString(shot2)).size(), QSize(s.width, s.heightWithoutFnRow));
  EXPECT_EQ(QImage(QString::fromStdString(shot1)).size(), QSize(s.width, s.heightWithFnRow));

  // Starting with the row shown, the same double tap hides it again.
  SetSetting(u"FnVisible", 1);
  Transcript hidden = Run(std::string("dblclk ") + (s.width == 480 ? "135 164" : "67 82") +
                          "\nup " + (s.width == 480 ? "135 164" : "67 82") + "\n");
  ASSERT_GE(hidden.size(), 1u);
  EXPECT_EQ(hidden[0], s.panelRectWithoutFnRow);
}

TEST_P(BothScreens, PadEditsWithCharactersKeysAndClipboardShortcuts) {
  Transcript t =
      Run("key 0x10\nkey 0x48\nkey 0x49\nkey 0x0D\nkey 0x41\nkey 0x42\nkey 0x08\npad\n"
          "key 0x111\nkey 0x112\nkey 0x25\nkey 0x113\npad\n"
          "key 0x111\nkey 0x114\npad\nkey 0x113\nkey 0x113\npad\n");
  std::vector<std::string> pads;
  for (const std::string& line : t) {
    if (line.rfind("PAD ", 0) == 0)
      pads.push_back(line);
  }
  EXPECT_EQ(pads, (std::vector<std::string>{"PAD \"Hi\\na\"", "PAD \"Hi\\naHi\\na\"", "PAD \"\"",
                                            "PAD \"Hi\\naHi\\naHi\\naHi\\na\""}));
}

TEST_P(BothScreens, ClipboardAndMessageBoxAnswersComeFromTheScript) {
  Transcript t = Run("clipboard \"x\\ty\"\nkey 0x113\npad\nanswer no\nkey 0x102\nkey 0x53\n");
  EXPECT_EQ(t, (Transcript{"VK 11 4", "VK 56 4", "VK 56 6", "VK 11 6", "CH 13 00010040 0056",
                           "PAD \"x\\ty\"", "VK 02 4", "BOX \"Screenshot in 5 seconds?\" no",
                           "VK 02 6"}));
}

// Fn+S in a scripted session stores the screen as the shown windows make it up: the pad
// over the whole screen and the keyboard docked at its bottom, pixel for pixel.
TEST_P(BothScreens, ScreenshotShowsThePadAndTheKeyboard) {
  const ScreenClass& s = GetParam();
  const std::string documents = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string bmp = documents + "/20240305-140714.bmp";  // five seconds after the yes
  const std::string png = std::string(TAVORN_BINARY_DIR) + "/e2e-" + s.name + "-fn-s.png";
  std::remove(bmp.c_str());
  Run("clock 2024-03-05 14:07:09\nanswer yes\nkey 0x102\nkey 0x53\nwait 5000\nscreenshot " + png +
      "\n");
  const QImage screen(QString::fromStdString(bmp), "BMP");
  const QImage keyboard = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(screen.isNull()) << bmp;
  ASSERT_FALSE(keyboard.isNull());
  const int screenHeight = s.width == 480 ? 640 : 320;
  ASSERT_EQ(screen.size(), QSize(s.width, screenHeight));
  EXPECT_EQ(screen.pixel(s.width / 2, 5) & 0xFFFFFF, 0xFFFFFFu) << "the pad's white page";
  // The keyboard's rows, found from the bottom up, match its window row for row.
  int top = -1;
  for (int y = screenHeight - keyboard.height(); y >= 0 && top < 0; --y) {
    if (screen.copy(0, y, keyboard.width(), keyboard.height())
            .convertToFormat(QImage::Format_RGB32) == keyboard)
      top = y;
  }
  EXPECT_GE(top, 0) << "the keyboard is not in the screenshot";
}

// The strokes of the gesture edge list, from the centre of a letter, sensitivity 15.
TEST_F(SessionTest, StrokesFromOneLetterSelectWhatTheGestureRulesSay) {
  struct Case {
    int x, y;
    Transcript expected;
  };
  const Case cases[] = {
      {120, 100, {"CH 20 00000080 0020", "CH 20 00010040 0020"}},  // right: Space
      {80, 100, {"CH 08 00000080 0008", "CH 08 00010040 0008"}},   // left: Backspace
      {100, 120, {"CH 0D 00000080 000D", "CH 0D 00010040 000D"}},  // down: Enter
      {100, 80, {"VK 10 4", "CH 58 22000080 0058", "CH 58 22010040 0058", "VK 10 6"}},
      {120, 120, {"CH 58 00010080 0000", "CH 58 00010040 0000"}},  // AltGr: no AltGr x
      {80, 120, {"VK 11 4", "VK 58 4", "VK 58 6", "VK 11 6"}},     // Ctrl
      {120, 80, {"VK 10 4", "CH 58 22010080 0000", "CH 58 22010040 0000", "VK 10 6"}},
      {400, 100, {}},                                              // too long: cancelled
      {114, 100, {"CH 58 00000080 0078", "CH 58 00010040 0078"}},  // 14 px: the key itself
  };
  for (const Case& c : cases) {
    std::string to = std::to_string(c.x) + " " + std::to_string(c.y);
    RunResult r = RunScript("down 100 100\nmove " + to + "\nup " + to + "\n", kVga.screen);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), c.expected) << to;
  }
}

TEST_F(SessionTest, WithTheSpaceGestureOffARightStrokeTypesTheKey) {
  SetSetting(u"GestSpace", 0);
  RunResult r = RunScript("down 100 100\nmove 120 100\nup 120 100\n", kVga.screen);
  EXPECT_EQ(Lines(r.out), (Transcript{"CH 58 00000080 0078", "CH 58 00010040 0078"}));
}

TEST_F(SessionTest, HeldLetterRepeatsOnTheVirtualClock) {
  // Ticks at 1100 and 1200 ms repeat (the first repeat at the first tick after 1000 ms).
  RunResult r = RunScript("down 100 100\nwait 1000\nwait 250\nup 100 100\n", kVga.screen);
  // Repeats after the first carry "already down"; lifting adds a press and the release.
  EXPECT_EQ(Lines(r.out), (Transcript{"CH 58 00000080 0078", "CH 58 000000C0 0078",
                                      "CH 58 000000C0 0078", "CH 58 00010040 0078"}))
      << r.out;
}

TEST_F(SessionTest, BadScriptLinesStopWithTheirLineNumber) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"key 0x41\n\ntap 1\n", "siphost: -:3: usage: tap X Y"},
      {"jump 1 2\n", "siphost: -:1: unknown command \"jump\""},
      {"wait -5\n", "siphost: -:1: wait takes milliseconds from 0 to 86400000"},
      {"clock 2024-13-01 00:00:00\n", "siphost: -:1: clock takes a date and time"},
      {"clipboard \"open\n", "siphost: -:1: missing closing double quote"},
      {"answer maybe\n", "siphost: -:1: answer must be yes, no or cancel"},
      {"key 0x999\n", "siphost: -:1: the current layout has no key 0999"},
  };
  for (const Case& c : cases) {
    RunResult r = RunScript(c.script, kVga.screen);
    EXPECT_NE(r.status, 0) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Everything before the bad line has happened.
  RunResult r = RunScript("key 0x41\nbogus\nkey 0x41\n", kVga.screen);
  EXPECT_EQ(Lines(r.out), (Transcript{"CH 41 00000080 0061", "CH 41 00010040 0061"}));
}

TEST_F(SessionTest, CommentsAndQuotedEscapes) {
  RunResult r =
      RunScript("# a comment\nclipboard \"a\\\"#b\\\\\" # paste it\nkey 0x113\npad\n", kVga.screen);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).back(), "PAD \"a\\\"#b\\\\\"");
}

// Sentences typed through language maps generated from the system's XKB layouts (LANGUAGE/
// beside the module): each layout's own letters, Shift, Caps Lock and its dead keys.
constexpr int kShift = 0x10;
constexpr int kCaps = 0x14;

std::string TypedSentence(const std::vector<int>& keys) {
  std::string script;
  char line[24];
  for (int key : keys) {
    std::snprintf(line, sizeof line, "key 0x%X\n", key);
    script += line;
  }
  return script + "pad\n";
}

TEST_F(SessionTest, SentencesTypeThroughGeneratedLanguageMaps) {
  struct Case {
    const char16_t* language;
    std::vector<int> keys;
    const char* text;
  };
  const Case cases[] = {
      // Dead acute (the key right of Ñ) and, with Shift, dead diaeresis.
      {u"Spanish",
       {kShift, 0xBB,   kShift, 0x51, 0x55, 0xDE,   0x45, 0x20, 0x50, 0x49,   0x4E, 0x47,
        kShift, 0xDE,   0x55,   0x49, 0x4E, 0x4F,   0x20, 0x41, 0xBA, 0x4F,   0x52, 0xDE,
        0x4F,   kShift, 0xBD,   0x20, 0xBB, kShift, 0x53, 0xDE, 0x49, kShift, 0x31},
       "\"¿Qué pingüino añoró? ¡Sí!\""},
      {u"Russian",
       {kShift, 0x47, 0x48, 0x42,   0x44, 0x54, 0x4E,  kShift, 0xBF, 0x20, 0xC0,
        0xBA,   0x42, 0x52, kShift, 0x31, 0x20, kCaps, 0x56,   0x42, 0x48, kCaps},
       "\"Привет, ёжик! МИР\""},
      // The acute dead key of the Greek layout is the tonos.
      {u"Greek",
       {kShift, 0x4B, 0x41, 0x4C, 0xBA, 0x4F, 0x57, 0x20, 0x4B, 0xBA, 0x4F,   0x53,
        0x4D,   0x4F, 0x57, 0xBC, 0x20, 0x47, 0x45, 0x49, 0xBA, 0x41, kShift, 0x31},
       "\"Καλός κόσμος, γειά!\""},
      // Shift and the key left of Backspace give the dead caron, the key alone the acute;
      // Y and Z change places.
      {u"Czech",
       {kShift, 0xBB, kShift, 0x59, 0x4C,   0x55, kShift, 0xBB, 0x54, 0x4F, 0x55,
        0x34,   0x4B, 0x37,   0x20, 0x4B,   0xBA, kShift, 0xBB, 0x4E, 0x20, 0xDB,
        0x50,   0x32, 0x4C,   0x20, kShift, 0xBB, 0x44,   0x38, 0x42, 0x45, 0x4C,
        0x53,   0x4B, 0x30,   0x20, 0xBB,   0x4F, 0x44,   0x5A, 0xBE},
       "\"Žluťoučký kůň úpěl ďábelské ódy.\""},
  };
  for (const Case& c : cases) {
    SetSettingText(u"LangPrimary", c.language);
    RunResult r = RunScript(TypedSentence(c.keys), kVga.screen);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).back(), std::string("PAD ") + c.text)
        << std::string(c.language, c.language + 2);
  }
}

}  // namespace

namespace {

// --scale: the panel and its screenshot at the scale, stylus coordinates in its pixels, the
// transcript what it is at 1; a bad factor is refused before anything runs.
TEST_F(SessionTest, ScaledScriptSessionsTypeAsAt1AndScreenshotTheScaledPanel) {
  const std::string shot = std::string(TAVORN_BINARY_DIR) + "/e2e-scaled.png";
  // A, B, then a stroke right from Q (at 1: centre 58,66) of 20 keyboard pixels: Space.
  const std::string keys = "key 0x41\nkey 0x42\n";
  RunResult at1 = RunProgram("siphost", {"--script", "-", "--screen", "480x640+26"},
                             keys + "down 58 66\nmove 78 66\nup 78 66\n");
  RunResult at225 =
      RunProgram("siphost", {"--script", "-", "--screen", "1080x1440+0", "--scale", "2.25"},
                 keys + "down 131 149\nmove 176 149\nup 176 149\nscreenshot " + shot + "\n");
  ASSERT_EQ(at225.status, 0) << at225.err;
  EXPECT_EQ(Lines(at225.out), Lines(at1.out));
  EXPECT_EQ(Lines(at1.out).back(), "CH 20 00010040 0020");
  EXPECT_EQ(QImage(QString::fromStdString(shot)).size(), QSize(1080, 360));
  // On a screen of pixel ratio 2 (QT_SCALE_FACTOR=2 stands for a high-density desktop) the
  // same panel paints at twice the pixels: sharp there, and typing the same.
  RunResult dense =
      RunProgram("siphost", {"--script", "-", "--screen", "1080x1440+0", "--scale", "2.25"},
                 keys + "down 131 149\nmove 176 149\nup 176 149\nscreenshot " + shot + "\n",
                 {"QT_SCALE_FACTOR=2"});
  EXPECT_EQ(Lines(dense.out), Lines(at1.out));
  EXPECT_EQ(QImage(QString::fromStdString(shot)).size(), QSize(2160, 720));
  for (const char* bad : {"0", "x", "12"}) {
    RunResult r = RunProgram("siphost", {"--script", "-", "--scale", bad}, "key 0x41\n");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--scale takes"), std::string::npos) << r.err;
  }
}

}  // namespace
