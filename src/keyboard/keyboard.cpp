// The keyboard object's life: creation, loading, layouts and languages.
#include "keyboard/keyboard.h"

#include <cstring>
#include <string_view>

#include "keyboard/table_clear.h"
#include "platform/desktop/beep.h"
#include "platform/desktop/locale.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "settings/debug_log.h"

namespace {

// Gives the calculator a beep function without arguments; the constructor passes its address on.
void CalculatorBeep() {
  MessageBeep(0);
}

constexpr int kFontsKeptOnLayoutChange = 7;  // the eighth font survives a same-skin switch

// "LANGUAGE/<name>.map" below the user's data folder when the user has that map, else below
// the install folder; false when the name cannot be one file name or there is no install
// folder.
bool LanguageMapPath(const WString& installDir, const WString& name, WString& path) {
  // The name becomes part of a path, so it is checked before the path is built. On false, path is
  // left as it was.
  if (!platform::IsSinglePathComponent(name) || installDir.IsEmpty())
    return false;
  WString relative;
  relative.Format(u"LANGUAGE/%s%s", name.Text(), u".map");
  path = platform::FindDataFile(installDir, relative).c_str();
  return true;
}

// The loop stops at the first difference or at the end of a, so the names match only if both have
// reached their closing 0: "abc" against "abcd" stops at 0 against d and is false.
bool SameName(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

}  // namespace

CKeyboard::CKeyboard(HINSTANCE moduleInstance, CInputMethod* owner)
    : instance(moduleInstance),
      inputMethod(owner),
      hiRes(0),
      fnRowVisible(0),
      layoutIndex(0),
      clearType(0),
      width(0),
      height(0),
      fnRowHeight(0),
      pendingDeadKey(0),
      bitmapOffset{},
      modifiersAtDown(0),
      languageIndex(0),
      bitmapPerLayout(0),
      definitionType(0),
      ansiMode(0),
      forceUpper(0),
      invertShift(0),
      textPage(0),
      paintChar(0) {
  // With zeroed hit lists, KeyFromPoint finds no key until BuildKeyTable has run.
  std::memset(hitLists, 0, sizeof hitLists);
  std::memset(customAlt, 0, sizeof customAlt);
  ClearTable(keys, sizeof keys);
  ClearTable(&definition, sizeof definition);
  ClearTable(languageMaps, sizeof languageMaps);
  InitCalculator(calculator, CalcPlatform{&DecimalSeparator, &CalculatorBeep});
}

CKeyboard::~CKeyboard() {
  Release();
}

void CKeyboard::DeleteFonts(int count) {
  if (paint != nullptr)
    paint->DeleteFonts(count);
}

// Drops the fonts and pictures but keeps the paint object. It may be called repeatedly, or before
// anything has been painted.
void CKeyboard::Release() {
  DebugPrint(u"CKeyboard::Release - begin");
  if (paint != nullptr) {
    paint->DeleteFonts(KEYBOARD_FONTS);
    paint->FreePictures();
  }
  DebugPrint(u"CKeyboard::Release - end");
}

void CKeyboard::Init() {
  DebugPrint(u"CKeyboard::Init - begin");
  // Starting sizes by screen class; SetLayout at the end of Init replaces them with those of
  // layout 0.
  width = hiRes ? 480 : 240;
  height = hiRes ? 180 : 90;
  fnRowHeight = hiRes ? 20 : 10;
  if (currentLanguage.IsEmpty())
    currentLanguage = u"English";
  Release();
  // Must come before SetLayout, which takes the layout count, sizes and offsets from the loaded
  // definition.
  LoadKeyboard();
  SetLayout(0);
  DebugPrint(u"CKeyboard::Init - end");
}

void CKeyboard::LoadKeyboard() {
  DebugPrint(u"CKeyboard::LoadKeyboard - begin");
  WString relative;
  relative.Format(u"LAYOUT/%s/%s/%s", hiRes ? u"VGA" : u"QVGA", keyboardName.Text(),
                  u"keyboard.def");
  const WString path(platform::FindDataFile(installDir, relative).c_str());
  DebugPrint(u"CKeyboard::LoadKeyboard - filename: %s", path.Text());
  // A keyboard name that is not one folder name names no file: the built-in definition.
  LoadKeyboardDef(platform::IsSinglePathComponent(keyboardName) ? path.Text() : nullptr);
  const WString* names[2] = {&primaryLanguage, &secondaryLanguage};
  for (int i = 0; i < 2; ++i) {
    WString mapPath;
    // Relies on map 0 being filled in the first pass. Two empty names also count as equal, so the
    // second is copied as well.
    if (i == 1 && std::u16string_view(names[1]->Text()) == names[0]->Text()) {
      languageMaps[1] = languageMaps[0];  // the same map twice: read once
    } else if (names[i]->IsEmpty()) {
      LoadKeyboardMap(nullptr, languageMaps[i]);
    } else if (LanguageMapPath(installDir, *names[i], mapPath)) {
      LoadKeyboardMap(mapPath, languageMaps[i]);
    } else {
      LoadMissingMap(languageMaps[i]);
    }
  }
  // Needs the definition and the active map, so it waits until the loop has filled both maps.
  BuildKeyTable(u"CKeyboard::LoadKeyboard - Layout: %d  KeyCount: %d");
  // Neither table is cleared here first, so entries that the user's files do not cover keep their
  // earlier values on a reload.
  LoadCustomAlt();
  LoadCustomText();
  DebugPrint(u"CKeyboard::LoadKeyboard - end");
}

// Wraps around at both ends: with four layouts, -1 selects layout 3 and 4 selects layout 0.
// Returns whether the width, height or function row height changed.
bool CKeyboard::SetLayout(int16_t layout) {
  int n = layout;
  if (n < 0) {
    n = definition.layoutCount - 1;
  } else if (n >= definition.layoutCount || n > KEYBOARD_LAYOUTS - 1) {
    n = 0;
  }
  // Catches what the wrap can still leave: a layoutCount of 0 turns -1 into -1 again, and a count
  // above 4 would give an index past the table.
  if (n < 0 || n >= KEYBOARD_LAYOUTS)
    n = 0;
  if (n != layoutIndex) {
    const LayoutInfo& next = definition.layouts[n];
    const LayoutInfo& current = definition.layouts[layoutIndex];
    // The pictures can stay only when both layouts have the same name and bitmapPerLayout is off;
    // otherwise all fonts and pictures go.
    if (!SameName(next.name, current.name) || bitmapPerLayout) {
      Release();
    } else {
      DeleteFonts(kFontsKeptOnLayoutChange);
    }
    // Set only after the comparison above, which still needs the old layout's entry.
    layoutIndex = int16_t(n);
  }
  const LayoutInfo& info = definition.layouts[n];
  bool changed = info.width != width || info.height != height || info.fnRowHeight != fnRowHeight;
  width = info.width;
  height = info.height;
  fnRowHeight = info.fnRowHeight;
  bitmapOffset[0] = info.x;
  bitmapOffset[1] = info.y;
  return changed;
}

// Switches between the two maps already in memory, so no file is read. languageIndex must change
// before BuildKeyTable, which picks the map by it; the current layout stays.
void CKeyboard::ChangeLanguage() {
  const WString* name;
  if (languageIndex > 0) {
    languageIndex = 0;
    name = &primaryLanguage;
  } else {
    languageIndex = 1;
    name = &secondaryLanguage;
  }
  currentLanguage = name->IsEmpty() ? WString(u"English") : *name;
  BuildKeyTable(u"CKeyboard::ChangeLanguage - Layout: %d  KeyCount: %d");
}
