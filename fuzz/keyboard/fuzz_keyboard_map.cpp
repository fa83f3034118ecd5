// The .map parser on arbitrary bytes over the built-in map, then character resolution of
// every key of the built-in definition with the result.
#include "fuzz_common.h"
#include "keyboard/keyboard_def.h"
#include "keyboard/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<CKeyboard> kb = [] {
    auto made = MakeFuzzKeyboard(true);
    made->LoadKeyboardDef(nullptr);
    return made;
  }();
  kb->layoutIndex = 0;
  LanguageMap& map = kb->languageMaps[0];
  kb->LoadKeyboardMap(nullptr, map);
  TextReader reader;
  if (reader.OpenData(data, uint32_t(size)))
    ParseLanguageMap(reader, map);
  kb->BuildKeyTable(u"%d %d");
  ExerciseKeys(*kb);
  return 0;
}
