// The panel at a scale: taps and strokes in screen pixels reach the keyboard as its own
// pixels, so every key and every gesture acts as at 1:1; the panel and --locate follow.
#include <QApplication>
#include <string>
#include <vector>

#include "contract/module_exports.h"
#include "host/panel_host.h"
#include "platform/desktop/metrics.h"
#include "platform/window/window.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_qt.h"
#include "session_fixture.h"

namespace {

class Recorder final : public CallbackListener {
 public:
  std::vector<std::string> lines;
  void OnSetImInfo(const IMINFO& i) override {
    const RECT& r = i.rcSipRect;
    lines.push_back("IMINFO " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                    std::to_string(r.right) + " " + std::to_string(r.bottom));
  }
  void OnVirtualKey(BYTE vk, DWORD flags) override {
    lines.push_back("VK " + std::to_string(vk) + " " + std::to_string(flags));
  }
  void OnCharEvent(UINT vk, UINT keyFlags, UINT ch) override {
    lines.push_back("CH " + std::to_string(vk) + " " + std::to_string(keyFlags) + " " +
                    std::to_string(ch));
  }
  void OnString(const std::u16string& text) override {
    lines.push_back("STR " + std::string(text.begin(), text.end()));
  }
};

struct KeyPlace {
  int id;
  RECT rect;  // in keyboard pixels
};

class ScaledPanelTest : public SessionTest {
 protected:
  static void SetUpTestSuite() {
    SessionTest::SetUpTestSuite();
    static int argc = 1;
    static char name[] = "scaled_panel_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
      new QApplication(argc, argv);
  }
  void SetUp() override {
    SessionTest::SetUp();
    platform::SetScreenMetricsForTest(1080, 2340, 0);
    platform::UseVirtualClock(true);
  }
  void TearDown() override { platform::ClearMetricsForTest(); }

  // Every key of the current layout where the keyboard shows it.
  static std::vector<KeyPlace> KeysOfLayout() {
    std::vector<KeyPlace> keys;
    for (int id = 1; id < 0x1040; id = id == 0x13F ? 0x1000 : id + 1) {
      RECT r;
      if (platform::LocateKey(id, &r))
        keys.push_back(KeyPlace{id, r});
    }
    return keys;
  }

  // A stroke from `from` to `to`, both in keyboard pixels, drawn in screen pixels.
  static void Stroke(HWND keyboard, int scale, POINT from, POINT to) {
    auto px = [scale](int units) { return platform::ScaledLength(units, scale); };
    platform::DeliverStylusPixels(keyboard, WM_LBUTTONDOWN, px(from.x), px(from.y));
    platform::DispatchPendingPaints();
    if (from.x != to.x || from.y != to.y)
      platform::DeliverStylusPixels(keyboard, WM_MOUSEMOVE, px(to.x), px(to.y));
    platform::DeliverStylusPixels(keyboard, WM_LBUTTONUP, px(to.x), px(to.y));
    platform::DispatchPendingPaints();
  }
};

POINT Centre(const RECT& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(ScaledPanelTest, ATapAtTheScaledCentreOfEveryKeyTypesWhatItTypesAt1) {
  std::vector<KeyPlace> keys;
  std::vector<std::string> at1;
  for (int scale : {100, 150, 200, 225}) {
    Recorder recorder;
    PanelHost host(nullptr, &recorder);
    host.SetScaleOverride(scale);
    std::string error;
    ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
    host.Show();
    platform::DispatchPendingPaints();
    ASSERT_EQ(host.Scale(), scale);
    RECT panel{}, keyboard{};
    GetWindowRect(host.Panel(), &panel);
    GetClientRect(host.KeyboardWindow(), &keyboard);
    EXPECT_EQ(keyboard.right, 480) << "the keyboard keeps its own size";
    EXPECT_EQ(panel.right - panel.left, platform::ScaledLength(480, scale));
    EXPECT_EQ(panel.bottom, 2340) << "docked at the bottom";
    EXPECT_EQ(platform::WindowImage(host.KeyboardWindow()).width(),
              platform::ScaledLength(480, scale))
        << "painted at the scaled size";
    if (keys.empty())
      keys = KeysOfLayout();
    ASSERT_GT(keys.size(), 60u);
    recorder.lines.clear();
    for (const KeyPlace& key : keys) {
      const POINT c = Centre(key.rect);
      Stroke(host.KeyboardWindow(), scale, c, c);
      recorder.lines.push_back("-- " + std::to_string(key.id));
    }
    if (scale == 100) {
      at1 = recorder.lines;
      EXPECT_GT(at1.size(), 2 * keys.size()) << "the keys typed";
    } else {
      EXPECT_EQ(recorder.lines, at1) << "scale " << scale;
    }
    host.Stop();
  }
}

// The gesture thresholds are the keyboard's: a stroke of 20 of its pixels is 45 screen
// pixels at 2.25 and makes the same gesture; 14 pixels (31 on screen) stays a tap.
TEST_F(ScaledPanelTest, StrokesAreMeasuredInKeyboardPixels) {
  struct Case {
    const char* name;
    int dx, dy;
  };
  const Case cases[] = {{"right: Space", 20, 0},      {"left: Backspace", -20, 0},
                        {"down: Enter", 0, 20},       {"up: shifted", 0, -20},
                        {"up-right: AltGr", 20, -20}, {"short: the key", 14, 0},
                        {"too long: nothing", 300, 0}};
  std::vector<std::string> at[2];
  const int scales[2] = {100, 225};
  for (int i = 0; i < 2; ++i) {
    Recorder recorder;
    PanelHost host(nullptr, &recorder);
    host.SetScaleOverride(scales[i]);
    std::string error;
    ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
    host.Show();
    RECT g;
    ASSERT_TRUE(platform::LocateKey(0x47, &g));
    const POINT c = Centre(g);
    recorder.lines.clear();
    for (const Case& k : cases) {
      recorder.lines.push_back(k.name);
      Stroke(host.KeyboardWindow(), scales[i], c, POINT{c.x + k.dx, c.y + k.dy});
      platform::AdvanceVirtualClock(200);
    }
    at[i] = recorder.lines;
    host.Stop();
  }
  EXPECT_EQ(at[1], at[0]);
  const std::string space = "CH 32 128 32";
  EXPECT_NE(std::find(at[0].begin(), at[0].end(), space), at[0].end()) << "the right stroke";
}

TEST_F(ScaledPanelTest, AutomaticScaleSpansTheScreenAndSettingsOverrideIt) {
  struct Case {
    int widthPixels;
    double widthMm;
    int setting;   // Scale value stored, or -1 for none
    int override;  // --scale, or -1
    int expected;
  };
  const Case cases[] = {
      {720, 0, -1, -1, 150},     // no physical size: spans the width
      {1080, 0, 0, -1, 225},     // 0 stored: automatic
      {1080, 0, 150, -1, 150},   // the setting
      {1080, 0, 150, 300, 300},  // the command line over the setting
      {1080, 0, 7, -1, 225},     // a stored value out of range counts as automatic
  };
  for (const Case& c : cases) {
    DeleteKeyTree(u"HKLM", u"SOFTWARE\\TAVORN");
    if (c.setting >= 0)
      SetSetting(u"Scale", uint32_t(c.setting));
    platform::SetScreenMetricsForTest(c.widthPixels, 1440, 0);
    Recorder recorder;
    PanelHost host(nullptr, &recorder);
    host.SetScaleOverride(c.override);
    std::string error;
    ASSERT_TRUE(host.Start(kTavornClassIdText, &error)) << error;
    host.Show();
    EXPECT_EQ(host.Scale(), c.expected) << c.widthPixels << " " << c.setting << " " << c.override;
    host.Stop();
  }
}

TEST(PanelScale, AutomaticScaleKeepsKeysBetween6And12Millimetres) {
  struct Case {
    DockScreen screen;
    int expected;
  };
  // A key 32 keyboard pixels tall on a 480-pixel panel.
  const Case cases[] = {
      {{720, 1440, 0, 0}, 150},         // no size known: the width
      {{720, 1440, 67.7, 135.4}, 150},  // a 270 dpi phone: keys of 4.5 mm, the width wins
      {{1920, 1080, 527, 296}, 136},    // a 24" desktop: keys at most 12 mm
      {{3840, 2160, 344, 194}, 418},    // a 15" 4K laptop: 12 mm = 134 px
      {{300, 600, 20, 40}, 62},         // a tiny watch: the width wins over 6 mm
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutomaticScale(c.screen, 480, 32), c.expected) << c.screen.widthPixels;
}

TEST(PanelScale, MeasuredScreenKeepsOnlyAReportedPhysicalSize) {
  // What an output reports (X11: RandR; Wayland: wl_output geometry and mode) as the screen.
  const DockScreen desktop = MeasuredScreen(1920, 1080, 527, 296);
  EXPECT_EQ(desktop.widthMm, 527);
  EXPECT_EQ(AutomaticScale(desktop, 480, 32), 136);
  // Unknown sizes (0 × 0 from headless or virtual outputs, a 1 mm placeholder) give none.
  for (double mm : {0.0, 1.0, -5.0}) {
    const DockScreen unknown = MeasuredScreen(1920, 1080, mm, mm);
    EXPECT_EQ(unknown.widthMm, 0) << mm;
    EXPECT_EQ(AutomaticScale(unknown, 480, 32), 400) << mm;
  }
}

TEST(PanelScale, ParsesFactorsPercentagesAndAuto) {
  EXPECT_EQ(ParseScale("1.5"), 150);
  EXPECT_EQ(ParseScale("2.25"), 225);
  EXPECT_EQ(ParseScale("2"), 200);
  EXPECT_EQ(ParseScale("150%"), 150);
  EXPECT_EQ(ParseScale("150 %"), 150);
  EXPECT_EQ(ParseScale("auto"), kScaleAutomatic);
  for (const char* bad : {"", "0", "-1", "x", "1.5.1", "9", "0.1", "%", "."})
    EXPECT_EQ(ParseScale(bad), -1) << bad;
}

}  // namespace
