// Loading customtext.txt from arbitrary bytes; what was read must survive a save and a
// reload unchanged.
#include <string>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<CKeyboard> kb = MakeFuzzKeyboard(true);
  for (WString& text : kb->customText)
    text = WString();
  WriteInstallFile(*kb, "customtext.txt", data, size);
  kb->LoadCustomText();
  std::u16string before[CUSTOM_TEXTS];
  for (int i = 0; i < CUSTOM_TEXTS; ++i)
    before[i] = kb->GetCustomText(uint16_t(i));
  kb->SaveCustomText();
  for (WString& text : kb->customText)
    text = WString();
  kb->LoadCustomText();
  for (int i = 0; i < CUSTOM_TEXTS; ++i) {
    if (before[i] != kb->GetCustomText(uint16_t(i)))
      __builtin_trap();
  }
  return 0;
}
