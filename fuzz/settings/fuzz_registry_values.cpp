// Any stored values, of any type and size, under the names the settings read: the load,
// the screen metrics and the store back must take them without a fault.
//
// Input: records of [name index][type][length, 2 bytes little-endian][data].
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/desktop/metrics.h"
#include "platform/registry/registry.h"
#include "settings/globals.h"

namespace {

// One registry value that an input record can set. The first byte of a record picks it by index,
// so reordering kTargets changes what saved inputs mean.
struct Target {
  HKEY root;
  const char16_t* path;
  const char16_t* name;
};

constexpr const char16_t* kSettings = u"\\SOFTWARE\\TAVORN";
const Target kTargets[] = {
    {HKEY_LOCAL_MACHINE, kSettings, u"RefreshFlag"},
    {HKEY_LOCAL_MACHINE, kSettings, u"GestSensitivity"},
    {HKEY_LOCAL_MACHINE, kSettings, u"Keyboard"},
    {HKEY_LOCAL_MACHINE, kSettings, u"Skin"},
    {HKEY_LOCAL_MACHINE, kSettings, u"DispFontSize"},
    {HKEY_LOCAL_MACHINE, kSettings, u"DispCaps"},
    {HKEY_LOCAL_MACHINE, kSettings, u"LangPrimary"},
    {HKEY_LOCAL_MACHINE, kSettings, u"Debug"},
    {HKEY_LOCAL_MACHINE, kSettings, u"HiRes"},
    {HKEY_LOCAL_MACHINE, kSettings, u"DateTimeFormat"},
    {HKEY_LOCAL_MACHINE, kSettings, u"Fn A"},
    {HKEY_LOCAL_MACHINE, kSettings, u"Fn F12"},
    {HKEY_CURRENT_USER, u"\\ControlPanel\\Sip", u"MenuBarHeight"},
    {HKEY_LOCAL_MACHINE, u"\\Explorer\\Shell Folders", u"My Documents"},
};
constexpr size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];

// Does its work once per process, through the static initialiser. The process id in the path keeps
// fuzzers running side by side out of each other's database.
void Prepare() {
  static const bool prepared = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(base) + "/tavorn-fuzz-registry-" + std::to_string(getpid());
    platform::SetRegistryPathForTest((path + ".sqlite3").c_str());
    // The log stays off: Debug is reset before every load.
    setenv("XDG_STATE_HOME", (path + "-state").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (path + "-no-documents").c_str(), 1);
    platform::SetScreenMetricsForTest(480, 640, 26);
    platform::SetOsMajorVersionForTest(4);
    return true;
  }();
  (void)prepared;
}

// The bytes 01 04 04 00 and four more store a 4-byte value of type 4 as GestSensitivity. Type and
// length are independent, so a number can arrive with too few or too many bytes. A later record
// for the same target replaces the earlier one.
void StoreRecords(const uint8_t* data, size_t size) {
  size_t pos = 0;
  while (pos + 4 <= size) {
    const Target& target = kTargets[data[pos] % kTargetCount];
    DWORD type = data[pos + 1] % 8;
    size_t length = size_t(data[pos + 2]) | size_t(data[pos + 3]) << 8;
    pos += 4;
    // Cuts the last record to the bytes that are left. The loop condition keeps pos within size,
    // so the subtraction cannot wrap.
    length = length < size - pos ? length : size - pos;
    HKEY key = nullptr;
    if (RegCreateKeyExW(target.root, target.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(key, target.name, 0, type, data + pos, DWORD(length));
      RegCloseKey(key);
    }
    pos += length;
  }
}

// The unit at Length() must be the terminating zero, so a text whose length and contents disagree
// stops the run.
void CheckRecord() {
  // The 16-bit fields and the texts must be whole values whatever was stored.
  if (Globals.Keyboard.Length() < 0 || Globals.Keyboard.CharAt(Globals.Keyboard.Length()) != 0) {
    std::abort();
  }
  for (const WString& text : Globals.FnText) {
    if (text.Length() < 0 || text.CharAt(text.Length()) != 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Prepare();
  // These are the top keys of the paths in kTargets. A target under any other key needs its own
  // delete here, or values from one input would leak into the next.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE");
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Explorer");
  RegDeleteKeyW(HKEY_CURRENT_USER, u"ControlPanel");
  ResetGlobals();
  StoreRecords(data, size);
  InitScreenMetrics();
  ReadGlobals();
  // A record can store Debug, so the load may have switched it on. It is cleared again after each
  // ReadGlobals.
  Globals.Debug = 0;
  CheckRecord();
  // The second load reads what WriteGlobals has just stored, so the checks also cover values that
  // went through a save.
  WriteGlobals(0);
  ReadGlobals();
  Globals.Debug = 0;
  CheckRecord();
  return 0;
}
