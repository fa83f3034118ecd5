// Gestures page (template 284): which keys strokes may produce, and their sensitivity.
#include <QSlider>

#include "options/option_ids.h"
#include "options/option_pages.h"

namespace {

using K = ControlKind;

const ControlTemplate kControls[] = {
    {IDC_STATIC, nullptr, K::Label, "Use gestures for following keys", 3, 3, 155, 8},
    {IDC_STATIC, "IDB_STROKE_SHIFT", K::Picture, nullptr, 3, 12, 11, 10, IDB_STROKE_SHIFT},
    {IDC_GEST_SHIFT, "IDC_GEST_SHIFT", K::CheckBox, "Shift", 17, 12, 30, 10},
    {IDC_STATIC, "IDB_STROKE_ALT", K::Picture, nullptr, 3, 24, 11, 10, IDB_STROKE_ALT},
    {IDC_GEST_ALT, "IDC_GEST_ALT", K::CheckBox, "Alt", 17, 24, 24, 10},
    {IDC_STATIC, "IDB_STROKE_CTRL", K::Picture, nullptr, 3, 36, 11, 10, IDB_STROKE_CTRL},
    {IDC_GEST_CTRL, "IDC_GEST_CTRL", K::CheckBox, "Ctrl", 17, 36, 26, 10},
    {IDC_STATIC, "IDB_STROKE_SPACE", K::Picture, nullptr, 54, 12, 11, 10, IDB_STROKE_SPACE},
    {IDC_GEST_SPACE, "IDC_GEST_SPACE", K::CheckBox, "Space", 68, 12, 37, 10},
    {IDC_STATIC, "IDB_STROKE_BACKSPACE", K::Picture, nullptr, 54, 24, 11, 10, IDB_STROKE_BACKSPACE},
    {IDC_GEST_BACK, "IDC_GEST_BACK", K::CheckBox, "Backspace", 68, 24, 52, 10},
    {IDC_STATIC, "IDB_STROKE_ENTER", K::Picture, nullptr, 54, 36, 11, 10, IDB_STROKE_ENTER},
    {IDC_GEST_ENTER, "IDC_GEST_ENTER", K::CheckBox, "Enter", 68, 36, 33, 10},
    {IDC_SENSITIVITY_LABEL, "IDC_SENSITIVITY_LABEL", K::Label, "Gestures sensitivity", 3, 50, 104,
     8},
    {IDC_SENSITIVITY, "IDC_SENSITIVITY", K::TrackBar, nullptr, 3, 62, 152, 20},
};

// Init and Apply are both handed this one table, so each box is loaded from and stored to the same
// field. A check box added to kControls also needs a row here, or its state is neither shown nor
// kept.
const CheckBinding kChecks[] = {
    {IDC_GEST_SHIFT, &GlobalSettings::GestShift}, {IDC_GEST_ALT, &GlobalSettings::GestAlt},
    {IDC_GEST_CTRL, &GlobalSettings::GestCtrl},   {IDC_GEST_SPACE, &GlobalSettings::GestSpace},
    {IDC_GEST_BACK, &GlobalSettings::GestBack},   {IDC_GEST_ENTER, &GlobalSettings::GestEnter},
};

// The cast gives null for a control that is not a QSlider, and both callers use the result without
// a test, so IDC_SENSITIVITY has to stay a TrackBar in kControls.
QSlider* Sensitivity(const QWidget* page) {
  return qobject_cast<QSlider*>(FindControl(page, IDC_SENSITIVITY));
}

// The track bar keeps its range of 0 to 100: a setting beyond it puts the thumb at the end.
void Init(QWidget* page) {
  InitChecks(page, kChecks);
  QSlider* bar = Sensitivity(page);
  bar->setTickInterval(SENSITIVITY_TICK_STEP);
  bar->setValue(Globals.GestSensitivity);
}

void Apply(QWidget* page) {
  ApplyChecks(page, kChecks);
  // Reads the thumb back, not the setting it was loaded from: a stored 150, shown at the end of
  // the bar, becomes 100 once this runs.
  Globals.GestSensitivity = Sensitivity(page)->value();
}

}  // namespace

// The definition is built on the first call and lives until the program ends, so callers may keep
// the reference. The last member is null because no control here acts before Apply.
const PageDefinition& GesturesPage() {
  static const PageDefinition page{IDD_PAGE_GESTURES, "Gestures", kControls, Init, Apply, nullptr};
  return page;
}
