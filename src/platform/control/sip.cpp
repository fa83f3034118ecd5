// Panel requests and the current input method: in-process to the host, else to siphost.
#include "platform/control/sip.h"

#include <cstdio>
#include <vector>

#include "common/hex.h"
#include "contract/sip_interface.h"
#include "platform/control/sip_socket.h"
#include "platform/registry/registry.h"
#include "platform/system/host_services.h"
#include "platform/system/text.h"

namespace platform {
namespace {

// Reads `digits` hex digits at `pos`; false on any other character.
bool ReadHex(const std::u16string& text, size_t pos, size_t digits, uint32_t* value) {
  // substr throws when pos lies past the end, so the length has to be checked first, as
  // ParseGuidText does.
  return ParseHex(std::u16string_view(text).substr(pos, digits), value);
}

}  // namespace

// The text has 38 characters: 32 hex digits, four dashes and two braces. They are all ASCII, so
// copying them one by one into 16-bit units is a correct conversion.
std::u16string GuidText(const GUID& g) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return std::u16string(buffer, buffer + 38);
}

// Length, braces and dashes are checked first, which makes the fixed positions below valid. The
// result is gathered in a local GUID, so the caller's value is untouched when a field fails.
bool ParseGuidText(const std::u16string& t, GUID* guid) {
  if (t.size() != 38 || t[0] != u'{' || t[37] != u'}' || t[9] != u'-' || t[14] != u'-' ||
      t[19] != u'-' || t[24] != u'-') {
    return false;
  }
  GUID g{};
  uint32_t v;
  if (!ReadHex(t, 1, 8, &v))
    return false;
  g.Data1 = v;
  if (!ReadHex(t, 10, 4, &v))
    return false;
  g.Data2 = uint16_t(v);
  if (!ReadHex(t, 15, 4, &v))
    return false;
  g.Data3 = uint16_t(v);
  // The start of each two-digit byte. The step from 22 to 25 passes over the dash at 24.
  static constexpr size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(t, kBytePos[i], 2, &v))
      return false;
    g.Data4[i] = uint8_t(v);
  }
  *guid = g;
  return true;
}

// Gives an empty text for a missing key, a missing value, another type or a malformed GUID, so a
// non-empty result can be parsed. The text comes back as stored, not rewritten by GuidText.
std::u16string CurrentInputMethodText() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSipSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return u"";
  }
  WCHAR buffer[64] = {};
  // The query may fill 126 of the 128 bytes. The last unit keeps its zero, which ends the string
  // even if the stored value has no terminator.
  DWORD size = sizeof buffer - sizeof(WCHAR);  // keeps a NUL at the end
  DWORD type = REG_NONE;
  LONG result = RegQueryValueExW(key, kCurrentImValue, nullptr, &type,
                                 reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ)
    return u"";
  std::u16string text(buffer);
  GUID ignored;
  return ParseGuidText(text, &ignored) ? text : u"";
}

bool WriteCurrentInputMethod(const GUID& clsid) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSipSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  std::u16string text = GuidText(clsid);
  // The size is in bytes and includes the terminating zero: 39 units, or 78 bytes, for a GUID.
  LONG result =
      RegSetValueExW(key, kCurrentImValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     DWORD((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace platform

// Bit 0 of flags alone decides between show and hide. A host in this process is asked first, and
// its yes or no is final; when it returns no value, the request goes to siphost. A siphost that is
// not running makes the call fail, because nothing is started here.
BOOL SipShowIM(DWORD flags) {
  bool show = (flags & 1) != 0;
  if (platform::HostServices* host = platform::InstalledHostServices()) {
    if (std::optional<bool> taken = host->ShowPanel(show))
      return *taken ? TRUE : FALSE;
  }
  std::string reply;
  return platform::SendSipHostRequest(show ? "show" : "hide", &reply) ==
                 platform::SipRequestResult::kDone
             ? TRUE
             : FALSE;
}

// The registry is written before anyone is told, so a host started at the end finds the new
// choice. If that write fails, no host is asked. The value is not put back afterwards, so it stays
// stored even when a host refuses and the result is FALSE.
BOOL SipSetCurrentIM(const GUID* clsid) {
  if (clsid == nullptr || !platform::WriteCurrentInputMethod(*clsid))
    return FALSE;
  if (platform::HostServices* host = platform::InstalledHostServices()) {
    if (std::optional<bool> taken = host->SelectInputMethod(*clsid))
      return *taken ? TRUE : FALSE;
  }
  std::string reply;
  switch (platform::SendSipHostRequest(
      "select " + platform::Utf16ToUtf8(platform::GuidText(*clsid)), &reply)) {
    case platform::SipRequestResult::kDone:
      return TRUE;
    case platform::SipRequestResult::kRefused:
      return FALSE;
    // Unlike a refusal, an absent host is no failure yet: control leaves the switch and starts
    // one.
    case platform::SipRequestResult::kNoHost:
      break;
  }
  // The new host reads the value just written.
  return platform::StartSipHost() ? TRUE : FALSE;
}
