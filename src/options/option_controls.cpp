/*
 * Builds the option dialog's widgets from control templates and gives access to them by id.
 * BuildControls creates, tags and places each widget, then widens captions that do not fit;
 * FindControl later finds a widget through the id property set there. The list functions rely on
 * other properties and on the validator attached by LimitTypedText, so that filling a list
 * disturbs neither its selection nor its typed text.
 */
#include "options/option_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QStyle>
#include <QValidator>
#include <algorithm>
#include <vector>

#include "options/option_ids.h"
#include "options/option_pictures.h"

namespace {

// A dropped-down list row and the closed list are about 8 and 13 units high, so the
// template's dropped height tells how many rows the list shows at once.
constexpr int kListRowUnits = 8;
constexpr int kClosedListUnits = 13;
constexpr int kTextGapUnits = 2;
constexpr int kPictureSize = 16;
constexpr int kTrackBarPageStep = 20;

// Lets the program set a text longer than the limit (it stays whole and may be shortened)
// while typing and pasting never make the text longer than allowed: what does not fit is
// cut from the characters just entered, before the cursor.
class TypingLimitValidator : public QValidator {
 public:
  TypingLimitValidator(int limit, QObject* parent)
      : QValidator(parent), limit_(limit), allowance_(limit) {}

  // Const, with a mutable allowance, because validate is const and SetEditText reaches the
  // validator through a const pointer.
  void AllowLength(int length) const { allowance_ = std::max(limit_, length); }

  // With limit 5 and "abcde", pasting "XY" after "ab" gives "abXYcde" with the cursor at 4. The
  // excess is 2, so two characters go from position 2, leaving "abcde" and the cursor at 2.
  State validate(QString& input, int& pos) const override {
    if (input.size() > allowance_) {
      const int excess = static_cast<int>(input.size()) - allowance_;
      const int from = std::max(0, pos - excess);
      input.remove(from, excess);
      pos = from;
    }
    // The allowance follows the text down but not below the limit: with limit 5, a program-set
    // text of 8 cut to 7 can no longer grow back to 8.
    AllowLength(static_cast<int>(input.size()));
    return Acceptable;
  }

 private:
  int limit_;
  mutable int allowance_;
};

bool IsSorted(const QComboBox* list) {
  return list->property(kSortedProperty).toBool();
}

// The sorted flag is only stored here; AddListEntry reads it to choose the insert position. A
// dropped height of 61 units shows (61 - 13) / 8 = 6 rows, and small heights still show one.
QComboBox* MakeList(QWidget* parent, const ControlTemplate& control, bool editable, bool sorted) {
  auto* list = new QComboBox(parent);
  list->setEditable(editable);
  list->setProperty(kSortedProperty, sorted);
  list->setProperty(kDropHeightProperty, control.height);
  list->setMaxVisibleItems(std::max(1, (control.height - kClosedListUnits) / kListRowUnits));
  if (editable) {
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);  // a typed "1" must stay "1", not become "10"
  }
  return list;
}

// A picture that cannot be loaded leaves a label without a pixmap; PlacedRect then gives a Picture
// a size of 1 x 1.
QWidget* MakePicture(QWidget* parent, const ControlTemplate& control, const QRect& frame) {
  auto* label = new QLabel(parent);
  const QImage image = LoadOptionsPicture(control.picture);
  if (!image.isNull()) {
    QPixmap pixmap = QPixmap::fromImage(image);
    if (control.kind == ControlKind::Icon) {
      const int side = std::min(frame.width(), frame.height());
      pixmap = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
      // Stroke pictures are drawn on a 16-pixel grid: whole multiples keep them sharp.
      const int factor = std::max(1, (frame.height() + kPictureSize / 2) / kPictureSize);
      pixmap = pixmap.scaled(image.width() * factor, image.height() * factor, Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    }
    label->setPixmap(pixmap);
  }
  label->setAlignment(control.kind == ControlKind::Icon ? Qt::AlignCenter
                                                        : Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// BuildControls uses the returned widget at once, so a new control kind needs its own case here.
QWidget* MakeControl(QWidget* parent, const ControlTemplate& control, const QRect& rect) {
  const QString caption = QString::fromLatin1(control.caption ? control.caption : "");
  switch (control.kind) {
    case ControlKind::Label:
    case ControlKind::CenteredLabel: {
      auto* label = new QLabel(caption, parent);
      label->setAlignment(control.kind == ControlKind::Label ? Qt::AlignLeft | Qt::AlignTop
                                                             : Qt::AlignHCenter | Qt::AlignTop);
      return label;
    }
    case ControlKind::CheckBox:
      return new QCheckBox(caption, parent);
    case ControlKind::DropList:
      return MakeList(parent, control, false, true);
    case ControlKind::EditList:
      return MakeList(parent, control, true, false);
    case ControlKind::SortedEditList:
      return MakeList(parent, control, true, true);
    case ControlKind::TrackBar: {
      auto* bar = new QSlider(Qt::Horizontal, parent);
      bar->setRange(SENSITIVITY_MIN, SENSITIVITY_MAX);
      bar->setPageStep(kTrackBarPageStep);
      bar->setTickPosition(QSlider::TicksAbove);
      return bar;
    }
    case ControlKind::Picture:
    case ControlKind::Icon:
      return MakePicture(parent, control, rect);
  }
  return nullptr;
}

// Lists keep the closed height the toolkit gives them; the template's height is the
// dropped-down one. Pictures take the size of what they show.
QRect PlacedRect(const QWidget* widget, const ControlTemplate& control, QRect rect) {
  if (qobject_cast<const QComboBox*>(widget) != nullptr) {
    rect.setHeight(widget->sizeHint().height());
  } else if (control.kind == ControlKind::Picture) {
    rect.setSize(static_cast<const QLabel*>(widget)->pixmap().size().expandedTo(QSize(1, 1)));
  }
  return rect;
}

bool GrowsWithCaption(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::CheckBox;
}

// A caption wider than its control takes room up to the next control to its right (or the
// parent's edge), as long as the template leaves it empty.
void GrowToFitCaptions(const QWidget* parent, const std::vector<QWidget*>& widgets,
                       std::span<const ControlTemplate> controls, const DialogUnits& units) {
  for (size_t i = 0; i < widgets.size(); ++i) {
    QWidget* widget = widgets[i];
    if (!GrowsWithCaption(controls[i].kind)) {
      continue;
    }
    const QRect rect = widget->geometry();
    const int wanted = widget->sizeHint().width();
    if (wanted <= rect.width()) {
      continue;
    }
    int right = parent->width();
    for (const QWidget* other : widgets) {
      const QRect r = other->geometry();
      const bool beside =
          r.left() > rect.left() && r.top() < rect.bottom() && r.bottom() > rect.top();
      if (other != widget && beside) {
        right = std::min(right, r.left() - units.X(kTextGapUnits));
      }
    }
    // The width never shrinks and never exceeds what the caption wants. With left 10, width 50, 90
    // wanted and a neighbour's limit at 77, the control becomes 67 wide.
    widget->resize(std::clamp(right - rect.left(), rect.width(), wanted), rect.height());
  }
}

}  // namespace

// The parent owns the widgets, but setStyle does not pass on ownership, so the style must outlive
// them. The parent needs its final width beforehand, as captions may grow up to its edge.
void BuildControls(QWidget* parent, std::span<const ControlTemplate> controls,
                   const DialogUnits& units, QStyle* style, QPoint offset) {
  std::vector<QWidget*> widgets;
  for (const ControlTemplate& control : controls) {
    const QRect rect =
        units.Rect(control.x, control.y, control.width, control.height).translated(offset);
    QWidget* widget = MakeControl(parent, control, rect);
    widget->setProperty(kControlIdProperty, control.id);
    if (control.name != nullptr) {
      widget->setObjectName(QString::fromLatin1(control.name));
    }
    // The style is set before PlacedRect runs, because a list's height comes from its size hint,
    // which depends on the style.
    widget->setStyle(style);
    widget->setGeometry(PlacedRect(widget, control, rect));
    widgets.push_back(widget);
  }
  // Runs after the loop since a caption's room depends on the geometry of controls placed later.
  GrowToFitCaptions(parent, widgets, controls, units);
}

// Searches direct children only and returns the first match.
QWidget* FindControl(const QWidget* parent, int id) {
  if (parent == nullptr) {
    return nullptr;
  }
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // A child without the property converts to 0, so the isValid test keeps it from matching a
    // search for id 0.
    if (widget != nullptr && widget->property(kControlIdProperty).toInt() == id &&
        widget->property(kControlIdProperty).isValid()) {
      return widget;
    }
  }
  return nullptr;
}

QComboBox* FindList(const QWidget* parent, int id) {
  return qobject_cast<QComboBox*>(FindControl(parent, id));
}

void SetCheck(const QWidget* parent, int id, int value) {
  if (auto* box = qobject_cast<QCheckBox*>(FindControl(parent, id))) {
    box->setChecked(value != 0);
  }
}

// A missing control, or one that is not a check box, reads as 0, just as SetCheck ignores it.
int GetCheck(const QWidget* parent, int id) {
  auto* box = qobject_cast<QCheckBox*>(FindControl(parent, id));
  return box != nullptr && box->isChecked() ? 1 : 0;
}

void ResetList(QComboBox* list) {
  list->clear();
  list->setCurrentIndex(-1);
}

// In a sorted list the entry goes before the first one that compares greater, ignoring case:
// "banana" lands at 1 between "apple" and "Cherry", and equal texts keep their order of arrival.
// The returned index may go stale when a later entry is inserted ahead of it.
int AddListEntry(QComboBox* list, const QString& text) {
  int index = list->count();
  if (IsSorted(list)) {
    for (int i = 0; i < list->count(); ++i) {
      if (QString::compare(list->itemText(i), text, Qt::CaseInsensitive) > 0) {
        index = i;
        break;
      }
    }
  }
  // Adding to a list that had nothing selected must not select anything, nor change what
  // an editable list's field shows.
  const bool hadSelection = list->currentIndex() >= 0;
  const QString editText = list->isEditable() ? list->currentText() : QString();
  list->insertItem(index, text);
  // QComboBox selects the first item inserted into an empty list by itself, which is undone here.
  if (!hadSelection) {
    list->setCurrentIndex(-1);
  }
  // Restored through SetEditText so that a text longer than the typing limit comes back whole.
  if (list->isEditable() && list->currentText() != editText) {
    SetEditText(list, editText);
  }
  return index;
}

int FindExact(const QComboBox* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i) {
    if (QString::compare(list->itemText(i), text, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

// Without a match the index is -1, which clears the selection.
void SelectExact(QComboBox* list, const QString& text) {
  list->setCurrentIndex(FindExact(list, text));
}

QString ListText(const QComboBox* list) {
  if (list->isEditable()) {
    return list->currentText();
  }
  return list->currentIndex() >= 0 ? list->itemText(list->currentIndex()) : QString();
}

void SetEditText(QComboBox* list, const QString& text) {
  if (list->lineEdit() == nullptr) {
    return;
  }
  // The allowance is raised before the text is set; otherwise the validator could cut a text
  // longer than the limit.
  if (auto* limit = dynamic_cast<const TypingLimitValidator*>(list->lineEdit()->validator())) {
    limit->AllowLength(static_cast<int>(text.size()));
  }
  list->setEditText(text);
}

void LimitTypedText(QComboBox* list, int limit) {
  if (list->lineEdit() == nullptr) {
    return;
  }
  list->setProperty(kTextLimitProperty, limit);
  auto* validator = new TypingLimitValidator(limit, list);
  // Text already in the field may exceed the limit, so its length is allowed before the validator
  // is attached.
  validator->AllowLength(static_cast<int>(list->currentText().size()));
  list->lineEdit()->setValidator(validator);
}
