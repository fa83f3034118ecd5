#pragma once
// Shared set-up of the keyboard fuzz targets.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "keyboard/builtin_resources.h"
#include "keyboard/keyboard.h"
#include "platform/system/text.h"
#include "settings/globals.h"

inline HMODULE FuzzModule() {
  static const char tag = 0;
  return reinterpret_cast<HMODULE>(const_cast<char*>(&tag));
}

// A keyboard whose install folder is a private temporary folder.
inline std::unique_ptr<CKeyboard> MakeFuzzKeyboard(bool hiRes) {
  static bool ready = false;
  static std::string folder;
  if (!ready) {
    ResetGlobals();
    Globals.Debug = 0;
    RegisterKeyboardResources(FuzzModule());
    // The install folder doubles as the user's data folder ($XDG_DATA_HOME/tavorn), so what
    // a target writes there is what the keyboard reads, whatever the user's own files hold.
    char pattern[] = "/tmp/tavorn-fuzz-XXXXXX";
    std::string base = mkdtemp(pattern) ? pattern : "/tmp";
    folder = base + "/tavorn";
    mkdir(folder.c_str(), 0700);
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    ready = true;
  }
  auto kb = std::make_unique<CKeyboard>(FuzzModule(), nullptr);
  kb->hiRes = hiRes ? 1 : 0;
  kb->fnRowVisible = 1;
  kb->installDir = platform::Utf8ToUtf16(folder.c_str()).c_str();
  return kb;
}

inline void WriteInstallFile(CKeyboard& kb, const char* name, const uint8_t* data, size_t size) {
  std::string path = platform::Utf16ToUtf8(kb.installDir.Text()) + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// Resolves and hit-tests every key of every layout in a few modifier states.
inline void ExerciseKeys(CKeyboard& kb) {
  for (int16_t layout = 0; layout < KEYBOARD_LAYOUTS; ++layout) {
    kb.SetLayout(layout);
    for (uint16_t modifiers : {0, 1, 2, 5}) {
      kb.GetKey(VK_SHIFT).state = (modifiers & 1) ? KEY_LATCHED : 0;
      kb.GetKey(VK_CAPITAL).state = (modifiers & 2) ? KEY_LATCHED : 0;
      kb.GetKey(ID_ALTGR).state = (modifiers & 4) ? KEY_LATCHED : 0;
      kb.ToggleShiftVariants(modifiers & 1);
      for (const uint16_t* id = kb.hitLists[kb.layoutIndex]; *id != 0; ++id) {
        KeyInfo& key = kb.GetKey(*id);
        uint16_t flags = 0;
        kb.pendingDeadKey = key.shifted;
        kb.GetChar(key, &flags);
        for (int plane = 0; plane < 4; ++plane)
          kb.GetPlaneChar(plane, key, &flags);
        kb.pendingDeadKey = 0;
        CKeyboard::GetKeySymbol(key);
        kb.KeyFromPoint(key.rect.left, key.rect.top);
        kb.KeyFromPoint(key.rect2.right - 1, key.rect2.bottom - 1);
      }
    }
  }
}
