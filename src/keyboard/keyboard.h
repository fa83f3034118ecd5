#pragma once
// The keyboard model: the parsed keyboard definition, the two language maps, the merged
// key table with its hit lists, the current layout and language, the custom Alt table and
// the custom texts, and the calculator state. Everything lives in fixed tables inside the
// one CKeyboard object, so typing never allocates.
#include <cstdint>
#include <memory>

#include "calc/calculator.h"
#include "common/rect.h"
#include "common/wstring.h"
#include "keyboard/dead_keys.h"
#include "keyboard/key_kind.h"
#include "keyboard/paint_resources.h"
#include "keys/key_ids.h"
#include "platform/system/types.h"

class CInputMethod;

constexpr int KEYBOARD_LAYOUTS = 4;
constexpr int KEYBOARD_SLOTS = 640;          // ids 0 .. 0x27F per layout
constexpr int KEYBOARD_PLAIN_IDS = 0x140;    // ids 0 .. 0x13F; duplicates live above
constexpr int KEYBOARD_HIT_LIST_SIZE = 128;  // 127 ids and the closing 0
constexpr int KEYBOARD_LABEL_LENGTH = 8;
constexpr int KEYBOARD_LAYOUT_NAME_LENGTH = 31;
constexpr int KEYBOARD_DISPLAY_NAME_LENGTH = 15;
constexpr int KEYBOARD_FONTS = 8;
constexpr int CUSTOM_ALT_ENTRIES = 256;
constexpr int CUSTOM_TEXTS = 256;
constexpr int CUSTOM_ALT_FILE_SIZE = CUSTOM_ALT_ENTRIES * 6;

// The slot of a key id as a definition writes it, or -1 outside the table. Ids up to 0x13F
// are their own slot; above, (id AND 0xFFF) + 0x140, so a duplicate written 0x1000 + x
// lives at 0x140 + x and ids 0x140 to 0xFFF fall outside.
constexpr int KeySlot(uint32_t writtenId) {
  uint32_t slot =
      writtenId < KEYBOARD_PLAIN_IDS ? writtenId : (writtenId & 0xFFF) + KEYBOARD_PLAIN_IDS;
  return slot < KEYBOARD_SLOTS ? int(slot) : -1;
}
// The one id that a definition writes for `slot` (0x1000 + x for the duplicate slots).
constexpr uint32_t WrittenKeyId(int slot) {
  return slot < KEYBOARD_PLAIN_IDS ? uint32_t(slot)
                                   : ID_DUPLICATE + uint32_t(slot - KEYBOARD_PLAIN_IDS);
}

// Layouts that typing and painting treat specially, by number.
constexpr int16_t LAYOUT_DEFAULT = 0;
constexpr int16_t LAYOUT_NUMERIC = 1;
constexpr int16_t LAYOUT_CALC = 2;
constexpr int16_t LAYOUT_TEXT = 3;

// Built-in definitions by screen class.
constexpr int KEYBOARD_DEF_VGA = 915;
constexpr int KEYBOARD_DEF_QVGA = 916;

// Key state bits (KeyInfo::state, KeyDef::defFlags).
constexpr uint16_t KEY_SHOWN_DOWN = 0x01;
constexpr uint16_t KEY_LATCHED = 0x02;
constexpr uint16_t KEY_HIDDEN = 0x04;
constexpr uint16_t KEY_NO_SHIFT = 0x08;

// Character flags (MapEntry::normalFlags / altFlags, CustomAltEntry::flags).
constexpr uint16_t CHAR_SHOWN = 0x01;
constexpr uint16_t CHAR_LETTER = 0x02;
constexpr uint16_t CHAR_DEAD = 0x04;
constexpr uint16_t CHAR_NO_REPEAT = 0x10;
constexpr uint16_t CHAR_STICKY = 0x20;
constexpr uint16_t CHAR_VIRTUAL_KEY = 0x80;

// One key of the definition.
struct KeyDef {
  uint16_t ref;
  uint16_t shiftAlternate;
  RECT rect;
  RECT rect2;
  char16_t label[KEYBOARD_LABEL_LENGTH + 1];
  char16_t alternateLabel[KEYBOARD_LABEL_LENGTH + 1];
  uint16_t defFlags;
};

// The characters of one key id in one language.
struct MapEntry {
  uint16_t id;
  uint16_t code;
  uint16_t normal;
  uint16_t shifted;
  uint16_t normalFlags;
  uint16_t alt;
  uint16_t altShifted;
  uint16_t altFlags;
};

// One key of the key table: definition and active-language characters merged.
struct KeyInfo {
  uint16_t id;
  // From the KeyDef.
  uint16_t ref;
  uint16_t shiftAlternate;
  RECT rect;
  RECT rect2;
  char16_t label[KEYBOARD_LABEL_LENGTH + 1];
  char16_t alternateLabel[KEYBOARD_LABEL_LENGTH + 1];
  uint16_t defFlags;
  // From the MapEntry.
  uint16_t mapId;
  uint16_t code;
  uint16_t normal;
  uint16_t shifted;
  uint16_t normalFlags;
  uint16_t alt;
  uint16_t altShifted;
  uint16_t altFlags;
  uint16_t state;
  uint32_t backColor;  // sampled background + 0x01000000 when valid; 0 = not sampled
  KeyKind kind;        // decided by BuildKeyTable from the layout, the id and the code
};

struct LayoutInfo {
  char16_t name[KEYBOARD_LAYOUT_NAME_LENGTH + 1];
  int32_t x;
  int32_t y;
  uint16_t width;
  uint16_t height;
  uint16_t fnRowHeight;
  uint16_t number;
  int32_t keyOffsetX;
  int32_t keyOffsetY;
};

struct KeyboardDefinition {
  uint16_t layoutCount;
  LayoutInfo layouts[KEYBOARD_LAYOUTS];
  KeyDef keyDefs[KEYBOARD_LAYOUTS][KEYBOARD_SLOTS];
};

struct LanguageMap {
  char16_t displayName[KEYBOARD_DISPLAY_NAME_LENGTH + 1];
  MapEntry entries[KEYBOARD_LAYOUTS][KEYBOARD_SLOTS];
};

struct CustomAltEntry {
  uint16_t alt;
  uint16_t altShifted;
  uint16_t flags;
};

class CKeyboard {
 public:
  CKeyboard(HINSTANCE instance, CInputMethod* inputMethod);
  ~CKeyboard();
  CKeyboard(const CKeyboard&) = delete;
  CKeyboard& operator=(const CKeyboard&) = delete;

  // Key table accessors (current layout).
  KeyInfo& GetKey(uint16_t id);
  KeyInfo& GetShiftAlternate(uint16_t id);
  KeyInfo* KeyFromPoint(int32_t x, int32_t y);
  static uint16_t GetKeyCode(const KeyInfo& key) { return key.code; }
  static const char16_t* GetKeyLabel(const KeyInfo& key) { return key.label; }
  static int GetKeySymbol(const KeyInfo& key);
  bool IsCapsLatched() const { return IsKeyLatched(VK_CAPITAL); }
  bool IsShiftLatched() const { return IsKeyLatched(VK_SHIFT); }
  bool IsAltGrLatched() const { return IsKeyLatched(ID_ALTGR); }
  bool IsKeyLatched(uint16_t id) const;
  int16_t GetLayoutIndex() const { return layoutIndex; }
  void ToggleShiftVariants(bool shifted);

  // Character resolution.
  char16_t GetChar(const KeyInfo& key, uint16_t* flags);
  char16_t GetPlaneChar(int plane, const KeyInfo& key, uint16_t* flags);

  // Loading, layouts and languages.
  void Init();
  void Release();
  void LoadKeyboard();
  bool LoadKeyboardDef(const char16_t* source);
  bool LoadKeyboardMap(const char16_t* path, LanguageMap& map);
  void BuildKeyTable(const char16_t* logText);
  bool SetLayout(int16_t layout);
  void ChangeLanguage();

  // Custom Alt characters and custom texts.
  bool LoadCustomAlt();
  bool SaveCustomAlt();
  bool LoadCustomText();
  bool SaveCustomText();
  const char16_t* GetCustomText(uint16_t number) const;
  void SetCustomText(uint16_t number, const char16_t* text);

  HINSTANCE instance;
  CInputMethod* inputMethod;
  // The fonts and skin pictures, made by painting on first use; none until then.
  std::unique_ptr<PaintResources> paint;
  uint16_t hiRes;
  uint16_t fnRowVisible;
  int16_t layoutIndex;
  uint16_t clearType;
  int32_t width;
  int32_t height;
  int32_t fnRowHeight;
  uint16_t pendingDeadKey;
  int32_t bitmapOffset[4];
  uint32_t modifiersAtDown;
  WString keyboardName;
  WString skinName;
  WString primaryLanguage;
  WString secondaryLanguage;
  WString currentLanguage;
  int16_t languageIndex;
  WString installDir;
  uint16_t bitmapPerLayout;
  int16_t definitionType;
  uint16_t ansiMode;
  uint16_t forceUpper;
  uint16_t invertShift;
  uint16_t hitLists[KEYBOARD_LAYOUTS][KEYBOARD_HIT_LIST_SIZE];
  KeyInfo keys[KEYBOARD_LAYOUTS][KEYBOARD_SLOTS];
  CustomAltEntry customAlt[CUSTOM_ALT_ENTRIES];
  WString customText[CUSTOM_TEXTS];  // no buffer = absent
  uint16_t textPage;
  KeyboardDefinition definition;
  LanguageMap languageMaps[2];
  char16_t paintChar;
  Calculator calculator;

 private:
  void ResetDefinition();
  void DeleteFonts(int count);
  // The built-in map alone, as for a language whose file is missing.
  bool LoadMissingMap(LanguageMap& map);
  void ChoosePair(const KeyInfo& key, bool useAlt, uint16_t& normalChar, uint16_t& shiftedChar,
                  uint16_t& flags) const;
};
