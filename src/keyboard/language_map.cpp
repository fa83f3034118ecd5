// .map files: the characters of every key in one language, over the built-in map.
#include <cstring>

#include "keyboard/keyboard.h"
#include "keyboard/keyboard_def.h"
#include "keyboard/line_scanner.h"
#include "keyboard/table_clear.h"
#include "keyboard/text_reader.h"
#include "platform/system/text.h"
#include "settings/debug_log.h"

namespace {

constexpr int kTokenSize = 512;

void ApplyDisplayName(LanguageMap& map, const char* line) {
  char keyword[kTokenSize];
  char name[kTokenSize];
  LineScanner scanner(line);
  // A DISP line without a name clears the built-in one. The name is a single token, so "DISP US
  // English" stores "US".
  if (!scanner.ReadToken(keyword, kTokenSize) || !scanner.ReadToken(name, kTokenSize)) {
    map.displayName[0] = 0;
    return;
  }
  int length = 0;
  // Cut to the field's length before converting, which leaves room for the terminator added below.
  while (name[length] != 0 && length < KEYBOARD_DISPLAY_NAME_LENGTH)
    ++length;
  int written =
      MultiByteToWideChar(CP_ACP, 0, name, length, map.displayName, KEYBOARD_DISPLAY_NAME_LENGTH);
  map.displayName[written > 0 ? written : 0] = 0;
}

void ApplyEntryLine(LanguageMap& map, const char* line) {
  LineScanner scanner(line);
  int32_t v[9];
  // Layout and id are enough. "0 65" replaces the whole entry, with code, characters and flags all
  // 0, and does not keep the built-in values.
  if (scanner.ReadInts(v, 9) < 2)
    return;
  int32_t layout = v[0];
  int32_t id = v[1];
  int32_t code = v[2];
  // One number out of range drops the whole line, before layout and id are used as indexes.
  if (layout < 0 || layout >= KEYBOARD_LAYOUTS || id < 0 || id >= KEYBOARD_PLAIN_IDS || code < 0 ||
      code >= KEYBOARD_PLAIN_IDS) {
    return;
  }
  MapEntry entry{uint16_t(id),   uint16_t(code), uint16_t(v[3]), uint16_t(v[4]),
                 uint16_t(v[5]), uint16_t(v[6]), uint16_t(v[7]), uint16_t(v[8])};
  map.entries[layout][id] = entry;
  // The upper half of the table mirrors the lower, so both must be written together. The copy
  // still holds the plain id.
  map.entries[layout][id + KEYBOARD_PLAIN_IDS] = entry;
}

}  // namespace

void ParseLanguageMap(TextReader& reader, LanguageMap& map) {
  if (reader.IsWide())
    return;
  while (const char* line = reader.NextLine()) {
    if (LineStartsWith(line, "DISP", 4)) {
      ApplyDisplayName(map, line);
    } else {
      ApplyEntryLine(map, line);
    }
  }
}

namespace {

// Every load starts here, so nothing of a previously loaded language survives. Clearing has to
// precede the built-in entries.
void ResetToBuiltinMap(LanguageMap& map) {
  DebugPrint(u"CKeyboard::LoadKeyboardMap - begin");
  ClearTable(&map, sizeof map);
  LoadBuiltinMap(map);
}

}  // namespace

// Returns false although the map is usable: it holds the built-in characters.
bool CKeyboard::LoadMissingMap(LanguageMap& map) {
  ResetToBuiltinMap(map);
  DebugPrint(u"CKeyboard::LoadKeyboardMap - end");
  return false;
}

bool CKeyboard::LoadKeyboardMap(const char16_t* path, LanguageMap& map) {
  ResetToBuiltinMap(map);
  // No path means the built-in map was asked for, which counts as success.
  if (path == nullptr || path[0] == 0)
    return true;
  TextReader reader;
  // The built-in map is already in place, so a failed load still leaves working keys.
  if (!reader.Open(path)) {
    DebugPrint(u"CKeyboard::LoadKeyboardMap - end");
    return false;
  }
  ParseLanguageMap(reader, map);
  reader.Close();
  DebugPrint(u"CKeyboard::LoadKeyboardMap - end");
  return true;
}
