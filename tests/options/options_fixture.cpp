/*
 * Gives every options test a known start: an emptied settings key, reset globals and a temporary
 * install folder that Globals.InstallDir points to. A test then makes its folders and stores its
 * values before it opens the dialog, and afterwards reads the results back. Reading goes through
 * Snapshot, which walks the registry key itself, so stored types and bytes can be checked too. A
 * single QApplication, registered before the tests run, serves all of them.
 */
#include "options/options_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "options/option_controls.h"
#include "options/startup_shortcut.h"
#include "platform/registry/registry.h"
#include "settings/globals.h"
#include "settings/reg_key.h"

namespace {

constexpr char16_t kSettingsKey[] = u"\\SOFTWARE\\TAVORN";

// One application for the whole program, on the offscreen platform that ctest selects.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and outlast this call.
    static int argc = 1;
    static char name[] = "options_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Initialising this variable is what registers the environment, before the tests start. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void OptionsTest::SetUp() {
  ASSERT_TRUE(install_.isValid());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
  ResetGlobals();
  Globals.InstallDir = WString(reinterpret_cast<const char16_t*>(install_.path().utf16()));
  Globals.HiResScreen = 1;
  Globals.HiRes = 1;
  // Has to follow the deletion of the key above, or the value would be deleted with it.
  StoreNumber(u"HiRes", 1);
  // An entry left by another test would count as existing, and UpdateStartupShortcut would keep it
  // instead of writing a new one.
  QFile::remove(QString::fromStdU16String(StartupShortcutPath()));
}

void OptionsTest::TearDown() {
  QFile::remove(QString::fromStdU16String(StartupShortcutPath()));
}

void OptionsTest::MakeFolder(const QString& path) {
  ASSERT_TRUE(QDir(install_.path()).mkpath(path));
}

void OptionsTest::MakeFile(const QString& path) {
  const QString full = InstallPath(path);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
  QFile file(full);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

QString OptionsTest::InstallPath(const QString& path) const {
  return path.isEmpty() ? install_.path() : install_.filePath(path);
}

std::unique_ptr<OptionsDialog> OptionsTest::OpenDialog(QSize screen) {
  return std::make_unique<OptionsDialog>(nullptr, screen);
}

void StoreNumber(const char16_t* name, uint32_t value) {
  RegKey key(HKEY_LOCAL_MACHINE, kSettingsKey);
  ASSERT_TRUE(key.WriteDword(name, value));
}

void StoreText(const char16_t* name, const char16_t* text) {
  RegKey key(HKEY_LOCAL_MACHINE, kSettingsKey);
  ASSERT_TRUE(key.WriteString(name, text));
}

// Returns false for a missing value, another type or a size other than four bytes, and then leaves
// *value as it was.
bool StoredNumber(const char16_t* name, uint32_t* value) {
  RegistrySnapshot values = Snapshot();
  auto found = values.find(name);
  if (found == values.end() || found->second.first != REG_DWORD ||
      found->second.second.size() != 4) {
    return false;
  }
  // The bytes are stored lowest first: 2C 01 00 00 gives 0x2C + 0x01 * 256 = 300.
  const std::vector<uint8_t>& bytes = found->second.second;
  *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
  return true;
}

bool StoredText(const char16_t* name, std::u16string* text) {
  RegistrySnapshot values = Snapshot();
  auto found = values.find(name);
  if (found == values.end() || found->second.first != REG_SZ) {
    return false;
  }
  const std::vector<uint8_t>& bytes = found->second.second;
  text->clear();
  // Joins two bytes to a unit, low byte first, and stops at the terminator, so 4D 00 00 00 gives
  // "M". An odd last byte is ignored.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) {
      break;
    }
    text->push_back(unit);
  }
  return true;
}

// A key that can't be opened gives an empty map, the same as a key without values.
RegistrySnapshot Snapshot() {
  RegistrySnapshot values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return values;
  }
  for (DWORD index = 0;; ++index) {
    WCHAR name[REG_MAX_NAME_LENGTH + 1];
    // Set again in every round, because the call replaces the buffer size with the length of the
    // name it found.
    DWORD nameLength = REG_MAX_NAME_LENGTH + 1;
    DWORD type = 0;
    DWORD size = 0;
    // Asks for the name, type and size only; the data is fetched below into a buffer of that size.
    // Any failure, such as running out of values, ends the loop.
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
      break;
    }
    std::vector<uint8_t> data(size);
    RegQueryValueExW(key, name, nullptr, nullptr, data.data(), &size);
    values[std::u16string(name, nameLength)] = {type, data};
  }
  RegCloseKey(key);
  return values;
}

// Call this before opening the dialog: a modal dialog blocks its caller, and the queued timer
// fires inside the dialog's own event loop.
void AnswerDialogWith(int command) {
  QTimer::singleShot(0, [command] {
    auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->Command(command);
  });
}

std::vector<QString> Entries(const QComboBox* list) {
  std::vector<QString> entries;
  for (int i = 0; i < list->count(); ++i) {
    entries.push_back(list->itemText(i));
  }
  return entries;
}

QWidget* PageOf(const OptionsDialog& dialog, int index) {
  QWidget* page = dialog.Page(index);
  // ASSERT_NE can't be used in a function that returns a value, so a missing page is reported and
  // the null pointer still goes to the caller.
  EXPECT_NE(page, nullptr) << "page " << index;
  return page;
}

QComboBox* ListOn(const OptionsDialog& dialog, int page, int id) {
  QComboBox* list = FindList(PageOf(dialog, page), id);
  EXPECT_NE(list, nullptr) << "list " << id;
  return list;
}
