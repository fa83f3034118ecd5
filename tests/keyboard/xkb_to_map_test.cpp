// xkb-to-map: file names and display names, a run over a small layout list of our own,
// and the maps it makes from the system's XKB data (reproducible, read by the keyboard).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "keyboard_fixture.h"
#include "map_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(TAVORN_BINARY_DIR) + "/tools/xkb-to-map";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Runs the tool with `args` (and environment assignments first); its exit status, with
// standard error in `err`.
int RunTool(const std::string& args, std::string* err = nullptr, const std::string& env = "") {
  const std::string errFile =
      fs::temp_directory_path() / ("xkb-to-map-" + std::to_string(getpid()));
  const int status =
      std::system((env + " " + kTool + " " + args + " >/dev/null 2>" + errFile).c_str());
  if (err != nullptr)
    *err = ReadFile(errFile);
  fs::remove(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> MapsIn(const fs::path& folder) {
  std::map<std::string, std::string> maps;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    maps[entry.path().filename().string()] = ReadFile(entry.path());
  return maps;
}

bool HasLine(const std::string& text, const std::string& line) {
  return text.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(XkbToMapNames, FileNamesAreOneSafePathComponent) {
  struct Case {
    const char* description;
    size_t limit;
    const char* name;
  };
  const Case cases[] = {
      {"German (no dead keys)", 120, "German (no dead keys)"},
      {"../etc/passwd", 120, "-etc-passwd"},
      {"a/b\\c", 120, "a-b-c"},
      {". .hidden", 120, "hidden"},
      {"...", 120, ""},
      {" \x01x\ty\x7F ", 120, "xy"},
      {"Latvian (ergonomic, \xC5\xAAGJRMV)", 21, "Latvian (ergonomic,"},  // never half a character
      {"Latvian (ergonomic, \xC5\xAAGJRMV)", 22, "Latvian (ergonomic, \xC5\xAA"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SafeFileName(c.description, c.limit), c.name) << c.description;
}

TEST(XkbToMapNames, DisplayNameIsTheShortDescriptionInCapitals) {
  EXPECT_EQ(DisplayName({"de", "", "German", "de"}), "DE");
  EXPECT_EQ(DisplayName({"us", "chr", "Cherokee", "chr"}), "CHR");
  EXPECT_EQ(DisplayName({"ru", "", "Russian", ""}), "RU");  // no short description
  EXPECT_EQ(DisplayName({"x", "", "X",
                         "a b\xC3\xA9"
                         "cdefghijklmnopqrst"}),
            "ABCDEFGHIJKLMNO");
}

// A rules listing of our own: names, collisions, a layout that does not compile, the
// --keep folder and the maps an earlier run left behind.
TEST(XkbToMapRun, WritesOneMapPerLayoutAndVariantOfTheList) {
  const fs::path dir = fs::path(TAVORN_BINARY_DIR) / "test-data" / "xkb-to-map-run";
  fs::remove_all(dir);
  WriteFile(dir / "rules.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<xkbConfigRegistry version="1.1">
  <layoutList>
    <layout>
      <configItem><name>de</name><shortDescription>de</shortDescription>
        <description>German</description></configItem>
      <variantList>
        <variant><configItem><name>nodeadkeys</name>
          <description>German (no dead keys)</description></configItem></variant>
        <variant><configItem><name>deadacute</name>
          <description>  ../german  </description></configItem></variant>
      </variantList>
    </layout>
    <layout>
      <configItem><name>es</name><shortDescription>es</shortDescription>
        <description>Spanish</description></configItem>
    </layout>
    <layout>
      <configItem><name>cz</name><shortDescription>cs</shortDescription>
        <description>Czech</description></configItem>
      <variantList>
        <variant><configItem><name>qwerty</name>
          <description>german</description></configItem></variant>
      </variantList>
    </layout>
    <layout>
      <configItem><name>nosuchlayout</name><description>Nowhere</description></configItem>
    </layout>
  </layoutList>
</xkbConfigRegistry>
)");
  WriteFile(dir / "keep" / "Spanish.map", "DISP MINE\r\n");
  WriteFile(dir / "out" / "Gone.map", std::string(kGeneratedMark) + "\r\nDISP OLD\r\n");
  WriteFile(dir / "out" / "Mine.map", "DISP MINE\r\n");
  std::string err;
  ASSERT_EQ(RunTool("--rules-xml " + (dir / "rules.xml").string() + " --out " +
                        (dir / "out").string() + " --keep " + (dir / "keep").string(),
                    &err),
            0)
      << err;
  EXPECT_NE(err.find("nosuchlayout"), std::string::npos) << err;

  std::set<std::string> names;
  for (const auto& [name, text] : MapsIn(dir / "out"))
    names.insert(name);
  // The variant "german" (of Czech, sorted before German) meets the layout "German" without
  // regard to case and takes its XKB name; the kept Spanish map and the hand-made one stay,
  // the stale generated one is gone.
  EXPECT_EQ(names, (std::set<std::string>{"-german.map", "Czech.map", "German (no dead keys).map",
                                          "German.map", "Mine.map", "german cz(qwerty).map"}));
  const std::string german = ReadFile(dir / "out" / "German.map");
  EXPECT_TRUE(HasLine(german, "DISP DE"));
  EXPECT_TRUE(
      HasLine(german, "0 0x059 0x05A 0x007A 0x005A 0x03 0x2190 0x00A5 0x01"));  // z, sends Z
  EXPECT_TRUE(HasLine(german, "0 0x0C0 0x0C0 0x005E 0x00B0 0x05 0x2032 0x2033 0x01"));  // dead ^
  // The < > of the key left of Z, which the built-in keyboard lacks, on AltGr of the # key.
  EXPECT_TRUE(HasLine(german, "0 0x0DC 0x0DC 0x0023 0x0027 0x01 0x003C 0x003E 0x01"));
  EXPECT_TRUE(HasLine(german, "0 0x0E2 0x0E2 0x003C 0x003E 0x01 0x007C 0x0000 0x01"));
  const std::string nodead = ReadFile(dir / "out" / "German (no dead keys).map");
  EXPECT_TRUE(HasLine(nodead, "0 0x0C0 0x0C0 0x005E 0x00B0 0x01 0x00AC 0x00AC 0x01"));
  EXPECT_TRUE(HasLine(ReadFile(dir / "out" / "german cz(qwerty).map"), "DISP CS"));
  EXPECT_EQ(ReadFile(dir / "out" / "Mine.map"), "DISP MINE\r\n");
}

TEST(XkbToMapRun, BadArgumentsAndAMissingListFail) {
  EXPECT_EQ(RunTool(""), 2);
  EXPECT_EQ(RunTool("--out"), 2);
  EXPECT_EQ(RunTool("--out /tmp/x --bogus 1"), 2);
  std::string err;
  EXPECT_EQ(RunTool("--rules-xml /nonexistent.xml --out /tmp/x", &err), 1);
  EXPECT_NE(err.find("cannot read /nonexistent.xml"), std::string::npos) << err;
  EXPECT_EQ(RunTool("--xkb-root /nonexistent --out /tmp/x", &err), 1);
  EXPECT_NE(err.find("cannot use the XKB data in /nonexistent"), std::string::npos) << err;
}

// The system's XKB data, twice, the second time with an environment that would change a
// keymap compiled with the library's defaults.
TEST(XkbToMapRun, SystemLayoutsGiveTheSameBytesEveryTime) {
  const fs::path dir = fs::path(TAVORN_BINARY_DIR) / "test-data" / "xkb-to-map-twice";
  fs::remove_all(dir);
  ASSERT_EQ(RunTool("--out " + (dir / "a").string() + " --jobs 2"), 0);
  ASSERT_EQ(
      RunTool(
          "--out " + (dir / "b").string() + " --jobs 3", nullptr,
          "XKB_DEFAULT_LAYOUT=ru XKB_DEFAULT_OPTIONS=caps:swapescape XKB_CONFIG_ROOT=/nonexistent"),
      0);
  const auto first = MapsIn(dir / "a");
  EXPECT_GE(first.size(), 150u);
  EXPECT_TRUE(first == MapsIn(dir / "b"));
  fs::remove_all(dir);
}

// Every generated map, read by the keyboard: each entry line lands in layout 0 and at the
// duplicate id, no two keys send the same code, and the language key gets a name.
TEST_F(KeyboardTest, EveryGeneratedMapReadsAsWritten) {
  const fs::path folder = fs::path(TAVORN_BINARY_DIR) / "bin" / "LANGUAGE";
  size_t maps = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
    const std::string text = ReadFile(file.path());
    if (text.rfind(kGeneratedMark, 0) != 0)
      continue;
    ++maps;
    LanguageMap& map = kb->languageMaps[0];
    ASSERT_TRUE(kb->LoadKeyboardMap(Wide(file.path().string()).c_str(), map));
    EXPECT_NE(map.displayName[0], 0) << file.path();
    std::istringstream lines(text);
    std::set<unsigned> codes;
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      unsigned v[9] = {};
      const int count = std::sscanf(line.c_str(), "%x %x %x %x %x %x %x %x %x", &v[0], &v[1], &v[2],
                                    &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
      if (line.empty() || line[0] == '#' || line[0] == 'D')
        continue;
      ASSERT_TRUE(count == 9 || count == 2) << file.path() << ": " << line;
      EXPECT_TRUE(count == 2 || codes.insert(v[2]).second) << file.path() << ": " << line;
      for (unsigned id : {v[1], v[1] + 0x140}) {
        const MapEntry& e = map.entries[0][id];
        EXPECT_EQ((std::vector<unsigned>{e.code, e.normal, e.shifted, e.normalFlags, e.alt,
                                         e.altShifted, e.altFlags}),
                  (std::vector<unsigned>{v[2], v[3], v[4], v[5], v[6], v[7], v[8]}))
            << file.path() << ": " << line;
      }
    }
  }
  EXPECT_GE(maps, 150u);
}

}  // namespace
