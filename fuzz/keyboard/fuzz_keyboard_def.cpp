// TextReader and the keyboard.def parser on arbitrary bytes, then the key table built
// from the result.
#include "fuzz_common.h"
#include "keyboard/keyboard_def.h"
#include "keyboard/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<CKeyboard> kb = MakeFuzzKeyboard(true);
  kb->instance = nullptr;  // no built-in fallback: the parse starts from the reset state
  kb->hiRes = size % 2;
  kb->fnRowVisible = 1;
  kb->layoutIndex = 0;
  kb->LoadKeyboardDef(nullptr);
  TextReader reader;
  if (reader.OpenData(data, uint32_t(size)))
    ParseKeyboardDefinition(*kb, reader);
  kb->LoadKeyboardMap(nullptr, kb->languageMaps[0]);
  kb->BuildKeyTable(u"%d %d");
  ExerciseKeys(*kb);
  return 0;
}
