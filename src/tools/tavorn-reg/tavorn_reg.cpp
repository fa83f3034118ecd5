// tavorn-reg: list, read, change, export and import the registry store from the shell.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "tools/tavorn-reg/reg_access.h"
#include "tools/tavorn-reg/regedit4.h"

namespace {

using namespace regtool;

// Runs one shell command against the registry store and turns its outcome into an exit status.
// RunCommand picks the command from the first word. Most commands that take a key go through
// WithKey, which checks the argument count and parses the key before the command opens anything,
// while Set and Import check their own arguments. Results go to standard output and messages to
// standard error, so the output can be piped. The store is closed in main, after the command has
// returned and its OpenKey locals are gone.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // missing key or value, or the store failed
constexpr int kExitUsage = 2;   // bad arguments or a bad file
// No REGEDIT4 file of a registry comes near this; a larger input is refused unread.
constexpr size_t kImportLimit = size_t(64) * 1024 * 1024;

// Used as a printf format by Usage, with one %s for the path of the store. A literal percent sign
// added to this text would have to be written twice.
constexpr const char* kUsage =
    "Usage: tavorn-reg COMMAND [ARGUMENTS]\n"
    "\n"
    "Reads and changes the registry store that Tavorn keeps its settings in\n"
    "(%s).\n"
    "\n"
    "KEY is written ROOT\\path, for example HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN, where ROOT\n"
    "is HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT (or HKLM, HKCU, HKCR).\n"
    "Names compare without regard to case, and '/' may stand for '\\'. Quote KEY in the\n"
    "shell. NAME \"\" is the key's default value.\n"
    "\n"
    "Commands:\n"
    "  list KEY                     the subkeys of KEY (each ending in '\\'), then its values,\n"
    "                               one per line: NAME<TAB>TYPE<TAB>DATA\n"
    "  get KEY NAME                 print the data of a value: numbers in decimal, texts as\n"
    "                               text, other data as hexadecimal bytes\n"
    "  set KEY NAME TEXT            store a text (REG_SZ); missing keys are created\n"
    "  set --dword KEY NAME NUMBER  store a number (REG_DWORD): decimal, 0x... hexadecimal,\n"
    "                               or negative down to -2147483648\n"
    "  set --binary KEY NAME BYTES  store bytes (REG_BINARY) written like 01,02,ff or 0102ff\n"
    "  delete KEY NAME              delete a value\n"
    "  delete-key KEY               delete a key with all its subkeys and values\n"
    "  export KEY FILE              write KEY and everything below it to FILE in the\n"
    "                               REGEDIT4 text format (FILE - is standard output)\n"
    "  import FILE                  apply a REGEDIT4 file of at most 64 MiB (FILE - is\n"
    "                               standard input) as one change: a file with an error,\n"
    "                               or an import that is stopped, changes nothing\n"
    "  help, --help                 show this text\n"
    "  --version                    show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a key or value is missing or the store fails,\n"
    "2 on bad usage or a bad file.\n";

// The stream decides the status: help that was asked for goes to stdout and succeeds, while the
// same text on stderr reports bad usage.
int Usage(FILE* out) {
  std::fprintf(out, kUsage, platform::RegistryPath().c_str());
  return out == stdout ? kExitOk : kExitUsage;
}

int BadUsage(const std::string& message) {
  std::fprintf(stderr, "tavorn-reg: %s\nTry 'tavorn-reg --help'.\n", message.c_str());
  return kExitUsage;
}

// Returns the status it stands for, like BadUsage, so a caller can print and leave in one return
// statement.
int Failed(const std::string& message) {
  std::fprintf(stderr, "tavorn-reg: %s\n", message.c_str());
  return kExitFailed;
}

bool ParseKeyArgument(const std::string& text, KeyPath& key) {
  return ParseKeyPath(text, key);
}

// A type without a name here keeps its number, so 7 prints as REG_TYPE_7 and the value still gets
// its full line in a listing.
std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE:
      return "REG_NONE";
    case REG_SZ:
      return "REG_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    default:
      return "REG_TYPE_" + std::to_string(type);
  }
}

// The comma goes in front of each byte but the first, so the bytes 1, 2 and 255 give "01,02,ff", a
// form that ParseBytes reads back. No data gives an empty text.
std::string HexBytes(const std::vector<uint8_t>& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    // Exactly enough for a comma, two digits and the terminator.
    char byte[4];
    std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x", data[i]);
    out += byte;
  }
  return out;
}

// A REG_DWORD whose data is not four bytes long falls through to the hexadecimal form, so the byte
// indexes below stay in range and odd data is still shown.
std::string DataText(const Value& value) {
  if (value.type == REG_DWORD && value.data.size() == 4) {
    // The lowest byte comes first: 10 27 00 00 is 0x2710, printed as 10000. The number is
    // unsigned, so a value set as -1 prints as 4294967295.
    unsigned number = unsigned(value.data[0]) | unsigned(value.data[1]) << 8 |
                      unsigned(value.data[2]) << 16 | unsigned(value.data[3]) << 24;
    return std::to_string(number);
  }
  if (value.type == REG_SZ) {
    return TextOfValue(value.data);
  }
  return HexBytes(value.data);
}

// Relies on kExitOk being 0: callers test the result as a condition and return it at once when it
// is not zero. The message is printed by then, so they add none.
int OpenOrFail(OpenKey& open, const KeyPath& key) {
  LONG rc = open.Open(key);
  return rc == ERROR_SUCCESS ? kExitOk : Failed(KeyPathText(key) + ": " + ErrorText(rc));
}

// Both lists are collected before the first line is printed, so a failing store leaves an error
// and no half listing. The values are not read once the subkeys have failed, which keeps the first
// error code for the message.
int List(const KeyPath& key) {
  OpenKey open;
  if (int rc = OpenOrFail(open, key)) {
    return rc;
  }
  std::vector<std::string> subkeys;
  std::vector<Value> values;
  LONG rc = ListSubkeys(open.get(), subkeys);
  if (rc == ERROR_SUCCESS) {
    rc = ListValues(open.get(), values);
  }
  if (rc != ERROR_SUCCESS) {
    return Failed(KeyPathText(key) + ": " + ErrorText(rc));
  }
  for (const std::string& name : subkeys) {
    std::printf("%s\\\n", name.c_str());
  }
  for (const Value& value : values) {
    // An empty name is the key's default value; the label keeps the first column from being blank.
    std::printf("%s\t%s\t%s\n", value.name.empty() ? "(default)" : value.name.c_str(),
                TypeName(value.type).c_str(), DataText(value).c_str());
  }
  return kExitOk;
}

int Get(const KeyPath& key, const std::string& name) {
  OpenKey open;
  if (int rc = OpenOrFail(open, key)) {
    return rc;
  }
  Value value;
  LONG rc = ReadValue(open.get(), name, value);
  if (rc != ERROR_SUCCESS) {
    return Failed(KeyPathText(key) + " value \"" + name + "\": " + ErrorText(rc));
  }
  std::printf("%s\n", DataText(value).c_str());
  return kExitOk;
}

// Accepts the signed and the unsigned 32-bit range together, -2147483648 to 4294967295. The output
// is written only on success.
bool ParseNumber(const std::string& text, uint32_t& number) {
  if (text.empty()) {
    return false;
  }
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: 0x10 is read as 16.
  long long parsed = std::strtoll(text.c_str(), &end, 0);
  // A text without digits leaves end at its start and one like "12a" leaves it at the 'a', so the
  // single test of *end refuses both.
  if (errno != 0 || *end != 0 || parsed < -2147483648LL || parsed > 4294967295LL) {
    return false;
  }
  // The conversion wraps modulo 2^32, which gives negative numbers their two's complement bits: -1
  // becomes 0xFFFFFFFF.
  number = uint32_t(parsed);
  return true;
}

// Commas and spaces are dropped before the digits are paired, so "01,02,ff" and "0102ff" give the
// same three bytes. An odd number of digits is refused, and an empty text is accepted as no bytes.
bool ParseBytes(const std::string& text, std::vector<uint8_t>& bytes) {
  std::string digits;
  for (char c : text) {
    if (c != ',' && c != ' ') {
      digits.push_back(c);
    }
  }
  if (digits.size() % 2 != 0) {
    return false;
  }
  bytes.clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    char pair[3] = {digits[i], digits[i + 1], 0};
    char* end = nullptr;
    unsigned long byte = std::strtoul(pair, &end, 16);
    // The end pointer catches a bad second character, as in "1g". The first needs its own test
    // because strtoul skips leading white space and takes a sign, and would read "+1" as 1.
    if (*end != 0 || !std::isxdigit(static_cast<unsigned char>(pair[0]))) {
      return false;
    }
    bytes.push_back(uint8_t(byte));
  }
  return true;
}

// All arguments are parsed before the key is created, so a bad number or byte list leaves the
// store as it was.
int Set(const std::vector<std::string>& args) {
  size_t first = 1;
  DWORD type = REG_SZ;
  if (args.size() > 1 && (args[1] == "--dword" || args[1] == "--binary")) {
    type = args[1] == "--dword" ? REG_DWORD : REG_BINARY;
    first = 2;
  }
  // first is the index of KEY: 1 without an option and 2 with one. KEY, NAME and the value must
  // end the list, which makes four words for a plain text and five after --dword.
  if (args.size() != first + 3) {
    return BadUsage("set needs KEY, NAME and a value");
  }
  KeyPath key;
  if (!ParseKeyArgument(args[first], key)) {
    return BadUsage("unknown root in \"" + args[first] + "\"");
  }
  Value value;
  value.name = args[first + 1];
  value.type = type;
  const std::string& data = args[first + 2];
  uint32_t number = 0;
  if (type == REG_SZ) {
    value.data = TextValueBytes(data);
  } else if (type == REG_DWORD) {
    if (!ParseNumber(data, number)) {
      return BadUsage("\"" + data + "\" is not a 32-bit number");
    }
    // Lowest byte first, the order DataText reads: 258 is stored as 02 01 00 00.
    value.data = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                  uint8_t(number >> 24)};
  } else if (!ParseBytes(data, value.data)) {
    return BadUsage("\"" + data + "\" is not a list of hexadecimal bytes");
  }
  OpenKey open;
  LONG rc = open.Create(key);
  if (rc == ERROR_SUCCESS) {
    rc = WriteValue(open.get(), value);
  }
  return rc == ERROR_SUCCESS ? kExitOk : Failed(KeyPathText(key) + ": " + ErrorText(rc));
}

// A missing key is reported by OpenOrFail with the key alone; a failure at the value itself adds
// the name, as in Get.
int Delete(const KeyPath& key, const std::string& name) {
  OpenKey open;
  if (int rc = OpenOrFail(open, key)) {
    return rc;
  }
  LONG rc = DeleteValue(open.get(), name);
  return rc == ERROR_SUCCESS
             ? kExitOk
             : Failed(KeyPathText(key) + " value \"" + name + "\": " + ErrorText(rc));
}

int DeleteKey(const KeyPath& key) {
  // An empty path means the root itself, which is refused before the store is touched.
  if (key.path.empty()) {
    return BadUsage("a root cannot be deleted");
  }
  LONG rc = DeleteKeyTree(key);
  return rc == ERROR_SUCCESS ? kExitOk : Failed(KeyPathText(key) + ": " + ErrorText(rc));
}

// Also false for a missing file, which is why Export asks FileExists first: without that, a new
// file would be written straight instead of atomically. stat follows links, so a link to a regular
// file counts as one.
bool IsRegularFile(const std::string& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool WriteStraight(const std::string& file, const std::string& text) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose comes first in the condition so that it runs even after a short write. It also flushes
  // the buffer, so a full device may show up only here.
  return std::fclose(out) == 0 && ok;
}

// The whole tree is turned into text first, so a key that cannot be read leaves an existing FILE
// untouched.
int Export(const KeyPath& key, const std::string& file) {
  std::string text;
  std::string error;
  if (!ExportTree(key, text, error)) {
    return Failed(error);
  }
  if (file == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : Failed("cannot write to standard output");
  }
  std::u16string path = platform::Utf8ToUtf16(file.c_str());
  // Regular files are replaced whole; devices and pipes are simply written to.
  bool written = platform::FileExists(path.c_str()) && !IsRegularFile(file)
                     ? WriteStraight(file, text)
                     : platform::WriteFileAtomic(path.c_str(), text.data(), text.size());
  return written ? kExitOk : Failed("cannot write " + file);
}

// Standard input up to the limit.
platform::FileReadResult ReadStandardInput(std::string& text) {
  text.clear();
  char chunk[65536];
  // Going on at exactly the limit lets one more read tell an input of that size, which is
  // accepted, from a longer one. The text exceeds the limit by one chunk at most.
  while (text.size() <= kImportLimit) {
    size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
    text.append(chunk, n);
    // fread returns less than asked for only at the end of the input or on an error; ferror tells
    // the two apart below.
    if (n < sizeof chunk) {
      break;
    }
  }
  return std::ferror(stdin)           ? platform::FileReadResult::kFailed
         : text.size() > kImportLimit ? platform::FileReadResult::kTooLarge
                                      : platform::FileReadResult::kRead;
}

// Input that cannot be read or is too large exits with 1, and a text that does not parse exits
// with 2. The parser fills the complete list of steps before ApplyImport sees the first of them.
int Import(const std::string& file) {
  std::string text;
  if (file == "-") {
    platform::FileReadResult read = ReadStandardInput(text);
    if (read != platform::FileReadResult::kRead) {
      return Failed("cannot import standard input: " +
                    platform::FileReadProblem(read, kImportLimit));
    }
  } else {
    std::vector<uint8_t> bytes;
    std::u16string path = platform::Utf8ToUtf16(file.c_str());
    platform::FileReadResult read = platform::ReadRegularFile(path.c_str(), kImportLimit, bytes);
    if (read != platform::FileReadResult::kRead) {
      return Failed("cannot import " + file + ": " + platform::FileReadProblem(read, kImportLimit));
    }
    text.assign(bytes.begin(), bytes.end());
  }
  std::vector<ImportStep> steps;
  std::string error;
  if (!ParseRegedit4(text, steps, error)) {
    std::fprintf(stderr, "tavorn-reg: %s: %s\n", file.c_str(), error.c_str());
    return kExitUsage;
  }
  return ApplyImport(steps, error) ? kExitOk : Failed(error);
}

// Commands taking KEY and `count - 1` more arguments: the key parsed, or a usage error.
int WithKey(const std::vector<std::string>& args, size_t count, const char* needs,
            int (*run)(const KeyPath&, const std::vector<std::string>&)) {
  // args[0] is the command itself, hence the extra one: get has a count of 2 and three words. This
  // check is what makes a[2] valid in the functions passed as run.
  if (args.size() != count + 1) {
    return BadUsage(args[0] + " needs " + needs);
  }
  KeyPath key;
  if (!ParseKeyArgument(args[1], key)) {
    return BadUsage("unknown root in \"" + args[1] +
                    "\" (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT)");
  }
  return run(key, args);
}

int RunCommand(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    return Usage(stderr);
  }
  const std::string& command = args[0];
  if (command == "help" || command == "--help" || command == "-h") {
    return Usage(stdout);
  }
  if (command == "--version") {
    std::printf("tavorn-reg (Tavorn) %s\n", TAVORN_VERSION_TEXT);
    return kExitOk;
  }
  // An empty command is fine here, since index 0 of an empty string yields the null character; it
  // ends at the unknown command message.
  if (command[0] == '-' && command != "-") {
    std::fprintf(stderr, "tavorn-reg: unknown option \"%s\"\n", command.c_str());
    return Usage(stderr);
  }
  if (command == "list") {
    return WithKey(args, 1, "KEY",
                   [](const KeyPath& key, const std::vector<std::string>&) { return List(key); });
  }
  if (command == "get") {
    return WithKey(
        args, 2, "KEY and NAME",
        [](const KeyPath& key, const std::vector<std::string>& a) { return Get(key, a[2]); });
  }
  if (command == "set") {
    // Set does not go through WithKey because an option may stand before KEY and shift it.
    return Set(args);
  }
  if (command == "delete") {
    return WithKey(
        args, 2, "KEY and NAME",
        [](const KeyPath& key, const std::vector<std::string>& a) { return Delete(key, a[2]); });
  }
  if (command == "delete-key") {
    return WithKey(args, 1, "KEY", [](const KeyPath& key, const std::vector<std::string>&) {
      return DeleteKey(key);
    });
  }
  if (command == "export") {
    return WithKey(
        args, 2, "KEY and NAME",
        [](const KeyPath& key, const std::vector<std::string>& a) { return Export(key, a[2]); });
  }
  if (command == "import") {
    if (args.size() != 2) {
      return BadUsage("import needs FILE");
    }
    return Import(args[1]);
  }
  return BadUsage("unknown command \"" + command + "\"");
}

}  // namespace

// The store is closed before the exit, so the last process to use it folds its log back
// into the file and the next one opens a short log instead of reading the whole of it.
int main(int argc, char** argv) {
  // The commands return their status instead of calling exit, so the close below is reached after
  // failures too.
  int status = RunCommand(argc, argv);
  platform::CloseIdleRegistryStore();
  return status;
}
