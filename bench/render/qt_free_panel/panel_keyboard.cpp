// The panel's keyboard model.
#include "panel_keyboard.h"

#include "keyboard/builtin_resources.h"
#include "platform/system/module.h"
#include "render/render_pictures.h"
#include "settings/globals.h"

// Finds its own module from this function's address and gives it the built-in resources, then sets
// a keyboard up from default settings, filling its fields before Init and SetLayout run.
HMODULE RegisterPanelResources() {
  HMODULE module =
      platform::ModuleFromAddress(reinterpret_cast<const void*>(&RegisterPanelResources));
  RegisterPicturesWith(module, KeyboardResources);
  return module;
}

void LoadKeyboard(CKeyboard& kb, HMODULE module, bool fnRow) {
  // Comes first, since clearType is read from Globals below.
  ResetGlobals();
  kb.hiRes = 1;
  kb.clearType = uint16_t(Globals.DispClearType);
  kb.fnRowVisible = fnRow ? 1 : 0;
  kb.keyboardName = WString(u"Standard");
  kb.skinName = WString(u"Default");
  kb.installDir = WString(platform::ModuleFolder(module).c_str());
  kb.Init();
  kb.SetLayout(LAYOUT_DEFAULT);
}
