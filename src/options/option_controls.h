#pragma once
// The controls of the option pages as data, the widgets made from them, and the list
// operations the pages use (sorted adding, exact finding without case, typing limits).
#include <QPoint>
#include <QString>
#include <span>

#include "options/dialog_units.h"

class QComboBox;
class QStyle;
class QWidget;

enum class ControlKind {
  Label,           // static text
  CenteredLabel,   // static text, centred
  CheckBox,        // toggles itself when tapped
  DropList,        // drop-down list the user picks from, entries sorted
  EditList,        // editable drop-down list, entries in the order added
  SortedEditList,  // editable drop-down list, entries sorted
  TrackBar,        // horizontal, ticks above the channel
  Picture,         // a bitmap resource in a frame
  Icon,            // an icon resource
};

// One control of a template: identifier (IDC_STATIC for none), its name in tests, kind,
// caption, rectangle in dialog units (for lists: the height with the list dropped down),
// and the picture resource of Picture and Icon controls.
struct ControlTemplate {
  int id;
  const char* name;
  ControlKind kind;
  const char* caption;
  int x, y, width, height;
  int picture = 0;
};

// Property names every control carries.
inline constexpr char kControlIdProperty[] = "controlId";
inline constexpr char kSortedProperty[] = "sorted";
inline constexpr char kDropHeightProperty[] = "dropHeightUnits";
inline constexpr char kTextLimitProperty[] = "textLimit";

// Makes every control of `controls` inside `parent`, placed in pixels by `units`, then
// lets labels and check boxes grow to show their whole caption where the template leaves
// room to their right.
// Every control gets `style`; `offset` (pixels) moves them all.
void BuildControls(QWidget* parent, std::span<const ControlTemplate> controls,
                   const DialogUnits& units, QStyle* style, QPoint offset = QPoint());

// The control with `id` among the direct children of `parent`, or nullptr.
QWidget* FindControl(const QWidget* parent, int id);
QComboBox* FindList(const QWidget* parent, int id);

// Check boxes: a non-zero setting ticks the box, 0 clears it; read back as 0 or 1.
void SetCheck(const QWidget* parent, int id, int value);
int GetCheck(const QWidget* parent, int id);

// Lists. Adding keeps a sorted list in order (ignoring case, the shorter first on a tie
// of the common part); FindExact ignores case and gives -1 when absent.
void ResetList(QComboBox* list);
int AddListEntry(QComboBox* list, const QString& text);
int FindExact(const QComboBox* list, const QString& text);
// Selects the entry equal to `text` ignoring case; none when there is no such entry.
void SelectExact(QComboBox* list, const QString& text);
// The list's text: the selected entry of a drop-down list ("" when none), the edit text
// of an editable one.
QString ListText(const QComboBox* list);
void SetEditText(QComboBox* list, const QString& text);
// Limits what can be typed to `limit` characters; a longer text set by the program stays
// whole and can be shortened, but not lengthened.
void LimitTypedText(QComboBox* list, int limit);
