// UserOptionsDlg of the input method object: the options dialog, with the input panel
// requests around it.
#include <vector>

#include "input/input_method.h"
#include "options/option_ids.h"
#include "options/options_fixture.h"
#include "platform/control/sip.h"

namespace {

// The panel requests: down at the start, then hidden and shown after the dialog, whatever
// its result, so that Showing re-reads the settings and re-initialises the keyboard.
std::vector<bool> gPanelRequests;

bool RecordPanelRequest(bool show) {
  gPanelRequests.push_back(show);
  return true;
}

TEST_F(OptionsTest, UserOptionsLowersThePanelThenHidesAndShowsItWhateverTheResult) {
  platform::SetSipHostHandlers(RecordPanelRequest, nullptr);
  auto* method = new CInputMethod;
  method->AddRef();
  for (int command : {IDOK, IDC_CLOSE}) {
    gPanelRequests.clear();
    StoreNumber(u"RefreshFlag", 0);
    AnswerDialogWith(command);
    EXPECT_EQ(method->UserOptionsDlg(nullptr), S_OK);
    EXPECT_EQ(gPanelRequests, (std::vector<bool>{false, false, true})) << command;
    uint32_t refresh = 0xBAD;
    EXPECT_TRUE(StoredNumber(u"RefreshFlag", &refresh));
    EXPECT_EQ(refresh, command == IDOK ? 1u : 0u) << command;
  }
  method->Release();
  platform::SetSipHostHandlers(nullptr, nullptr);
}

}  // namespace
