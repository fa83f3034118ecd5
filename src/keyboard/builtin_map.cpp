// The built-in US-English map: every key sends its own id as a virtual key, then the lines
// of the built-in map text (resources/builtin_us.map, written for layout 0) give the
// characters, the same in every layout.
#include <cstring>
#include <string_view>

#include "keyboard/builtin_resources.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_def.h"
#include "keyboard/text_reader.h"

namespace {

const platform::ResourceEntry* BuiltinMapText() {
  for (const platform::ResourceEntry* e = KeyboardResources; e->type != nullptr; ++e) {
    if (e->id == KEYBOARD_MAP_BUILTIN && std::u16string_view(e->type) == u"MAP")
      return e;
  }
  return nullptr;
}

void ReadBuiltinMap(LanguageMap& map) {
  MapEntry* layout0 = map.entries[0];
  for (uint16_t i = 0; i < KEYBOARD_PLAIN_IDS; ++i) {
    layout0[i] = MapEntry{i, i, i, i, CHAR_VIRTUAL_KEY, 0, 0, 0};
    uint16_t duplicate = uint16_t(i + KEYBOARD_PLAIN_IDS);
    layout0[duplicate] = MapEntry{duplicate, i, i, i, CHAR_VIRTUAL_KEY, 0, 0, 0};
  }
  TextReader reader;
  const platform::ResourceEntry* text = BuiltinMapText();
  if (text != nullptr && reader.OpenData(text->data, uint32_t(text->size)))
    ParseLanguageMap(reader, map);
  for (int layout = 1; layout < KEYBOARD_LAYOUTS; ++layout)
    std::memcpy(map.entries[layout], layout0, sizeof map.entries[layout]);
}

}  // namespace

// Read into each map that needs it (a few tens of microseconds) rather than copied from a
// table of its own, which would hold 40 kB for the whole session.
void LoadBuiltinMap(LanguageMap& map) {
  ReadBuiltinMap(map);
}
