// tavorn-reg and its REGEDIT4 reader and writer.
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/registry_fixture.h"
#include "tools/tavorn-reg/reg_access.h"
#include "tools/tavorn-reg/regedit4.h"

namespace {

using regtool::ImportStep;

// Runs tavorn-reg through RunTool and judges it by status, output and the registry left behind.
class RegToolTest : public RegistryFixture {
 protected:
  // Binary mode keeps \r\n as written. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before the tool opens it.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = Scratch() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A file that cannot be opened reads as empty text, so a failed export shows up in the caller's
  // comparison.
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // For commands that must succeed; tests that expect a failure call RunTool themselves to see the
  // status.
  std::string Tool(const std::string& args) {
    std::string out;
    EXPECT_EQ(RunTool(args, &out), 0) << args;
    return out;
  }
};

// The three spellings of the key, with the long root, with HKLM in lower-case path and with
// forward slashes, must all reach the same place.
TEST_F(RegToolTest, SetGetListDelete) {
  Tool("set 'HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN' Keyboard 'My Board'");
  // A negative number is accepted and stored as its 32-bit pattern, so -1 reads back as
  // 4294967295.
  Tool("set --dword 'HKLM\\software\\tavorn' DispFontSize -1");
  Tool("set --dword HKLM/SOFTWARE/TAVORN GestSensitivity 0x1f");
  Tool("set --binary 'HKLM\\SOFTWARE\\TAVORN\\Sub' Raw 01,02,ff");
  EXPECT_EQ(Tool("get 'HKLM\\SOFTWARE\\TAVORN' dispfontsize"), "4294967295\n");
  EXPECT_EQ(Tool("get 'HKLM\\SOFTWARE\\TAVORN' Keyboard"), "My Board\n");
  // Subkeys come first, marked by a trailing backslash, then the values by name: Keyboard was set
  // first but is listed last.
  EXPECT_EQ(Tool("list 'HKLM\\SOFTWARE\\TAVORN'"),
            "Sub\\\n"
            "DispFontSize\tREG_DWORD\t4294967295\n"
            "GestSensitivity\tREG_DWORD\t31\n"
            "Keyboard\tREG_SZ\tMy Board\n");
  EXPECT_EQ(Tool("list 'HKLM\\SOFTWARE\\TAVORN\\Sub'"), "Raw\tREG_BINARY\t01,02,ff\n");
  Tool("delete 'HKLM\\SOFTWARE\\TAVORN' Keyboard");
  EXPECT_EQ(RunTool("get 'HKLM\\SOFTWARE\\TAVORN' Keyboard"), 1);
  // Deleting a key takes its subkeys along but leaves the parent, so SOFTWARE still lists
  // successfully with no output.
  Tool("delete-key 'HKLM\\SOFTWARE\\TAVORN'");
  EXPECT_EQ(RunTool("list 'HKLM\\SOFTWARE\\TAVORN\\Sub'"), 1);
  EXPECT_EQ(Tool("list 'HKLM\\SOFTWARE'"), "");
}

TEST_F(RegToolTest, BadInputGivesAMessageAndNonZeroStatus) {
  // Status 2 means the command itself is wrong, status 1 that it is well formed but its key, value
  // or file is not there. 4294967296 is one more than 32 bits can hold, and deleting a whole root
  // is refused.
  const std::pair<const char*, int> cases[] = {
      {"", 2},
      {"frobnicate", 2},
      {"list", 2},
      {"list HKEY_NOWHERE\\x", 2},
      {"get HKLM", 2},
      {"set --dword HKLM x 12abc", 2},
      {"set --dword HKLM x 4294967296", 2},
      {"set --binary HKLM x 0g", 2},
      {"set --binary HKLM x 123", 2},
      {"delete-key HKLM", 2},
      {"get 'HKLM\\missing' x", 1},
      {"delete HKLM missing", 1},
      {"delete-key 'HKLM\\missing'", 1},
      {"export 'HKLM\\missing' -", 1},
      {"import /nonexistent/file.reg", 1},
  };
  for (const auto& [args, status] : cases) {
    EXPECT_EQ(RunTool(args), status) << args;
  }
  std::string help;
  EXPECT_EQ(RunTool("--help", &help), 0);
  EXPECT_NE(help.find("export KEY FILE"), std::string::npos);
  EXPECT_NE(help.find("import FILE"), std::string::npos);
}

TEST_F(RegToolTest, ExportWritesRegedit4AndImportRestoresEveryByte) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVORN\\Deep", 0, nullptr, 0, 0,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  struct Raw {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Long enough to need continuation lines in the export. Each byte equals its index, so a lost or
  // moved byte is noticed.
  std::vector<BYTE> longBinary(100);
  for (size_t i = 0; i < longBinary.size(); ++i) {
    longBinary[i] = BYTE(i);
  }
  // A value gets the readable text or dword form only if that form can restore its exact bytes.
  // Text without a terminator and a two-byte REG_DWORD are written as hex(type) instead, which
  // keeps both type and size. The empty name is the key's default value, written as @.
  const Raw raws[] = {
      {u"Quote \"and\" \\", REG_SZ, {'C', 0, ':', 0, '\\', 0, '"', 0, 0, 0}},
      {u"", REG_SZ, {'d', 0, 0, 0}},
      {u"Euro", REG_SZ, {0xAC, 0x20, 0, 0}},
      {u"NoNul", REG_SZ, {'A', 0}},
      {u"LineBreak", REG_SZ, {'a', 0, '\n', 0, 'b', 0, 0, 0}},
      {u"Short", REG_DWORD, {1, 2}},
      {u"Long", REG_BINARY, longBinary},
      {u"Empty", REG_BINARY, {}},
      {u"Type7", 7, {'x', 0, 0, 0, 0, 0}},
      {u"Number", REG_DWORD, {0x11, 0, 1, 0}},
  };
  for (const Raw& raw : raws) {
    ASSERT_EQ(RegSetValueExW(key, raw.name, 0, raw.type, raw.data.data(), DWORD(raw.data.size())),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
  std::string file = Scratch() + "/tavorn.reg";
  Tool("export 'HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN' '" + file + "'");
  std::string text = ReadFile(file);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // TAVORN has no values of its own but still gets its section line.
  EXPECT_EQ(text.rfind("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\n\n", 0), 0u) << text;
  // The dword is printed as a number, highest digit first, so the bytes 11 00 01 00 become
  // 00010011. Quotes and backslashes are escaped in names and texts alike, and the euro sign is
  // written as UTF-8.
  for (const char* line :
       {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN\\Deep]\n",
        "\"Quote \\\"and\\\" \\\\\"=\"C:\\\\\\\"\"\n", "@=\"d\"\n", "\"Euro\"=\"\xE2\x82\xAC\"\n",
        "\"NoNul\"=hex(1):41,00\n", "\"Short\"=hex(4):01,02\n", "\"Empty\"=hex:\n",
        "\"Type7\"=hex(7):78,00,00,00,00,00\n", "\"Number\"=dword:00010011\n",
        "\"Long\"=hex:00,01,02,"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_NE(text.find(",\\\n  "), std::string::npos) << "long hex lists continue";

  // Removing the parent as well means the import has to rebuild the whole path, and no old value
  // can hide one it failed to restore.
  Tool("delete-key 'HKLM\\SOFTWARE'");
  Tool("import '" + file + "'");
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVORN\\Deep", 0, 0, &key),
            ERROR_SUCCESS);
  for (const Raw& raw : raws) {
    DWORD type = 0;
    BYTE data[200];
    // Goes in as the buffer's capacity and comes back as the value's size, so it must be set again
    // for each value. The largest value here has 100 bytes.
    DWORD size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, raw.name, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, raw.type);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), raw.data);
  }
  RegCloseKey(key);
  EXPECT_EQ(Tool("export 'HKLM\\SOFTWARE\\TAVORN' -"), text) << "export, import, export is stable";
}

TEST_F(RegToolTest, ImportAppliesDeletionsCommentsAndContinuations) {
  // Skin and Gone exist beforehand so that the two deletions in the file have something to remove.
  Tool("set 'HKLM\\SOFTWARE\\TAVORN' Skin Old");
  Tool("set 'HKLM\\SOFTWARE\\TAVORN\\Gone\\Below' x y");
  // The file begins with a UTF-8 byte order mark and uses \r\n line ends. A minus before the key
  // deletes it with everything below, and a minus as the data deletes one value. Key names match
  // in any case, spaces around the equals sign are allowed, a backslash at the line end continues
  // the hex list, and a dword may have fewer than eight digits.
  std::string file = WriteFile("changes.reg",
                               "\xEF\xBB\xBFREGEDIT4\r\n"
                               "; a comment\r\n"
                               "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN\\Gone]\r\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Tavorn]\r\n"
                               "\"Skin\"=-\r\n"
                               "\"Keyboard\" = \"Standard\"\r\n"
                               "\"Bin\"=hex:01,\\\r\n"
                               "   02\r\n"
                               "\"Flag\"=dword:1\r\n");
  Tool("import '" + file + "'");
  EXPECT_EQ(Tool("list 'HKLM\\SOFTWARE\\TAVORN'"),
            "Bin\tREG_BINARY\t01,02\n"
            "Flag\tREG_DWORD\t1\n"
            "Keyboard\tREG_SZ\tStandard\n");
}

TEST_F(RegToolTest, ABadFileChangesNothing) {
  // Keep shows whether anything was applied. Several of the files set it to 2 in a valid line
  // before the broken one, so an import that wrote while still parsing would be caught.
  Tool("set 'HKLM\\SOFTWARE\\TAVORN' Keep 1");
  const char* bad[] = {
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\n\"Keep\"=\"2\"\n",  // no header
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\n\"Keep\"=\"2\"\n\"x\"=dword:123456789\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\n\"Keep\"=\"2\"\n\"x\"=\"C:\\dir\"\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\n\"Keep\"=\"2\"\n[HKEY_NOWHERE\\x]\n",
      "REGEDIT4\n\"Keep\"=\"2\"\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\n\"Keep\"=\"2\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\n\"Keep\"=hex:1,zz\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TAVORN]\nKeep=1\n",
  };
  for (const char* text : bad) {
    // A malformed file gives status 2, unlike a file that cannot be opened, which gives 1.
    EXPECT_EQ(RunTool("import '" + WriteFile("bad.reg", text) + "'"), 2) << text;
    EXPECT_EQ(Tool("get 'HKLM\\SOFTWARE\\TAVORN' Keep"), "1\n") << text;
  }
  std::vector<ImportStep> steps;
  std::string error;
  EXPECT_FALSE(regtool::ParseRegedit4("REGEDIT4\n[HKLM\\A]\n\"x\"=dword:zz\n", steps, error));
  EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
}

}  // namespace
