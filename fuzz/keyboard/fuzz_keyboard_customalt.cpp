// Loading customalt.dat from arbitrary bytes, then typing with the custom Alt table.
#include <cstring>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<CKeyboard> kb = [] {
    auto made = MakeFuzzKeyboard(true);
    made->Init();
    return made;
  }();
  std::memset(kb->customAlt, 0, sizeof kb->customAlt);
  WriteInstallFile(*kb, "customalt.dat", data, size);
  kb->LoadCustomAlt();
  // A short file covers only the start of the table, byte for byte.
  size_t covered = size < CUSTOM_ALT_FILE_SIZE ? size : CUSTOM_ALT_FILE_SIZE;
  for (size_t i = 0; i + 1 < covered; i += 2) {
    const CustomAltEntry& entry = kb->customAlt[i / 6];
    uint16_t field = (i % 6 == 0) ? entry.alt : (i % 6 == 2) ? entry.altShifted : entry.flags;
    if (field != uint16_t(data[i] | (data[i + 1] << 8)))
      __builtin_trap();
  }
  kb->GetKey(ID_ALTGR).state = KEY_LATCHED;
  uint16_t flags = 0;
  for (const uint16_t* id = kb->hitLists[0]; *id != 0; ++id)
    kb->GetChar(kb->GetKey(*id), &flags);
  kb->GetKey(ID_ALTGR).state = 0;
  return 0;
}
