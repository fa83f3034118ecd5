#pragma once
// A prepared settings store and install folder (LAYOUT and LANGUAGE trees made per test)
// for opening the options dialog offscreen.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "options/options_window.h"

class QComboBox;

// Every value under the settings key: name -> type and bytes.
using RegistrySnapshot = std::map<std::u16string, std::pair<uint32_t, std::vector<uint8_t>>>;

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Folders and files below the install folder ("LAYOUT/VGA/Standard", "LANGUAGE/x.map").
  void MakeFolder(const QString& path);
  void MakeFile(const QString& path);
  QString InstallPath(const QString& path = QString()) const;

  std::unique_ptr<OptionsDialog> OpenDialog(QSize screen = QSize(480, 640));

  QTemporaryDir install_;
};

// Values under the settings key.
void StoreNumber(const char16_t* name, uint32_t value);
void StoreText(const char16_t* name, const char16_t* text);
bool StoredNumber(const char16_t* name, uint32_t* value);
bool StoredText(const char16_t* name, std::u16string* text);
RegistrySnapshot Snapshot();

// Ends the next modal options dialog with `command` once the event loop runs.
void AnswerDialogWith(int command);

// The entries of a list, in the order it shows them.
std::vector<QString> Entries(const QComboBox* list);
// The page of `dialog` for a tab, failing the test when it is absent.
QWidget* PageOf(const OptionsDialog& dialog, int index);
QComboBox* ListOn(const OptionsDialog& dialog, int page, int id);
