#pragma once
// The options dialog (template 281): a tab control with the five pages, the about area,
// and OK and Cancel buttons. Commands follow the dialog's rules: 1 (OK) applies the
// controls and stores every setting with RefreshFlag 1; 0 (Cancel, Escape, closing the
// window) ends the dialog storing nothing; a tap on the dialog outside its controls applies
// the controls without storing them.
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <array>
#include <memory>

#include "options/dialog_units.h"
#include "options/option_ids.h"
#include "options/options_style.h"

class QTabWidget;

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // Builds the dialog for a screen whose free area is `available` (empty: the screen of
  // `parent`, else the primary screen), then reads the settings into the pages.
  explicit OptionsDialog(QWidget* parent = nullptr, QSize available = QSize());
  ~OptionsDialog() override;

  QTabWidget* TabControl() const { return tabs_; }
  // The page of a tab, or nullptr when the page is gone or the index names no page.
  QWidget* Page(int index) const;
  const DialogUnits& Units() const { return units_; }
  double Scale() const { return scale_; }

  // Sets every page's controls from the settings record.
  void InitOptionControls();
  // Reads every page's controls back into the record and updates the start-up entry.
  void ApplyOptionControls();

  // A command to the dialog: TRUE for the commands it acts on (0 and 1), else FALSE.
  bool Command(int id);
  // A command to a page's own procedure: IDOK does nothing; IDCANCEL destroys the page,
  // which every later step then skips.
  bool PageCommand(int index, int id);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void reject() override;

 private:
  void BuildTabControl();
  void FitTabsIntoRow();
  void BuildAboutArea(int shift);
  void BuildButtons(int shift);
  void ShowPage(int index);

  double scale_;
  DialogUnits units_;
  std::unique_ptr<OptionsStyle> style_;
  QTabWidget* tabs_ = nullptr;
  std::array<QPointer<QWidget>, OPTIONS_PAGE_COUNT> pages_;
};
