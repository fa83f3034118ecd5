/*
 * Builds a fixed-size dialog around the tabbed pages and moves values between their controls and
 * the global settings record. Construction settles scale, units and style first, then lays out the
 * tab control, whose height shifts what lies below it, and last reads the settings and fills the
 * pages. Button clicks and reject() both go through Command, which chooses between storing and
 * discarding. Pages are held by guarded pointers, so the loops pass over a destroyed one.
 */
#include "options/options_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "options/option_pages.h"
#include "options/startup_shortcut.h"
#include "settings/globals.h"

namespace {

using K = ControlKind;

const ControlTemplate kAboutArea[] = {
    {IDC_STATIC, "IDI_MODULE", K::Icon, nullptr, 70, 118, 20, 20, IDI_MODULE},
    {IDC_ABOUT_LINE1, "IDC_ABOUT_LINE1", K::CenteredLabel, "Tavorn keyboard " TAVORN_VERSION_TEXT,
     0, 140, 161, 8},
    {IDC_ABOUT_LINE2, "IDC_ABOUT_LINE2", K::CenteredLabel, "On-screen keyboard for touch screens",
     0, 150, 161, 8},
};

// The Done button of the title bar on a handheld is a button row here, with a Cancel
// beside it that ends the dialog as command 0 does.
constexpr int kButtonTop = 162;
constexpr int kButtonHeight = 14;
constexpr int kButtonWidth = 40;
constexpr int kButtonGap = 4;
constexpr int kTabWidthUnits = 161;
constexpr int kTabHeightUnits = 112;

// The order must match OptionsPage, because one index picks the definition, the tab and the slot
// in pages_. The index is not checked here; callers loop below OPTIONS_PAGE_COUNT.
const PageDefinition& PageAt(int index) {
  static const PageDefinition* const pages[OPTIONS_PAGE_COUNT] = {
      &KeyboardPage(), &FontsPage(), &LanguagePage(), &GesturesPage(), &FormatPage()};
  return *pages[index];
}

// An empty size falls back to a screen, and 800 x 600 stands in when there is no screen, so that a
// scale can still be worked out.
QSize AvailableArea(const QWidget* parent, QSize available) {
  if (!available.isEmpty()) {
    return available;
  }
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);
}

// Pages take taps on their background themselves: only the dialog's own area counts as
// outside the controls.
class PageWidget : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Accepting the press stops Qt from passing it up to the dialog, whose handler would apply the
  // controls.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

// Members are initialised in the order the class declares them: units_ and style_ are computed
// from scale_, so scale_ must stay declared before both.
OptionsDialog::OptionsDialog(QWidget* parent, QSize available)
    : QDialog(parent),
      scale_(DialogScaleFor(AvailableArea(parent, available))),
      units_(DialogFont(scale_)),
      style_(std::make_unique<OptionsStyle>(scale_)) {
  setObjectName(QStringLiteral("IDD_OPTIONS"));
  setWindowTitle(QStringLiteral("Tavorn options"));
  setFont(DialogFont(scale_));
  setStyle(style_.get());

  BuildTabControl();
  // The pixels by which the tab control outgrew its template height, 0 when it did not. The about
  // area, the buttons and the dialog's bottom edge all move down by this much.
  const int shift = tabs_->height() - units_.Y(kTabHeightUnits);
  BuildAboutArea(shift);
  BuildButtons(shift);
  setFixedSize(units_.X(kDialogWidthUnits), units_.Y(kDialogHeightUnits) + shift);

  tabs_->setCurrentIndex(0);
  // Tab 0 is already current from being added first, so the call above emits no signal and the
  // page has to be shown directly.
  ShowPage(0);
  // The record is read before the pages are filled, since their init steps take the values from
  // it.
  ReadGlobals();
  InitOptionControls();
}

// The controls go before the style they use.
OptionsDialog::~OptionsDialog() {
  // Members are destroyed before the QWidget base deletes its children, so without this the
  // controls would outlive style_.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  // The dialog uses style_ too, and its base destructors still run after that member is gone.
  setStyle(nullptr);
}

// Each tab holds a frame with its page inside, so that a destroyed page leaves its tab.
void OptionsDialog::BuildTabControl() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("IDC_TAB"));
  tabs_->setProperty(kControlIdProperty, IDC_TAB);
  tabs_->setTabPosition(QTabWidget::South);
  tabs_->setDocumentMode(true);
  tabs_->tabBar()->setExpanding(true);
  tabs_->tabBar()->setUsesScrollButtons(false);
  tabs_->tabBar()->setElideMode(Qt::ElideNone);
  tabs_->installEventFilter(this);
  // Qt does not hand a widget's style down to its children, so the tab control and its bar are
  // each given it.
  tabs_->setStyle(style_.get());
  tabs_->tabBar()->setStyle(style_.get());

  const QSize pageSize(units_.X(kPageWidthUnits), units_.Y(kPageHeightUnits));
  for (int index = 0; index < OPTIONS_PAGE_COUNT; ++index) {
    const PageDefinition& definition = PageAt(index);
    auto* frame = new PageWidget;
    auto* page = new PageWidget(frame);
    page->setObjectName(QStringLiteral("IDD_PAGE_%1").arg(definition.templateId));
    page->setProperty(kControlIdProperty, definition.templateId);
    page->setGeometry(QRect(QPoint(0, 0), pageSize));
    // An explicit hide keeps the page hidden when its frame is shown; ShowPage alone reveals it.
    page->hide();
    tabs_->addTab(frame, QString::fromLatin1(definition.caption));
    BuildControls(page, definition.controls, units_, style_.get());
    if (definition.connectCommands != nullptr) {
      definition.connectCommands(page);
    }
    pages_[index] = page;
  }
  // Connected after the loop, so that the change of current tab raised by adding the first one
  // does not reach ShowPage.
  connect(tabs_, &QTabWidget::currentChanged, this, &OptionsDialog::ShowPage);
  FitTabsIntoRow();

  const int frameWidth = tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_);
  // Page, tab row and both frame edges must fit. At 2 pixels a unit, with a 28-pixel row and a
  // 2-pixel frame, 204 + 28 + 4 = 236 wins over the template's 224.
  const int needed = pageSize.height() + tabs_->tabBar()->sizeHint().height() + 2 * frameWidth;
  tabs_->setGeometry(0, 0, units_.X(kTabWidthUnits), std::max(units_.Y(kTabHeightUnits), needed));
}

// The five captions share the row: the room beside each shrinks until they fit.
void OptionsDialog::FitTabsIntoRow() {
  QTabBar* bar = tabs_->tabBar();
  const QFontMetrics metrics(bar->font());
  int captions = 0;
  for (int index = 0; index < bar->count(); ++index) {
    captions += metrics.horizontalAdvance(bar->tabText(index));
  }
  // A row of 322 pixels with 220 of captions leaves 102, so five tabs get 102 / 5 - 2 = 18 each.
  // When the captions alone overfill the row the slack is negative and the floor of 2 applies.
  const int slack = units_.X(kTabWidthUnits) - captions;
  style_->SetTabSpace(std::max(2, slack / std::max(1, bar->count()) - 2));
}

void OptionsDialog::BuildAboutArea(int shift) {
  BuildControls(this, kAboutArea, units_, style_.get(), QPoint(0, shift));
}

void OptionsDialog::BuildButtons(int shift) {
  // The gap is split around the middle: OK starts at middle - 42 and ends at middle - 2, Cancel
  // starts at middle + 2.
  const int middle = kDialogWidthUnits / 2;
  const struct {
    int id;
    const char* name;
    const char* caption;
    int x;
  } buttons[] = {
      {IDOK, "IDOK", "OK", middle - kButtonGap / 2 - kButtonWidth},
      {IDC_CLOSE, "IDC_CLOSE", "Cancel", middle + kButtonGap / 2},
  };
  for (const auto& button : buttons) {
    auto* push = new QPushButton(QString::fromLatin1(button.caption), this);
    push->setObjectName(QString::fromLatin1(button.name));
    push->setProperty(kControlIdProperty, button.id);
    push->setGeometry(
        units_.Rect(button.x, kButtonTop, kButtonWidth, kButtonHeight).translated(0, shift));
    push->setDefault(button.id == IDOK);
    // Otherwise a focused Cancel would become the default button and take Enter from OK.
    push->setAutoDefault(false);
    push->setStyle(style_.get());
    // Copied because the lambda runs long after `buttons` has gone out of scope.
    const int id = button.id;
    connect(push, &QPushButton::clicked, this, [this, id] { Command(id); });
  }
}

QWidget* OptionsDialog::Page(int index) const {
  return index >= 0 && index < OPTIONS_PAGE_COUNT ? pages_[index].data() : nullptr;
}

// Page switch: every page hidden, then the selected one shown (none for another index).
void OptionsDialog::ShowPage(int index) {
  for (const QPointer<QWidget>& page : pages_) {
    if (page != nullptr) {
      page->hide();
    }
  }
  if (QWidget* page = Page(index)) {
    page->show();
  }
}

void OptionsDialog::InitOptionControls() {
  for (int index = 0; index < OPTIONS_PAGE_COUNT; ++index) {
    if (QWidget* page = Page(index)) {
      PageAt(index).init(page);
    }
  }
}

void OptionsDialog::ApplyOptionControls() {
  for (int index = 0; index < OPTIONS_PAGE_COUNT; ++index) {
    if (QWidget* page = Page(index)) {
      PageAt(index).apply(page);
    }
  }
  UpdateStartupShortcut();
}

bool OptionsDialog::Command(int id) {
  switch (id) {
    case IDOK:
      // The controls must reach the record before WriteGlobals stores it.
      ApplyOptionControls();
      WriteGlobals(1);
      done(1);
      return true;
    case IDC_CLOSE:
      done(0);
      return true;
    default:
      return false;
  }
}

bool OptionsDialog::PageCommand(int index, int id) {
  QWidget* page = Page(index);
  if (page == nullptr) {
    return false;
  }
  if (id == IDCANCEL) {
    pages_[index] = nullptr;
    delete page;
    return true;
  }
  return id == IDOK;
}

void OptionsDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // This changes the record in memory only; WriteGlobals runs just for OK.
    ApplyOptionControls();
  }
  QDialog::mousePressEvent(event);
}

// The tab control takes the taps on itself (its frame and the empty part of its tab row).
bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Stopping the press here keeps it from reaching the dialog's mousePressEvent. Presses on a
  // caption go to the tab bar, which has no filter, so switching tabs still works.
  if (watched == tabs_ && event->type() == QEvent::MouseButtonPress) {
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Qt calls this for Escape and for closing the window, so both end as Cancel does.
void OptionsDialog::reject() {
  Command(IDC_CLOSE);
}
