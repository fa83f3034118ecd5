// The platform operations behind the input engine's seams, in their real form: the
// desktop clipboard, answers without an application, the reboot request and system strings.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <memory>

#include "platform/desktop/beep.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/clock.h"
#include "platform/system/reboot.h"
#include "platform/system/sysstring.h"

namespace {

TEST(PlatformSeamsTest, MessageBoxWithoutAnApplicationAnswersAsIfClosed) {
  EXPECT_EQ(MessageBox(nullptr, u"?", u"TAVORN", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, u"?", u"TAVORN", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBeep(0), FALSE);
}

TEST(PlatformSeamsTest, RebootGoesToTheHostOnly) {
  EXPECT_EQ(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr), FALSE);
  static int requests = 0;
  platform::SetRebootHandler([] {
    ++requests;
    return true;
  });
  EXPECT_EQ(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr), TRUE);
  EXPECT_EQ(KernelIoControl(0x01010000, nullptr, 0, nullptr, 0, nullptr), FALSE);
  platform::SetRebootHandler(nullptr);
  EXPECT_EQ(requests, 1);
}

TEST(PlatformSeamsTest, SystemStringsKeepTheirLengthAndEmbeddedZeros) {
  const char16_t text[] = {u'a', 0, u'b'};
  BSTR string = SysAllocStringLen(text, 3);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(SysStringLen(string), 3u);
  EXPECT_EQ(string[2], u'b');
  EXPECT_EQ(string[3], 0);
  SysFreeString(string);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(PlatformSeamsTest, TickSourceReplacesTheClockUntilRemoved) {
  platform::SetTickSource([]() -> DWORD { return 0xFFFFFFF0u; });
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  platform::SetTickSource(nullptr);
  DWORD first = GetTickCount();
  EXPECT_LE(DWORD(GetTickCount() - first), 1000u);
}

TEST(PlatformSeamsTest, ClipboardReadsTheDesktopTextOrTheOverride) {
  int argc = 1;
  char name[] = "platform_seams_test";
  char* argv[] = {name, nullptr};
  auto app = std::make_unique<QGuiApplication>(argc, argv);
  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"z\u00FCrich"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  ASSERT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_EQ(std::u16string(GetClipboardData(CF_UNICODETEXT)), u"z\u00FCrich");
  EXPECT_EQ(GetClipboardData(1), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // closed

  platform::SetClipboardOverride(nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  CloseClipboard();
  platform::ClearClipboardOverride();
  app.reset();
}

}  // namespace
