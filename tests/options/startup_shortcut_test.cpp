// The autostart entry that starts the launcher: created, kept and deleted as StartUp says,
// through OK too, and its Exec line running exactly the launcher whatever its path holds.
#include "options/startup_shortcut.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <string>

#include "options/option_controls.h"
#include "options/option_ids.h"
#include "options/options_fixture.h"
#include "settings/globals.h"

namespace {

QString EntryPath() {
  return QString::fromStdU16String(StartupShortcutPath());
}

// A missing entry reads as empty bytes, so a test that expects content fails without a separate
// check for the file.
QByteArray ReadEntry() {
  QFile file(EntryPath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the autostart folder first, since opening a file doesn't create its folders. Earlier
// content is replaced.
void WriteEntry(const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(EntryPath()).path()));
  QFile file(EntryPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Reads an Exec value back as a desktop environment does: the string escapes first, then
// the quoted arguments with their backslash escapes, then "%%" as a literal '%'.
std::vector<std::string> ExecArguments(const std::string& value) {
  // First pass, for the string escapes. A doubled backslash becomes one, so four in the value
  // leave two for the second pass, which turns them into one.
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      unescaped += next == 'n'   ? '\n'
                   : next == 't' ? '\t'
                   : next == 'r' ? '\r'
                   : next == 's' ? ' '
                                 : next;
      // An escape unknown to this pass keeps its backslash, put back in front of the character
      // just added. So \$ stays \$ and is left for the quoting rules below.
      if (next != 'n' && next != 't' && next != 'r' && next != 's' && next != '\\') {
        unescaped.insert(unescaped.size() - 1, 1, '\\');
      }
    } else {
      unescaped += value[i];
    }
  }
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  // Records that a quote was seen, so that "" counts as an empty argument although `current` holds
  // nothing.
  bool any = false;
  for (size_t i = 0; i < unescaped.size(); ++i) {
    const char ch = unescaped[i];
    // Inside quotes a backslash escapes only these four characters; before others, and outside
    // quotes, it is an ordinary character.
    if (quoted && ch == '\\' && i + 1 < unescaped.size() &&
        std::string("\"`$\\").find(unescaped[i + 1]) != std::string::npos) {
      current += unescaped[++i];
    } else if (ch == '"') {
      quoted = !quoted;
      any = true;
    } else if (ch == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      current += '%';
      ++i;
    } else if (ch == '%') {
      // A single '%' starts a field code such as %f, which a desktop would replace or drop, so a
      // '%' from the path must arrive doubled.
      ADD_FAILURE() << "field code left in " << value;
    } else if (ch == ' ' && !quoted) {
      if (any || !current.empty()) {
        arguments.push_back(current);
      }
      current.clear();
      any = false;
    } else {
      current += ch;
    }
  }
  EXPECT_FALSE(quoted) << value;
  // The last argument has no space after it to end it, so it is added here.
  if (any || !current.empty()) {
    arguments.push_back(current);
  }
  return arguments;
}

// Each folder holds characters that one of the layers could take as its own: quotes, backslashes,
// field codes, shell syntax, line breaks. The fourth contains two backslashes followed by an n,
// which must not come back as a line feed.
const char* const kAwkwardFolders[] = {
    "/opt/tavorn",
    "/home/a b/My Apps",
    "/tmp/quote\"d/it's",
    "/tmp/back\\slash\\\\n",
    "/tmp/100%/%f %U %%",
    "/tmp/$HOME/`id`/$(id)",
    "/tmp/semi;colon&amp|pipe",
    "/tmp/line\nbreak\ttab",
    "/tmp/Ünïcödé/键盘",
};

TEST(DesktopEntryExec, QuotedPathReadsBackAsExactlyOneArgument) {
  for (const char* folder : kAwkwardFolders) {
    const std::string program = std::string(folder) + "/sipboot";
    const std::string exec = DesktopEntryExec(program);
    // A raw line feed would end the Exec line early and turn the rest of the path into another
    // line of the entry.
    EXPECT_EQ(exec.find('\n'), std::string::npos) << exec;
    EXPECT_EQ(ExecArguments(exec), std::vector<std::string>{program}) << exec;
  }
}

// What a desktop that hands the line to a shell would run: still the launcher, nothing else.
TEST(DesktopEntryExec, ShellRunsExactlyTheQuotedProgram) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  for (const char* name : {"a b", "q\"uote", "back\\slash", "per%cent", "$HOME`true`", "semi;x"}) {
    const QString folder = root.filePath(QString::fromUtf8(name));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/sipboot";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Prints how many arguments it was given. "ran 0" therefore shows both that this script ran
    // and that no part of its path was split off as an argument.
    script.write("#!/bin/sh\necho \"ran $#\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::string exec = DesktopEntryExec(program.toStdString());
    // The desktop's string unescaping, then its "%%".
    std::string line;
    // Undoes just the doubled backslashes and percent signs, which is enough for the names above.
    // Stepping over the second of a pair keeps it from starting another pair. Other backslashes
    // stay for the shell to interpret.
    for (size_t i = 0; i < exec.size(); ++i) {
      if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') {
        line += '\\';
        ++i;
      } else if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        line += '%';
        ++i;
      } else {
        line += exec[i];
      }
    }
    QProcess shell;
    // The shell does its own expansion on the line, so $HOME and the backticks in a folder name
    // stay literal only if the quoting escaped them.
    shell.start("/bin/sh", {"-c", QString::fromStdString(line)});
    ASSERT_TRUE(shell.waitForFinished(5000));
    EXPECT_EQ(shell.readAllStandardOutput(), QByteArray("ran 0\n")) << line;
    EXPECT_EQ(shell.exitCode(), 0) << line;
  }
}

TEST_F(OptionsTest, EntryIsCreatedOnlyWhenStartUpIsSetAndNoneExists) {
  // No launcher is set up for this folder, so the path expected below is the one beside the
  // module. Its space makes the quotes necessary.
  Globals.InstallDir = u"/opt/my apps/tavorn";
  Globals.StartUp = 1;
  UpdateStartupShortcut();
  const QByteArray created = ReadEntry();
  ASSERT_FALSE(created.isEmpty());
  EXPECT_TRUE(created.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(created.contains("\nType=Application\n"));
  EXPECT_TRUE(created.contains("\nExec=\"/opt/my apps/tavorn/sipboot\"\n"));
  struct stat info;
  ASSERT_EQ(::stat(EntryPath().toUtf8().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(QFileInfo(EntryPath()).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  // An existing entry, even a wrong one, is never rewritten.
  WriteEntry("[Desktop Entry]\nExec=/somewhere/else\n");
  UpdateStartupShortcut();
  EXPECT_EQ(ReadEntry(), QByteArray("[Desktop Entry]\nExec=/somewhere/else\n"));

  Globals.StartUp = 0;
  UpdateStartupShortcut();
  EXPECT_FALSE(QFile::exists(EntryPath()));
  UpdateStartupShortcut();  // nothing to delete: nothing happens
  EXPECT_FALSE(QFile::exists(EntryPath()));
}

TEST_F(OptionsTest, OkDeletesAndRecreatesTheEntryAsStartUpChanges) {
  // Starts from a keyboard that already has autostart on and an entry on disk, so that clearing
  // the box has something to delete.
  StoreNumber(u"StartUp", 1);
  WriteEntry("[Desktop Entry]\nExec=old\n");
  auto dialog = OpenDialog();
  qobject_cast<QCheckBox*>(FindControl(PageOf(*dialog, PAGE_KEYBOARD), IDC_STARTUP))
      ->setChecked(false);
  dialog->Command(IDOK);
  EXPECT_FALSE(QFile::exists(EntryPath()));
  // Neither 0 nor 1, so a value that was never filled in can't pass for a stored one.
  uint32_t stored = 9;
  ASSERT_TRUE(StoredNumber(u"StartUp", &stored));
  EXPECT_EQ(stored, 0u);

  dialog = OpenDialog();
  qobject_cast<QCheckBox*>(FindControl(PageOf(*dialog, PAGE_KEYBOARD), IDC_STARTUP))
      ->setChecked(true);
  dialog->Command(IDOK);
  const QByteArray entry = ReadEntry();
  EXPECT_TRUE(entry.contains(
      ("Exec=" + DesktopEntryExec(QString::fromStdU16String(LauncherPath()).toStdString()) + "\n")
          .c_str()));
}

// QFile::exists follows links and reports a dangling one as absent, so the checks on the entry
// itself use isSymLink.
TEST_F(OptionsTest, AnEntryThatIsALinkCountsAsPresentAndOnlyTheLinkIsDeleted) {
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath("mine.desktop");
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Desktop Entry]\n");
  file.close();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(EntryPath()).path()));
  ASSERT_TRUE(QFile::link(elsewhere.filePath("gone.desktop"), EntryPath()));  // dangling

  Globals.StartUp = 1;
  UpdateStartupShortcut();
  EXPECT_FALSE(QFile::exists(elsewhere.filePath("gone.desktop")));  // nothing written through it
  EXPECT_TRUE(QFileInfo(EntryPath()).isSymLink());

  // QFile::link doesn't replace an existing name, so the dangling link has to go before the new
  // one is made.
  QFile::remove(EntryPath());
  ASSERT_TRUE(QFile::link(target, EntryPath()));
  Globals.StartUp = 0;
  UpdateStartupShortcut();
  EXPECT_FALSE(QFileInfo(EntryPath()).isSymLink());
  // Deleting the entry removes the link and must leave the file it points to.
  EXPECT_TRUE(QFile::exists(target));
}

TEST_F(OptionsTest, AMissingAutostartFolderIsCreated) {
  // Takes away the whole folder and not just the entry, so writing the entry has to make the
  // folder again.
  QDir(QFileInfo(EntryPath()).path()).removeRecursively();
  Globals.StartUp = 1;
  UpdateStartupShortcut();
  EXPECT_TRUE(QFile::exists(EntryPath()));
}

}  // namespace
