/*
 * Watches the key presses of a combo box and moves its selection to the first entry that begins
 * with what was typed. An event filter collects the characters, drops them when the pause between
 * keys grows too long, and searches from the top after each change. Keys it uses go no further;
 * the others reach the list as usual.
 */
#include "options/type_to_find.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QString>

namespace {

// A mark on the list itself, so that a second call does not install a second filter that would
// compete for the same keys.
constexpr char kTypeToFindProperty[] = "typeToFind";

class TypeToFind : public QObject {
 public:
  explicit TypeToFind(QComboBox* list) : QObject(list), list_(list) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != list_ || event->type() != QEvent::KeyPress)
      return false;
    return Handle(*static_cast<QKeyEvent*>(event));
  }

 private:
  bool Handle(const QKeyEvent& key) {
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
      return false;
    // A pause longer than the system's typing interval starts a new search. "ge" typed quickly
    // looks for "ge", but with a long pause between the keys the "e" is searched alone.
    if (!typed_.isEmpty() && (!sinceLastKey_.isValid() ||
                              sinceLastKey_.elapsed() > QApplication::keyboardInputInterval())) {
      typed_.clear();
    }
    if (key.key() == Qt::Key_Backspace && !typed_.isEmpty()) {
      typed_.chop(1);
      return Search();
    }
    const QString text = key.text();
    // Outside a search a blank keeps its usual meaning (it opens the list).
    if (text.isEmpty() || !text.at(0).isPrint() || (typed_.isEmpty() && text.at(0).isSpace()))
      return false;
    typed_ += text;
    return Search();
  }

  bool Search() {
    // Each search restarts the clock, so the limit applies to the gap between keys and not to the
    // whole word.
    sinceLastKey_.start();
    if (typed_.isEmpty())
      return true;
    for (int i = 0; i < list_->count(); ++i) {
      if (list_->itemText(i).startsWith(typed_, Qt::CaseInsensitive)) {
        if (i != list_->currentIndex()) {
          list_->setCurrentIndex(i);
          // setCurrentIndex does not emit activated, so code that waits for a user's choice would
          // miss this one. The index test above avoids reporting an entry that is already
          // selected.
          emit list_->activated(i);  // the user's choice, as a pick with the stylus
        }
        break;
      }
    }
    // The key is used up even without a match; otherwise the combo box would run its own key
    // search on it and move the selection.
    return true;
  }

  QComboBox* list_;
  QString typed_;
  QElapsedTimer sinceLastKey_;
};

}  // namespace

void EnableTypeToFind(QComboBox* list) {
  if (list == nullptr || list->property(kTypeToFindProperty).toBool())
    return;
  list->setProperty(kTypeToFindProperty, true);
  // The list is the filter's parent and deletes it, so the raw pointer back to the list needs no
  // other care.
  list->installEventFilter(new TypeToFind(list));
}
