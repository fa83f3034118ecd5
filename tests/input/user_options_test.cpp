// UserOptionsDlg of the input method object: the options dialog, with the input panel
// requests around it.
#include <optional>
#include <vector>

#include "input/input_method.h"
#include "options/option_ids.h"
#include "options/options_fixture.h"
#include "platform/control/sip.h"
#include "platform/system/host_services.h"

namespace {

// The panel requests: down at the start, then hidden and shown after the dialog, whatever
// its result, so that Showing re-reads the settings and re-initialises the keyboard.
struct RecordingPanel final : platform::HostServices {
  std::optional<bool> ShowPanel(bool show) override {
    requests.push_back(show);
    return true;
  }
  std::vector<bool> requests;
};

TEST_F(OptionsTest, UserOptionsLowersThePanelThenHidesAndShowsItWhateverTheResult) {
  RecordingPanel panel;
  platform::HostServicesScope installed(panel);
  auto* method = new CInputMethod;
  method->AddRef();
  for (int command : {IDOK, IDC_CLOSE}) {
    panel.requests.clear();
    StoreNumber(u"RefreshFlag", 0);
    AnswerDialogWith(command);
    EXPECT_EQ(method->UserOptionsDlg(nullptr), S_OK);
    EXPECT_EQ(panel.requests, (std::vector<bool>{false, false, true})) << command;
    uint32_t refresh = 0xBAD;
    EXPECT_TRUE(StoredNumber(u"RefreshFlag", &refresh));
    EXPECT_EQ(refresh, command == IDOK ? 1u : 0u) << command;
  }
  method->Release();
}

}  // namespace
