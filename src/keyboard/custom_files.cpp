// The user's custom Alt characters (customalt.dat) and custom texts (customtext.txt).
#include <cstring>
#include <vector>

#include "keyboard/keyboard.h"
#include "keyboard/text_reader.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "platform/system/text.h"
#include "settings/debug_log.h"

namespace {

constexpr int kRecordBytes = 6;

// The user's own copy when there is one, else the installed file; "" without an install
// folder: such a keyboard has no user files (nothing is read or written).
WString FileToRead(const WString& installDir, const char16_t* name) {
  return WString(platform::FindDataFile(installDir, name).c_str());
}

// What the keyboard writes is the user's: it goes to the user's data folder, never into the
// install folder (which need not be writable, and is shared by every user).
WString FileToWrite(const WString& installDir, const char16_t* name) {
  if (installDir.IsEmpty())
    return WString();
  return WString(platform::UserDataFileForWriting(name).c_str());
}

void PutUnit(std::vector<uint8_t>& bytes, uint16_t unit) {
  bytes.push_back(uint8_t(unit & 0xFF));
  bytes.push_back(uint8_t(unit >> 8));
}

uint16_t GetUnit(const uint8_t* bytes) {
  return uint16_t(bytes[0] | (bytes[1] << 8));
}

// The table as the file stores it: records of three little-endian 16-bit fields.
void EncodeCustomAlt(const CustomAltEntry* table, std::vector<uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(CUSTOM_ALT_FILE_SIZE);
  for (int i = 0; i < CUSTOM_ALT_ENTRIES; ++i) {
    PutUnit(bytes, table[i].alt);
    PutUnit(bytes, table[i].altShifted);
    PutUnit(bytes, table[i].flags);
  }
}

void DecodeCustomAlt(const std::vector<uint8_t>& bytes, CustomAltEntry* table) {
  for (int i = 0; i < CUSTOM_ALT_ENTRIES; ++i) {
    const uint8_t* record = bytes.data() + i * kRecordBytes;
    table[i] = CustomAltEntry{GetUnit(record), GetUnit(record + 2), GetUnit(record + 4)};
  }
}

// A line of an 8-bit file, which only a hand-made file can be: read as Windows-1252.
WString WidenLine(const char* line) {
  WString text;
  int length = int(std::strlen(line));
  if (length == 0)
    return text;
  char16_t* buffer = text.GetBuffer(length);
  int written = MultiByteToWideChar(CP_ACP, 0, line, length, buffer, length);
  text.ReleaseBuffer(written > 0 ? written : 0);
  return text;
}

void StoreText(WString& slot, const char16_t* text) {
  if (text != nullptr && text[0] != 0) {
    slot = text;
  } else {
    slot = WString();
  }
}

}  // namespace

bool CKeyboard::LoadCustomAlt() {
  DebugPrint(u"CKeyboard::LoadCustomAlt - begin");
  WString path = FileToRead(installDir, u"customalt.dat");
  // Only a regular file counts: a device or a pipe under that name is no table.
  bool found = platform::RegularFileExists(path);
  if (found) {
    std::vector<uint8_t> fileBytes;
    // An empty file changes nothing (and has no bytes to copy).
    if (platform::ReadWholeFile(path, fileBytes, CUSTOM_ALT_FILE_SIZE) && !fileBytes.empty()) {
      // The file is laid over the start of the table, byte for byte.
      std::vector<uint8_t> tableBytes;
      EncodeCustomAlt(customAlt, tableBytes);
      std::memcpy(tableBytes.data(), fileBytes.data(), fileBytes.size());
      DecodeCustomAlt(tableBytes, customAlt);
    }
  }
  DebugPrint(u"CKeyboard::LoadCustomAlt - end");
  return found;
}

bool CKeyboard::SaveCustomAlt() {
  DebugPrint(u"CKeyboard::SaveCustomAlt - begin");
  std::vector<uint8_t> bytes;
  EncodeCustomAlt(customAlt, bytes);
  platform::WriteFileAtomic(FileToWrite(installDir, u"customalt.dat"), bytes.data(), bytes.size());
  DebugPrint(u"CKeyboard::SaveCustomAlt - end");
  return true;
}

bool CKeyboard::LoadCustomText() {
  DebugPrint(u"CKeyboard::LoadCustomText - begin");
  WString path = FileToRead(installDir, u"customtext.txt");
  // Only a regular file of a sane size counts; anything else is no file of texts.
  std::vector<uint8_t> bytes;
  platform::FileReadResult read = platform::ReadRegularFile(path, TEXT_FILE_LIMIT, bytes);
  bool found = read == platform::FileReadResult::kRead || read == platform::FileReadResult::kFailed;
  TextReader reader;
  if (found && reader.OpenData(bytes.data(), uint32_t(bytes.size()))) {
    for (int i = 0; i < CUSTOM_TEXTS; ++i) {
      if (reader.IsWide()) {
        const char16_t* line = reader.NextWideLine();
        if (line == nullptr)
          break;
        StoreText(customText[i], line);
      } else {
        const char* line = reader.NextLine();
        if (line == nullptr)
          break;
        StoreText(customText[i], WidenLine(line));
      }
    }
    reader.Close();
  }
  DebugPrint(u"CKeyboard::LoadCustomText - end");
  return found;
}

bool CKeyboard::SaveCustomText() {
  DebugPrint(u"CKeyboard::SaveCustomText - begin");
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  for (const WString& text : customText) {
    for (int i = 0; i < text.Length(); ++i)
      PutUnit(bytes, text.CharAt(i));
    PutUnit(bytes, 0x0D);
    PutUnit(bytes, 0x0A);
  }
  platform::WriteFileAtomic(FileToWrite(installDir, u"customtext.txt"), bytes.data(), bytes.size());
  DebugPrint(u"CKeyboard:SaveCustomText - end");
  return true;
}

const char16_t* CKeyboard::GetCustomText(uint16_t number) const {
  if (number >= CUSTOM_TEXTS)
    return u"";
  return customText[number].Text();
}

void CKeyboard::SetCustomText(uint16_t number, const char16_t* text) {
  if (number >= CUSTOM_TEXTS)
    return;
  StoreText(customText[number], text);
  // A line feed would split the text over two lines of customtext.txt and move every
  // later text up by one on the next load.
  customText[number].Replace(u"\n", u"");
  if (customText[number].Length() == 0)
    customText[number] = WString();
  SaveCustomText();
}
