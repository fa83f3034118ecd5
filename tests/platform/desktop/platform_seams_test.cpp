// The platform operations behind the input engine's seams, in their real form: the
// desktop clipboard, answers without an application, the reboot request and system strings,
// and what a host's services replace while they are installed.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <memory>

#include "platform/desktop/beep.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/clock.h"
#include "platform/system/host_services.h"
#include "platform/system/reboot.h"
#include "platform/system/sysstring.h"

namespace {

// Nobody can be asked, so the answer depends on the buttons: Cancel where the box offers it,
// otherwise No.
TEST(PlatformSeamsTest, MessageBoxWithoutAnApplicationAnswersAsIfClosed) {
  EXPECT_EQ(MessageBox(nullptr, u"?", u"TAVORN", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, u"?", u"TAVORN", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBeep(0), FALSE);
}

// A reboot request succeeds only while a host's services are installed to take it; before and
// after the scope the same call returns FALSE.
TEST(PlatformSeamsTest, RebootGoesToTheHostOnly) {
  EXPECT_EQ(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr), FALSE);
  struct Host final : platform::HostServices {
    // The comma expression counts the request and then answers true.
    bool Reboot() override { return ++requests, true; }
    int requests = 0;
  } host;
  {
    platform::HostServicesScope installed(host);
    EXPECT_EQ(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr), TRUE);
    // Another control code fails even with the host installed, and does not reach Reboot.
    EXPECT_EQ(KernelIoControl(0x01010000, nullptr, 0, nullptr, 0, nullptr), FALSE);
  }
  EXPECT_EQ(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr), FALSE);
  // Of the four calls only the one with the reboot code inside the scope was passed on.
  EXPECT_EQ(host.requests, 1);
}

// The length is kept apart from the characters: the zero at index 1 does not end the string, so it
// still counts 3, and a terminator follows at index 3.
TEST(PlatformSeamsTest, SystemStringsKeepTheirLengthAndEmbeddedZeros) {
  const char16_t text[] = {u'a', 0, u'b'};
  BSTR string = SysAllocStringLen(text, 3);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(SysStringLen(string), 3u);
  EXPECT_EQ(string[2], u'b');
  EXPECT_EQ(string[3], 0);
  SysFreeString(string);
  // A null source gives a null string, which counts as length 0 and may be freed.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

// Scopes nest: the innermost services are the ones asked, and leaving a scope puts the previous
// ones back.
TEST(PlatformSeamsTest, TickSourceReplacesTheClockUntilRemoved) {
  struct Clock final : platform::HostServices {
    // A value just below the 32-bit wrap, which is easy to tell from a system clock that started
    // recently.
    std::optional<DWORD> TickCount() override { return 0xFFFFFFF0u; }
  } clock;
  struct NoClock final : platform::HostServices {
  } noClock;
  {
    platform::HostServicesScope installed(clock);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    {
      // Services that keep no clock of their own leave the system's.
      platform::HostServicesScope inner(noClock);
      EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);
    }
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  }
  DWORD first = GetTickCount();
  // The unsigned difference stays right if the counter wraps between the two reads: 3 minus
  // 0xFFFFFFFE is 5.
  EXPECT_LE(DWORD(GetTickCount() - first), 1000u);
}

// The desktop clipboard needs an application, so one is created first. Reading takes an open
// clipboard, and an installed host with a clipboard of its own replaces the desktop's for reads
// and writes.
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
  // The text is offered as CF_UNICODETEXT; asking for this other format gives null.
  EXPECT_EQ(GetClipboardData(1), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // closed

  struct Host final : platform::HostServices {
    // Returns a pointer to the host's storage, so a write lands in clipboard itself; an empty
    // optional means that nothing is held.
    std::optional<std::u16string>* OwnClipboard() override { return &clipboard; }
    std::optional<std::u16string> clipboard;
  } host;
  {
    platform::HostServicesScope installed(host);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // the host's own holds nothing
    CloseClipboard();
    // Writing needs no OpenClipboard around it, unlike reading.
    platform::WriteClipboardText(u"own");
    EXPECT_EQ(host.clipboard, std::optional<std::u16string>(u"own"));
  }
  // The host's write left the desktop text as it was; with the scope gone, the next write goes to
  // the desktop again.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"z\u00FCrich"));
  platform::WriteClipboardText(u"desk");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("desk"));
  app.reset();
}

}  // namespace
