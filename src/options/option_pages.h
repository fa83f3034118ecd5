#pragma once
// The five pages of the options dialog: each one a template of controls, the step that
// fills them from the settings record, the step that reads them back, and (Keyboard page)
// the commands that act while the dialog is open.
#include <QString>
#include <cstdint>
#include <span>

#include "common/wstring.h"
#include "options/option_controls.h"
#include "settings/globals.h"

class QWidget;

struct PageDefinition {
  int templateId;
  const char* caption;  // the tab's caption
  std::span<const ControlTemplate> controls;
  void (*init)(QWidget* page);
  void (*apply)(QWidget* page);
  void (*connectCommands)(QWidget* page);  // nullptr: the page acts on nothing before OK
};

const PageDefinition& KeyboardPage();
const PageDefinition& FontsPage();
const PageDefinition& LanguagePage();
const PageDefinition& GesturesPage();
const PageDefinition& FormatPage();

// Page templates are 160 x 102 units (the Keyboard page's Size row below the others).
constexpr int kPageWidthUnits = 160;
constexpr int kPageHeightUnits = 102;

// A numeric setting of either width.
struct SettingField {
  constexpr SettingField(int16_t GlobalSettings::*field) : small(field) {}  // NOLINT
  constexpr SettingField(int32_t GlobalSettings::*field) : large(field) {}  // NOLINT
  int Get() const { return small != nullptr ? Globals.*small : Globals.*large; }
  void Set(int value) const {
    if (small != nullptr) {
      Globals.*small = static_cast<int16_t>(value);
    } else {
      Globals.*large = value;
    }
  }
  int16_t GlobalSettings::*small = nullptr;
  int32_t GlobalSettings::*large = nullptr;
};

// A check box and the setting it shows.
struct CheckBinding {
  int id;
  SettingField field;
};
void InitChecks(const QWidget* page, std::span<const CheckBinding> checks);
void ApplyChecks(const QWidget* page, std::span<const CheckBinding> checks);

inline QString ToQString(const WString& text) {
  return QString::fromUtf16(text.Text());
}
inline WString ToWString(const QString& text) {
  return WString(reinterpret_cast<const char16_t*>(text.utf16()));
}
