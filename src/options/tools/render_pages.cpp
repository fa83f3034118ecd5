// Renders every page of the options dialog to a PNG file, on the offscreen platform and
// with a registry of its own (the user's settings are never read or touched):
//   tavorn-options-render INSTALL-FOLDER OUTPUT-FOLDER [WIDTHxHEIGHT]
// INSTALL-FOLDER holds the LAYOUT and LANGUAGE trees the lists show (the repository's
// data/ folder); the size is the screen's free area (default 480x640, a handheld's).
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "options/option_ids.h"
#include "options/options_window.h"
#include "settings/globals.h"

namespace {

const char* const kPageFiles[OPTIONS_PAGE_COUNT] = {"keyboard", "fonts", "language", "gestures",
                                                    "format"};

bool ParseSize(const char* text, QSize* size) {
  const QRegularExpression pattern(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$"));
  const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
  if (!match.hasMatch()) {
    return false;
  }
  *size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
  return true;
}

// Settings that show every kind of control at work.
void PrepareSettings(const QString& installFolder) {
  Globals.InstallDir = WString(reinterpret_cast<const char16_t*>(installFolder.utf16()));
  Globals.HiRes = 1;
  Globals.Keyboard = u"Standard";
  Globals.Skin = u"Default";
  Globals.LangPrimary = u"German";
  Globals.LangSecondary = u"French";
  Globals.DateFormat = u"d MMMM yyyy";
  Globals.TimeFormat = u"HH:mm";
  Globals.DateTimeFormat = u"d MMMM yyyy, HH:mm";
  WriteGlobals(0);
}

}  // namespace

int main(int argc, char** argv) {
  QSize screen(480, 640);
  if (argc < 3 || argc > 4 || (argc == 4 && !ParseSize(argv[3], &screen))) {
    std::fprintf(stderr, "usage: tavorn-options-render INSTALL-FOLDER OUTPUT-FOLDER [WxH]\n");
    return 2;
  }
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "tavorn-options-render: no temporary folder\n");
    return 1;
  }
  setenv("XDG_CONFIG_HOME", qPrintable(home.filePath(QStringLiteral("config"))), 1);
  setenv("XDG_STATE_HOME", qPrintable(home.filePath(QStringLiteral("state"))), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  const QDir output(QString::fromLocal8Bit(argv[2]));
  if (!output.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "tavorn-options-render: cannot create %s\n", argv[2]);
    return 1;
  }
  PrepareSettings(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  OptionsDialog dialog(nullptr, screen);
  dialog.show();
  bool ok = true;
  for (int index = 0; index < OPTIONS_PAGE_COUNT; ++index) {
    dialog.TabControl()->setCurrentIndex(index);
    QApplication::processEvents();
    const QString path = output.filePath(QStringLiteral("%1.png").arg(kPageFiles[index]));
    if (!dialog.grab().save(path, "PNG")) {
      std::fprintf(stderr, "tavorn-options-render: cannot write %s\n", qPrintable(path));
      ok = false;
    } else {
      std::printf("%s (%dx%d)\n", qPrintable(path), dialog.width(), dialog.height());
    }
  }
  return ok ? 0 : 1;
}
