// Export and import in the REGEDIT4 text format.
#include "tools/tavorn-reg/regedit4.h"

#include <cstdio>

#include "common/hex.h"
#include "platform/system/text.h"

namespace regtool {
namespace {

// Turns a registry tree into REGEDIT4 text and such text back into changes. Export goes depth
// first: ExportKey writes a key line, a line for each value, then calls itself for the subkeys.
// Import has two stages: ParseRegedit4 joins continued lines and turns them into ImportSteps
// without touching the registry, and ApplyImport then carries the steps out inside one batch. Both
// directions stop at the first failure and describe it in the caller's error string.
constexpr const char* kHeader = "REGEDIT4";
constexpr size_t kHexLineWidth = 76;

// ---- writing ----

bool HasLineBreak(const std::string& text) {
  // The format reads line by line, and its escapes cover only the backslash and the quote, so a
  // line break cannot stand inside quotes.
  return text.find('\n') != std::string::npos || text.find('\r') != std::string::npos;
}

// Works byte by byte on UTF-8, which is sound because the bytes of a multi-byte character are 0x80
// or above and never equal a backslash or quote. ParseQuoted undoes the escapes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// True when REG_SZ bytes are exactly a text and its NUL that a quoted string restores.
bool IsPlainText(const std::vector<uint8_t>& data) {
  // Even an empty text needs the 2 bytes of its NUL.
  if (data.size() < 2 || data.size() % 2 != 0) {
    return false;
  }
  size_t units = data.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    char16_t u = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    bool last = i + 1 == units;
    // A NUL is accepted only as the last unit: 41 00 00 00 passes, while 41 00 00 00 42 00 00 00
    // fails at its second unit, because quotes would keep only the "A".
    if ((u == 0) != last || u == u'\r' || u == u'\n') {
      return false;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      // Half a surrogate pair has no valid UTF-8 form, so such data is left to the hex form, which
      // keeps the units as they are.
      char16_t next = i + 1 < units ? char16_t(data[2 * i + 2] | (data[2 * i + 3] << 8)) : 0;
      if (next < 0xDC00 || next > 0xDFFF) {
        return false;
      }
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::string HexList(const std::string& prefix, const std::vector<uint8_t>& data) {
  std::string out = prefix;
  // The prefix holds the value name and the type, so a long name leaves less room on the first
  // line. Empty data gives the prefix alone, which ParseHexBytes reads back as no bytes.
  size_t column = prefix.size();
  for (size_t i = 0; i < data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    bool more = i + 1 < data.size();
    out += byte;
    column += 2;
    if (more) {
      out.push_back(',');
      ++column;
      // Breaks only after a comma, when the next byte and its comma would pass the limit. A
      // continuation line thus holds two spaces and 24 bytes: that is column 74, and 74 + 3
      // exceeds 76.
      if (column + 3 > kHexLineWidth) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  return out;
}

// Uses the readable forms only where the data fits them. A REG_DWORD that is not 4 bytes long
// falls through to hex(4), and a REG_SZ that fails IsPlainText to hex(1).
std::string ValueLine(const Value& value) {
  std::string line = value.name.empty() ? "@=" : Quoted(value.name) + "=";
  if (value.type == REG_SZ && IsPlainText(value.data)) {
    return line + Quoted(TextOfValue(value.data));
  }
  if (value.type == REG_DWORD && value.data.size() == 4) {
    // Stored low byte first: 0f 00 00 00 is written as dword:0000000f.
    unsigned number = unsigned(value.data[0]) | unsigned(value.data[1]) << 8 |
                      unsigned(value.data[2]) << 16 | unsigned(value.data[3]) << 24;
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return line + text;
  }
  if (value.type == REG_BINARY) {
    return HexList(line + "hex:", value.data);
  }
  char prefix[24];
  // The longest prefix, "hex(ffffffff):", takes 14 characters and a NUL, so 24 is enough.
  std::snprintf(prefix, sizeof prefix, "hex(%x):", unsigned(value.type));
  return HexList(line + prefix, value.data);
}

// Appends to text, and on failure leaves there what was already written, so the text is usable
// only after true. Each level keeps its key open while its subkeys are exported.
bool ExportKey(const KeyPath& key, std::string& text, std::string& error) {
  OpenKey open;
  LONG rc = open.Open(key);
  std::vector<Value> values;
  std::vector<std::string> subkeys;
  if (rc == ERROR_SUCCESS) {
    rc = ListValues(open.get(), values);
  }
  if (rc == ERROR_SUCCESS) {
    rc = ListSubkeys(open.get(), subkeys);
  }
  if (rc != ERROR_SUCCESS) {
    error = KeyPathText(key) + ": " + ErrorText(rc);
    return false;
  }
  // Names have no hex form to fall back on, unlike data, so the export fails here.
  if (HasLineBreak(key.path)) {
    error = KeyPathText(key) + ": a key name with a line break cannot be exported";
    return false;
  }
  text += "[" + KeyPathText(key) + "]\n";
  for (const Value& value : values) {
    if (HasLineBreak(value.name)) {
      error = KeyPathText(key) + ": the value name " + Quoted(value.name) +
              " holds a line break and cannot be exported";
      return false;
    }
    text += ValueLine(value) + "\n";
  }
  text += "\n";
  // Subkeys must come after all values of this key, because a value line belongs to the nearest
  // key line above it.
  for (const std::string& name : subkeys) {
    if (!ExportKey(ChildPath(key, name), text, error)) {
      return false;
    }
  }
  return true;
}

// ---- reading ----

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) {
    return "";
  }
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// Physical lines joined where a hex list continues after a trailing backslash; each with
// the number of its first physical line.
struct Line {
  std::string text;
  int number;
};

std::vector<Line> LogicalLines(const std::string& text) {
  std::vector<Line> lines;
  // Skips a UTF-8 byte order mark, which would otherwise make the first line differ from the
  // header.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  bool continuing = false;
  int number = 0;
  // With <= a text that ends in a line feed yields one last empty line, which the parser skips;
  // the loop then ends at the break below.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string raw =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!raw.empty() && raw.back() == '\r') {
      raw.pop_back();
    }
    ++number;
    std::string trimmed = Trim(raw);
    // A key line is never continued, so one that ends in a backslash instead of ']' does not
    // swallow the line after it.
    bool continues = !trimmed.empty() && trimmed.back() == '\\' && trimmed[0] != '[';
    if (continues) {
      trimmed.pop_back();
    }
    if (continuing) {
      lines.back().text += trimmed;
    } else {
      lines.push_back(Line{trimmed, number});
    }
    continuing = continues;
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return lines;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(const std::string& text, size_t& pos, std::string& out, std::string& error) {
  out.clear();
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      // Only the two escapes that Quoted writes are accepted. The test of pos + 1 comes first so
      // that a backslash at the very end is not read past.
      if (pos + 1 >= text.size() || (text[pos + 1] != '\\' && text[pos + 1] != '"')) {
        error = "a backslash in quotes must be written \\\\ (or \\\" for a quote)";
        return false;
      }
      c = text[++pos];
    }
    out.push_back(c);
  }
  error = "missing closing quote";
  return false;
}

// 1 to maxDigits (at most 8) hexadecimal digits, the whole text.
bool ParseHexNumber(const std::string& text, size_t maxDigits, unsigned long& number) {
  uint32_t value = 0;
  // The length is checked before parsing, so no more than 8 digits, which fit in 32 bits, get to
  // ParseHex.
  if (text.size() > maxDigits || !ParseHex(std::string_view(text), &value)) {
    return false;
  }
  number = value;
  return true;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  std::string list = Trim(text);
  if (list.empty()) {
    return true;
  }
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item =
        Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    unsigned long byte = 0;
    // A comma at the very end is tolerated: "01,02," gives two bytes. An empty item between commas
    // still goes through ParseHexNumber.
    bool trailingComma = item.empty() && comma == std::string::npos;
    if (!trailingComma && !ParseHexNumber(item, 2, byte)) {
      error = "bad byte \"" + item + "\" in a hex list";
      return false;
    }
    if (!trailingComma) {
      bytes.push_back(uint8_t(byte));
    }
    if (comma == std::string::npos) {
      break;
    }
    start = comma + 1;
  }
  return true;
}

// Expects data already trimmed, and matches the prefixes in lower case only. A lone "-" asks for
// deletion and leaves type and bytes unset.
bool ParseData(const std::string& data, ImportStep& step, std::string& error) {
  Value& value = step.value;
  if (data == "-") {
    step.kind = ImportStep::DeleteValue;
    return true;
  }
  step.kind = ImportStep::SetValue;
  if (!data.empty() && data[0] == '"') {
    size_t pos = 0;
    std::string text;
    if (!ParseQuoted(data, pos, text, error)) {
      return false;
    }
    if (pos != data.size()) {
      error = "unexpected text after the closing quote";
      return false;
    }
    value.type = REG_SZ;
    value.data = TextValueBytes(text);
    return true;
  }
  unsigned long number = 0;
  if (data.compare(0, 6, "dword:") == 0) {
    if (!ParseHexNumber(data.substr(6), 8, number)) {
      error = "dword: needs 1 to 8 hexadecimal digits";
      return false;
    }
    value.type = REG_DWORD;
    // The reverse of ValueLine: dword:0000000f becomes 0f 00 00 00.
    value.data = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                  uint8_t(number >> 24)};
    return true;
  }
  if (data.compare(0, 4, "hex:") == 0) {
    value.type = REG_BINARY;
    return ParseHexBytes(data.substr(4), value.data, error);
  }
  size_t close = data.find("):");
  if (data.compare(0, 4, "hex(") == 0 && close != std::string::npos) {
    // The prefix "hex(" holds no ')', so close is at least 4 and the subtraction cannot wrap. In
    // "hex(7):41,00" close is 5, which gives the type "7" and a list that starts at index 7.
    if (!ParseHexNumber(data.substr(4, close - 4), 8, number)) {
      error = "hex(N): needs a hexadecimal type number";
      return false;
    }
    value.type = DWORD(number);
    return ParseHexBytes(data.substr(close + 2), value.data, error);
  }
  error = "unknown data (expected \"text\", dword:, hex:, hex(N): or -)";
  return false;
}

// The caller must pass a line that starts with '"' or '@'. Blanks are allowed on both sides of the
// '='.
bool ParseValueLine(const std::string& line, ImportStep& step, std::string& error) {
  size_t pos = 0;
  if (line[0] == '@') {
    step.value.name.clear();
    pos = 1;
  } else if (!ParseQuoted(line, pos, step.value.name, error)) {
    return false;
  }
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
    ++pos;
  }
  if (pos >= line.size() || line[pos] != '=') {
    error = "expected '=' after the value name";
    return false;
  }
  return ParseData(Trim(line.substr(pos + 1)), step, error);
}

bool ParseKeyLine(const std::string& line, ImportStep& step, std::string& error) {
  if (line.back() != ']') {
    error = "a key line must end with ']'";
    return false;
  }
  bool remove = line.size() > 1 && line[1] == '-';
  // Drops the brackets and the '-': "[-HKLM\A]" has 9 characters, so 6 are taken from index 2,
  // giving HKLM\A. The closing bracket checked above keeps the counts from going below zero, even
  // for "[]" or "[-]".
  std::string name = line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2));
  if (!ParseKeyPath(name, step.key)) {
    error = "unknown root in \"" + name +
            "\" (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT)";
    return false;
  }
  step.kind = remove ? ImportStep::DeleteKey : ImportStep::CreateKey;
  return true;
}

// current points to holder while a key is open for value steps and is null otherwise, so steps
// must come in the order of the text.
bool ApplyStep(const ImportStep& step, OpenKey*& current, OpenKey& holder, std::string& error) {
  LONG rc = ERROR_SUCCESS;
  switch (step.kind) {
    case ImportStep::CreateKey:
      rc = holder.Create(step.key);
      current = rc == ERROR_SUCCESS ? &holder : nullptr;
      break;
    case ImportStep::DeleteKey:
      rc = DeleteKeyTree(step.key);
      // A key that is already gone counts as deleted, so the same import can be run again; missing
      // values are treated alike below.
      rc = rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
      // Values may not be written through holder after a deletion, since its key may be the one
      // removed.
      current = nullptr;
      break;
    case ImportStep::SetValue:
      rc = current != nullptr ? WriteValue(current->get(), step.value) : ERROR_INVALID_HANDLE;
      break;
    case ImportStep::DeleteValue:
      rc = current != nullptr ? DeleteValue(current->get(), step.value.name) : ERROR_INVALID_HANDLE;
      rc = rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
      break;
  }
  if (rc != ERROR_SUCCESS) {
    bool isValue = step.kind == ImportStep::SetValue || step.kind == ImportStep::DeleteValue;
    error = KeyPathText(step.key) + (isValue ? " value \"" + step.value.name + "\"" : "") + ": " +
            ErrorText(rc);
    return false;
  }
  return true;
}

}  // namespace

bool ExportTree(const KeyPath& key, std::string& text, std::string& error) {
  // Replaces what text held; ExportKey only appends.
  text = std::string(kHeader) + "\n\n";
  return ExportKey(key, text, error);
}

bool ParseRegedit4(const std::string& text, std::vector<ImportStep>& steps, std::string& error) {
  steps.clear();
  bool seenHeader = false;
  // Null until a [KEY] line, and again after a "[-KEY]" line, so value lines are refused in both
  // places.
  const KeyPath* currentKey = nullptr;
  KeyPath lastKey;
  for (const Line& line : LogicalLines(text)) {
    std::string message;
    // Lines arrive trimmed, so indented comments count too. Being skipped before the header check,
    // blank lines and comments may stand above REGEDIT4.
    if (line.text.empty() || line.text[0] == ';') {
      continue;
    }
    if (!seenHeader) {
      if (line.text != kHeader) {
        error = "line " + std::to_string(line.number) + ": the file must start with REGEDIT4";
        return false;
      }
      seenHeader = true;
      continue;
    }
    ImportStep step{};
    bool ok = false;
    if (line.text[0] == '[') {
      ok = ParseKeyLine(line.text, step, message);
      // Copied because step ends with this round of the loop, while later value lines still need
      // the key.
      lastKey = step.key;
      currentKey = ok && step.kind == ImportStep::CreateKey ? &lastKey : nullptr;
    } else if (line.text[0] == '"' || line.text[0] == '@') {
      ok = currentKey != nullptr && ParseValueLine(line.text, step, message);
      if (currentKey == nullptr) {
        message = "a value line must follow a [KEY] line";
      } else {
        // Values are written through the open key; this copy lets ApplyStep name the key in its
        // error text.
        step.key = *currentKey;
      }
    } else {
      message = "expected [KEY], \"NAME\"=DATA or @=DATA";
    }
    if (!ok) {
      error = "line " + std::to_string(line.number) + ": " + message;
      return false;
    }
    steps.push_back(step);
  }
  // Reached when the text holds nothing but blank lines and comments, so there is no line number
  // to report.
  if (!seenHeader) {
    error = "the file must start with REGEDIT4";
    return false;
  }
  return true;
}

bool ApplyImport(const std::vector<ImportStep>& steps, std::string& error) {
  // One transaction: killed, or stopped by a full disk, the store keeps all of its old
  // values or takes all of the new ones.
  platform::RegistryBatch batch;
  {
    // The inner block closes the key before Commit. On an early return the batch goes out of scope
    // without a commit.
    OpenKey holder;
    OpenKey* current = nullptr;
    for (const ImportStep& step : steps) {
      if (!ApplyStep(step, current, holder, error)) {
        error += "; nothing was imported";
        return false;
      }
    }
  }
  if (!batch.Commit()) {
    error = "the store could not take the changes (" + platform::RegistryPath() +
            "); nothing was changed";
    return false;
  }
  return true;
}

}  // namespace regtool
