// The panel requests: straight to the host's services in its own process, over the control
// socket from any other; the current input method in the registry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contract/module_exports.h"
#include "host_fixture.h"
#include "platform/control/sip.h"
#include "platform/registry/registry.h"
#include "platform/system/host_services.h"

namespace {

using control_test::FakeHost;

// In text form the first two of the eight trailing bytes make the fourth group, 0123, and the
// other six the last one, 456789ABCDEF.
constexpr GUID kOtherMethod = {
    0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

std::vector<std::string> gHandled;
// What both handlers return; a request is recorded in gHandled even when this is false.
bool gHandlerAnswer = true;

// The panel of the host's own process.
struct PanelServices final : platform::HostServices {
  std::optional<bool> ShowPanel(bool show) override {
    gHandled.push_back(show ? "show" : "hide");
    return gHandlerAnswer;
  }
  std::optional<bool> SelectInputMethod(const GUID& clsid) override {
    const std::u16string text = platform::GuidText(clsid);
    gHandled.push_back("select " + std::string(text.begin(), text.end()));
    return gHandlerAnswer;
  }
};

class PanelRequests : public ::testing::Test {
 protected:
  // The handlers write to globals, so each test starts from an empty record and an accepting
  // handler.
  void SetUp() override {
    gHandled.clear();
    gHandlerAnswer = true;
  }
};

TEST_F(PanelRequests, InTheHostsProcessTheHandlersTakeThem) {
  PanelServices panel;
  // While this scope lives, requests are calls into panel; no control socket is opened in this
  // test.
  platform::HostServicesScope installed(panel);
  EXPECT_EQ(SipShowIM(SIPF_ON), TRUE);
  EXPECT_EQ(SipShowIM(SIPF_OFF), TRUE);
  EXPECT_EQ(SipSetCurrentIM(&CLSID_TavornInputMethod), TRUE);
  gHandlerAnswer = false;
  EXPECT_EQ(SipShowIM(SIPF_ON | SIPF_DOCKED), FALSE);
  // The refused fourth call is recorded too, and SIPF_DOCKED beside SIPF_ON still arrives as a
  // plain "show".
  EXPECT_EQ(gHandled,
            (std::vector<std::string>{"show", "hide",
                                      "select {8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}", "show"}));
  // Selecting also stored the class id in the registry, and the refused show left that value
  // alone.
  EXPECT_EQ(platform::CurrentInputMethodText(), kTavornClassIdText);
  EXPECT_EQ(SipSetCurrentIM(nullptr), FALSE);
}

// No services are installed here, so the calls travel over the socket and their results come from
// the host's reply: "ok" gives TRUE, an "error" line gives FALSE.
TEST_F(PanelRequests, ElsewhereTheyGoToTheRunningHost) {
  {
    // The block ends this host before the second one opens the same socket path.
    FakeHost host("ok");
    EXPECT_EQ(SipShowIM(SIPF_ON), TRUE);
    EXPECT_EQ(SipShowIM(SIPF_OFF), TRUE);
    EXPECT_EQ(SipSetCurrentIM(&kOtherMethod), TRUE);
    EXPECT_EQ(host.Requests(),
              (std::vector<std::string>{"show", "hide",
                                        "select {01234567-89AB-CDEF-0123-456789ABCDEF}"}));
  }
  // The stored value outlives the host that was told of it.
  EXPECT_EQ(platform::CurrentInputMethodText(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  FakeHost refusing("error not now");
  EXPECT_EQ(SipShowIM(SIPF_ON), FALSE);
  EXPECT_EQ(SipSetCurrentIM(&CLSID_TavornInputMethod), FALSE);
  // The value is written before the host is asked.
  EXPECT_EQ(platform::CurrentInputMethodText(), kTavornClassIdText);
  // Nothing fell back to handlers in this process, not even after the refusals.
  EXPECT_TRUE(gHandled.empty());
}

// With neither installed services nor a listening socket, the request has no taker and reports
// failure.
TEST_F(PanelRequests, WithoutAHostShowingFails) {
  EXPECT_EQ(SipShowIM(SIPF_ON), FALSE);
}

// Only a REG_SZ class id text counts as the current input method.
TEST_F(PanelRequests, ACurrentInputMethodValueThatIsNoClassIdReadsAsNone) {
  // Needs a registry without a stored method; the first two tests each leave one behind, so this
  // case relies on not sharing their registry state.
  EXPECT_EQ(platform::CurrentInputMethodText(), u"");
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, platform::kSipSettingsKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string id = kTavornClassIdText;
  auto set = [&](DWORD type, const std::u16string& text) {
    // The byte count includes the terminating zero: a 38-character id is stored as 39 units, 78
    // bytes.
    ASSERT_EQ(RegSetValueExW(key, platform::kCurrentImValue, 0, type,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             DWORD((text.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
  };
  set(REG_SZ, id);
  // The valid text is read back first, so the empty results below come from the changed value and
  // not from a failed write.
  EXPECT_EQ(platform::CurrentInputMethodText(), id);
  set(REG_SZ, id.substr(1, 36));
  // Characters 1 to 36 are the id without its braces.
  EXPECT_EQ(platform::CurrentInputMethodText(), u"");
  set(REG_SZ, id + u"{");
  // A complete id followed by one more character is refused, not cut to length.
  EXPECT_EQ(platform::CurrentInputMethodText(), u"");
  set(REG_BINARY, id);
  // The text is valid again here; the registry type alone disqualifies it.
  EXPECT_EQ(platform::CurrentInputMethodText(), u"");
  RegCloseKey(key);
}

TEST(ClassIdText, RoundTripsAndRejectsWhatIsNoClassId) {
  GUID id{0x8F3A8CFA, 0x2CB0, 0x4C80, {0xAC, 0x81, 0xEF, 0x72, 0x59, 0x06, 0x3F, 0x9F}};
  EXPECT_EQ(platform::GuidText(id), u"{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}");
  GUID parsed{};
  // Parsing accepts lower-case digits, although GuidText writes upper case.
  ASSERT_TRUE(platform::ParseGuidText(u"{8f3a8cfa-2cb0-4c80-ac81-ef7259063f9f}", &parsed));
  EXPECT_TRUE(IsEqualGUID(parsed, id));
  // In order: empty, no braces, a G where a hex digit belongs, a character after the closing
  // brace, and a plus sign in place of the first hyphen.
  for (const char16_t* bad :
       {u"", u"8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F", u"{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9G}",
        u"{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}x", u"{8F3A8CFA+2CB0-4C80-AC81-EF7259063F9F}"}) {
    std::u16string text = bad;
    EXPECT_FALSE(platform::ParseGuidText(text, &parsed)) << std::string(text.begin(), text.end());
  }
}

}  // namespace
