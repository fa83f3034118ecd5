// The engine on the real built-in definitions and map: taps found by the keyboard model's
// own hit test, and the screen-class switch of Fn+R that reloads them.
#include <gtest/gtest.h>

#include <vector>

#include "input/engine_state.h"
#include "input/stylus.h"
#include "input_fixture.h"
#include "keyboard/builtin_resources.h"
#include "platform/control/sip.h"
#include "settings/globals.h"

namespace tavorn_test {
namespace {

using Lines = std::vector<std::string>;

// Any distinct handle names the module that holds the built-in definitions.
int moduleTag = 0;
const HMODULE kTestModule = reinterpret_cast<HMODULE>(&moduleTag);
// The fixture's hand-made keyboard is replaced by the built-in one of the screen class.
class BuiltInKeyboardTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    RegisterKeyboardResources(kTestModule);
    keyboard->instance = kTestModule;
    keyboard->hiRes = 1;
    keyboard->fnRowVisible = 1;
    keyboard->installDir = u"";
    keyboard->Init();
    services.hasPanel = true;
  }
  void TearDown() override {
    platform::UnregisterModuleResources(kTestModule);
    InputTest::TearDown();
  }
};

// A held layout key sends nothing to the application: its code names no key there, and the
// switch happens once, on lifting.
TEST_F(BuiltInKeyboardTest, HeldLayoutKeySendsNothingAndSwitchesOnce) {
  const POINT next = CentreOf(ID_NEXT_LAYOUT);
  OnLButtonDown(next.x, next.y);
  Hold(1500);
  EXPECT_EQ(Take(), Lines{});
  OnLButtonUp(next.x, next.y);
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(keyboard->GetLayoutIndex(), 1);
  EXPECT_EQ(keyboard->GetKey(ID_NEXT_LAYOUT).state & KEY_LATCHED, 0);
}

TEST_F(BuiltInKeyboardTest, ShiftThenALetter) {
  ASSERT_NE(keyboard->GetKey(0x41).id, 0);
  Tap(VK_SHIFT);
  EXPECT_EQ(keyboard->GetKey(ID_NEXT_LAYOUT).state & KEY_HIDDEN, KEY_HIDDEN);
  EXPECT_EQ(keyboard->GetKey(ID_LAYOUT_3).state & KEY_HIDDEN, 0);
  Tap(0x41);
  EXPECT_EQ(Take(), (Lines{VK(0x10, 4), CH(0x41, 0x22000080, 'A'), CH(0x41, 0x22010040, 'A'),
                           VK(0x10, 6)}));
  EXPECT_EQ(keyboard->GetKey(ID_NEXT_LAYOUT).state & KEY_HIDDEN, 0);
}

TEST_F(BuiltInKeyboardTest, FnRSwitchesTheScreenClassAndAsksTheHostToResize) {
  Globals.HiResScreen = 1;
  int32_t wideWidth = keyboard->width;
  Tap(ID_FN);
  Tap(0x52);
  EXPECT_EQ(keyboard->hiRes, 0);
  EXPECT_LT(keyboard->width, wideWidth);
  EXPECT_EQ(services.panelRequests, (std::vector<bool>{false, true}));
  EXPECT_FALSE(keyboard->IsKeyLatched(ID_FN));
}

}  // namespace
}  // namespace tavorn_test
