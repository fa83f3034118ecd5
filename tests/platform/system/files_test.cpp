// Files and folders: whole reads, atomic replacement, appends, searches and path rules.
#include "platform/system/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/text.h"

namespace {

namespace fs = std::filesystem;
using platform::FolderEntry;

// Runs the platform's file functions against real files in a scratch folder that SetUp empties
// before each fixture test. The helpers prepare and inspect that folder through the standard
// library, so the functions under test are not checked by their own results. Path gives the UTF-16
// form most platform calls take, while Native gives the narrow form for the standard library, the
// system calls and ForEachLine. The Wildcards and PathRules tests work on strings alone and need
// no folder.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Naming the folder after the test keeps tests from seeing each other's files; this suite's
    // AppendWritesTheHeaderOnlyIntoAnEmptyFile works in
    // files.AppendWritesTheHeaderOnlyIntoAnEmptyFile.
    root_ = std::string(TAVORN_BINARY_DIR) + "/test-scratch/files." + info->name();
    // Cleared before the test and not after it: leftovers of an earlier run would upset the exact
    // listings that Names and FindFiles are compared with.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }

  // An empty name gives the scratch folder with a trailing slash, which the PathBelowAnyCase test
  // uses as its base.
  std::u16string Path(const std::string& name) const {
    return platform::Utf8ToUtf16((root_ + "/" + name).c_str());
  }
  std::string Native(const std::string& name) const { return root_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call reads it. An existing file is cut to nothing first.
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }

  // A missing file reads as an empty string, so a comparison with non-empty text also proves that
  // the file is there.
  std::string Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) {
      names.push_back(entry.path().filename().string());
    }
    // The directory iterator promises no order, so the names are sorted to be comparable. Hidden
    // files are listed too, which is how a forgotten temporary file would show up.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root_;
};

TEST_F(FilesTest, ExistenceTellsFilesFromFolders) {
  Write("file", "x");
  fs::create_directory(Native("folder"));
  EXPECT_TRUE(platform::FileExists(Path("file").c_str()));
  EXPECT_FALSE(platform::FileExists(Path("folder").c_str()));
  EXPECT_FALSE(platform::FileExists(Path("missing").c_str()));
  EXPECT_TRUE(platform::FolderExists(Path("folder").c_str()));
  EXPECT_FALSE(platform::FolderExists(Path("file").c_str()));
  EXPECT_FALSE(platform::FileExists(u""));
  EXPECT_FALSE(platform::FileExists(nullptr));
}

TEST_F(FilesTest, ReadWholeFileReadsAllOrAPrefix) {
  std::string bytes(100000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The value wraps at 256, so i = 37 gives 259 and is stored as 3. As 7 shares no factor with
    // 256, each byte value turns up once in every 256 bytes, NUL and line feed included.
    bytes[i] = char(i * 7);
  }
  Write("data", bytes);
  std::vector<uint8_t> data;
  ASSERT_TRUE(platform::ReadWholeFile(Path("data").c_str(), data));
  EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
  // The vector still holds 100000 bytes here; the limited read has to shrink it to the first 1536.
  ASSERT_TRUE(platform::ReadWholeFile(Path("data").c_str(), data, 1536));
  EXPECT_EQ(std::string(data.begin(), data.end()), bytes.substr(0, 1536));
  // An empty file is a success with no bytes, and the 1536 bytes of the read before must be gone
  // from the vector.
  Write("empty", "");
  EXPECT_TRUE(platform::ReadWholeFile(Path("empty").c_str(), data));
  EXPECT_TRUE(data.empty());
  fs::create_directory(Native("folder"));
  // Linux lets a folder be opened for reading, so a successful open alone does not prove there is
  // a file to read.
  EXPECT_FALSE(platform::ReadWholeFile(Path("folder").c_str(), data));
  EXPECT_FALSE(platform::ReadWholeFile(Path("missing").c_str(), data));
}

TEST_F(FilesTest, ForEachLineGivesEveryLineAsTheStreamsWould) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // The expected lines are those std::getline would give: the line feed is dropped, and one at the
  // very end starts no further line, so "\n\nx\n" is three lines and not four. Strings with a NUL
  // inside carry an explicit length, as the constructor would otherwise stop at the NUL.
  const Case cases[] = {
      {"empty", "", {}},
      {"lastLineWithoutLineFeed", "a\nbc", {"a", "bc"}},
      {"emptyLinesKept", "\n\nx\n", {"", "", "x"}},
      {"crAndNulKept", std::string("a\r\nb\0c\n", 7), {"a\r", std::string("b\0c", 3)}},
      {"longLine", std::string(70000, 'z') + "\nend", {std::string(70000, 'z'), "end"}},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    std::vector<std::string> seen;
    // Returning true asks for the next line. The empty file counts as a success too, though the
    // callback never runs for it.
    EXPECT_TRUE(platform::ForEachLine(Native(c.name).c_str(), [&](const std::string& line) {
      seen.push_back(line);
      return true;
    })) << c.name;
    EXPECT_EQ(seen, c.lines) << c.name;
  }

  Write("stops", "1\n2\n3\n");
  std::vector<std::string> seen;
  // Returning false ends the walk after the line just given: "2" is still seen, "3" is not.
  platform::ForEachLine(Native("stops").c_str(), [&](const std::string& line) {
    seen.push_back(line);
    return line != "2";
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(platform::ForEachLine(Native("missing").c_str(), [](const std::string&) {
    ADD_FAILURE() << "a missing file has no lines";
    return true;
  }));
}

TEST_F(FilesTest, AtomicWriteReplacesWithTheSameBytesAndKeepsPermissions) {
  Write("customalt.dat", "old contents");
  // Group read without read for others differs from the 0644 a new file commonly gets, so a
  // replacement that did not carry the old mode over would be noticed.
  chmod(Native("customalt.dat").c_str(), 0640);
  // The length of 10 counts the NUL in the middle and the 0xFF at the end; without it the string
  // would end after "new".
  std::string bytes("new\0bytes\xff", 10);
  ASSERT_TRUE(platform::WriteFileAtomic(Path("customalt.dat").c_str(), bytes.data(), bytes.size()));
  EXPECT_EQ(Read("customalt.dat"), bytes);
  struct stat info {};
  stat(Native("customalt.dat").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"customalt.dat"}) << "no temporary file is left";
  // Through a link, the file it points to is replaced and the link stays.
  fs::create_symlink(Native("customalt.dat"), Native("link"));
  // Renaming a new file over the link's own name would turn the link into a regular file and leave
  // customalt.dat with its old bytes.
  ASSERT_TRUE(platform::WriteFileAtomic(Path("link").c_str(), "L", 1));
  EXPECT_TRUE(fs::is_symlink(Native("link")));
  EXPECT_EQ(Read("customalt.dat"), "L");
}

TEST_F(FilesTest, FailedAtomicWriteLeavesTheOldFileWhole) {
  Write("customtext.txt", "previous text");
  // A full disk: writes beyond 4 KiB fail.
  std::string big(64 * 1024, 'x');
  // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write call fails with an error that the function can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so a process without privileges may
  // raise the soft one again afterwards.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept and checked only after the limit is restored, since the test's own output
  // may be going to a file under the same limit. Of the 65536 bytes the first 4096 still fit, so
  // the failure comes in the middle of the writing.
  bool written = platform::WriteFileAtomic(Path("customtext.txt").c_str(), big.data(), big.size());
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(written);
  EXPECT_EQ(Read("customtext.txt"), "previous text");
  // The half-written temporary file must be removed on failure as well.
  EXPECT_EQ(Names(), std::vector<std::string>{"customtext.txt"});
  // Missing folders and things that are not regular files are left alone.
  EXPECT_FALSE(platform::WriteFileAtomic(Path("no/such/folder/file").c_str(), "x", 1));
  fs::create_directory(Native("folder"));
  // A folder of that name is refused and not replaced.
  EXPECT_FALSE(platform::WriteFileAtomic(Path("folder").c_str(), "x", 1));
  EXPECT_TRUE(fs::is_directory(Native("folder")));
}

TEST_F(FilesTest, AppendWritesTheHeaderOnlyIntoAnEmptyFile) {
  std::u16string log = Path("log");
  // The header goes in with the first append, when the file does not exist yet. The second append
  // finds "Hab" there and adds only its own two bytes.
  ASSERT_TRUE(platform::AppendToFile(log.c_str(), "ab", 2, "H", 1, 0600));
  ASSERT_TRUE(platform::AppendToFile(log.c_str(), "cd", 2, "H", 1, 0600));
  EXPECT_EQ(Read("log"), "Habcd");
  struct stat info {};
  stat(Native("log").c_str(), &info);
  // Mode 0600 gives nothing to group or others, so the usual umask of 022 takes nothing away from
  // it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // What counts is the size and not who created the file: an existing file of zero bytes gets the
  // header too.
  Write("log", "");
  ASSERT_TRUE(platform::AppendToFile(log.c_str(), "e", 1, "H", 1, 0600));
  EXPECT_EQ(Read("log"), "He");
  // Appending creates the file but not the folders above it. A null header of length 0 stands for
  // no header.
  EXPECT_FALSE(platform::AppendToFile(Path("no/folder/log").c_str(), "e", 1, nullptr, 0, 0600));
}

TEST_F(FilesTest, FindFilesMatchesTheLastPartWithoutCase) {
  for (const char* name : {"German.map", "french.MAP", "readme.txt", "noext", ".hidden.map"}) {
    Write(name, "x");
  }
  fs::create_directories(Native("VGA/Standard"));
  fs::create_directory(Native("folder.map"));
  std::vector<FolderEntry> entries;
  // Only the last part of the path is a pattern; what comes before it names the folder to search.
  ASSERT_TRUE(platform::FindFiles(Path("*.map").c_str(), entries));
  std::vector<std::u16string> names;
  for (const FolderEntry& e : entries) {
    names.push_back(e.name + (e.isFolder ? u"/" : u""));
  }
  // The order goes by character value, so the dot comes before capitals and capitals before small
  // letters, with "fo" ahead of "fr". Names keep their spelling on disk, and a folder that matches
  // is listed like a file.
  EXPECT_EQ(names, (std::vector<std::u16string>{u".hidden.map", u"German.map", u"folder.map/",
                                                u"french.MAP"}));
  ASSERT_TRUE(platform::FindFiles(Path("*.*").c_str(), entries));
  // Five files and two folders make seven. The pattern also takes "noext", which has no dot, and
  // the search does not go down into VGA, or Standard would be counted.
  EXPECT_EQ(entries.size(), 7u) << "every entry, no '.' or '..'";
  ASSERT_TRUE(platform::FindFiles(Path("VGA/*.*").c_str(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, u"Standard");
  EXPECT_TRUE(entries[0].isFolder);
  // A failed search must also drop the entry left from the search before.
  EXPECT_FALSE(platform::FindFiles(Path("missing/*.*").c_str(), entries));
  EXPECT_TRUE(entries.empty());
}

// Names resolve as on the handheld, whose file system ignores letter case.
TEST_F(FilesTest, PathBelowAnyCaseFindsTheEntryOfAnyCase) {
  fs::create_directories(Native("LAYOUT/VGA/STANDARD/Default"));
  // The three spellings can only exist side by side where the scratch folder's file system tells
  // letter case apart.
  fs::create_directories(Native("LAYOUT/VGA/Twice"));
  fs::create_directories(Native("LAYOUT/VGA/twice"));
  fs::create_directories(Native("LAYOUT/VGA/TWICE"));
  fs::create_directories(Native("LANGUAGE"));
  Write("LAYOUT/VGA/STANDARD/Default/DEFAULT.Bmp", "x");
  Write("LANGUAGE/German.MAP", "x");
  Write("LANGUAGE/french.map", "x");
  Write("LANGUAGE/FRENCH.map", "x");
  // Each part of the path is resolved by itself: the exact name if present, else the first match
  // in name order, so "tWiCe" becomes "TWICE", as 'W' sorts before 'w'. From the first part that
  // matches nothing, the rest stays as it was given. ".." is passed through and not folded away.
  const struct {
    const char* relative;
    const char* expected;
  } cases[] = {
      {"LANGUAGE/german.map", "LANGUAGE/German.MAP"},
      {"language/GERMAN.map", "LANGUAGE/German.MAP"},
      {"LANGUAGE/french.map", "LANGUAGE/french.map"},  // the exact name wins
      {"LANGUAGE/French.map", "LANGUAGE/FRENCH.map"},  // else the first in name order
      {"LAYOUT/vga/Standard/default/default.bmp", "LAYOUT/VGA/STANDARD/Default/DEFAULT.Bmp"},
      {"LAYOUT/VGA/tWiCe", "LAYOUT/VGA/TWICE"},
      {"LAYOUT/VGA/twice", "LAYOUT/VGA/twice"},
      {"LAYOUT/VGA/missing/default/DEFAULT.bmp", "LAYOUT/VGA/missing/default/DEFAULT.bmp"},
      {"layout/vga//keyboard.def", "LAYOUT/VGA//keyboard.def"},  // an empty name stays empty
      {"layout/../LANGUAGE/german.map", "LAYOUT/../LANGUAGE/German.MAP"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const std::u16string relative = platform::Utf8ToUtf16(c.relative);
    // The base already ends in a slash, and the expected path has just that one, so no second
    // slash may be put between base and name.
    EXPECT_EQ(platform::PathBelowAnyCase(Path("").c_str(), relative.c_str()), Path(c.expected));
  }
  EXPECT_EQ(platform::PathBelowAnyCase(u"", u"LANGUAGE/german.map"), u"");
  EXPECT_TRUE(platform::FileExists(
      platform::PathBelowAnyCase(Path("").c_str(), u"language/german.map").c_str()));
}

TEST(Wildcards, MatchLikeTheFolderSearch) {
  struct Case {
    const char16_t* name;
    const char16_t* pattern;
    bool matches;
  };
  // "?" stands for exactly one character, so "a?c" rejects "ac". "*" may run across dots, which
  // "a.b.c" against "*.c" needs. "*.*" is a special case that also takes names without a dot,
  // while "*.map" still wants its dot. The last row shows that letter case is ignored beyond
  // ASCII.
  const Case cases[] = {
      {u"German.map", u"*.map", true},
      {u"german.MAP", u"*.map", true},
      {u"german.mapx", u"*.map", false},
      {u"map", u"*.map", false},
      {u"anything", u"*.*", true},
      {u"a.b.c", u"*.c", true},
      {u"abc", u"a?c", true},
      {u"ac", u"a?c", false},
      {u"", u"*", true},
      {u"x", u"", false},
      {u"\u00C9T\u00C9.map", u"\u00E9t\u00E9.*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::MatchesWildcard(c.name, c.pattern), c.matches)
        << platform::Utf16ToUtf8(c.name) << " ~ " << platform::Utf16ToUtf8(c.pattern);
  }
}

TEST(PathRules, JoinFolderAndSingleComponent) {
  EXPECT_EQ(platform::PathJoin(u"/opt/tavorn", u"LAYOUT"), u"/opt/tavorn/LAYOUT");
  EXPECT_EQ(platform::PathJoin(u"/opt/tavorn/", u"LAYOUT"), u"/opt/tavorn/LAYOUT");
  // Joining to an empty folder gives a relative name, where PathBelow gives an empty path.
  EXPECT_EQ(platform::PathJoin(u"", u"LAYOUT"), u"LAYOUT");
  EXPECT_EQ(platform::PathBelow(u"/opt/tavorn", u"LAYOUT/VGA"), u"/opt/tavorn/LAYOUT/VGA");
  EXPECT_EQ(platform::PathBelow(u"/", u"customtext.txt"), u"/customtext.txt");
  EXPECT_EQ(platform::PathBelow(u"", u"customtext.txt"), u"") << "an unknown folder names no file";
  EXPECT_EQ(platform::PathBelow(nullptr, u"customtext.txt"), u"");
  EXPECT_EQ(platform::PathFolder(u"/usr/lib/tavorn/libtavorn.so"), u"/usr/lib/tavorn");
  // A file directly below the root has "/" as its folder, which sets it apart from a bare name,
  // whose folder is empty.
  EXPECT_EQ(platform::PathFolder(u"/libtavorn.so"), u"/");
  EXPECT_EQ(platform::PathFolder(u"libtavorn.so"), u"");
  // A backslash is an ordinary character in a Linux file name, and two dots are special only when
  // they are the whole name.
  for (const char16_t* good : {u"Standard", u"German", u"..x", u"a b", u"back\\slash"}) {
    EXPECT_TRUE(platform::IsSinglePathComponent(good)) << platform::Utf16ToUtf8(good);
  }
  // These are empty, name the folder itself or its parent, or contain a slash, so joined to a
  // folder they would not name one entry directly inside it.
  for (const char16_t* bad : {u"", u".", u"..", u"../etc", u"a/b", u"/", u"German/"}) {
    EXPECT_FALSE(platform::IsSinglePathComponent(bad)) << platform::Utf16ToUtf8(bad);
  }
  EXPECT_FALSE(platform::IsSinglePathComponent(nullptr));
}

TEST_F(FilesTest, CreateFoldersMakesTheWholeChainAndDeleteRemovesFiles) {
  EXPECT_TRUE(platform::CreateFolders(Path("a/b/c").c_str(), 0700));
  EXPECT_TRUE(fs::is_directory(Native("a/b/c")));
  EXPECT_TRUE(platform::CreateFolders(Path("a/b/c").c_str(), 0700)) << "existing is fine";
  Write("a/f", "x");
  // The chain runs through "a/f", a regular file, so no folder can be made below it.
  EXPECT_FALSE(platform::CreateFolders(Path("a/f/g").c_str(), 0700));
  EXPECT_TRUE(DeleteFileW(Path("a/f").c_str()));
  // The first call removed the file, so deleting it again reports failure.
  EXPECT_FALSE(DeleteFileW(Path("a/f").c_str()));
  EXPECT_FALSE(DeleteFileW(Path("a").c_str())) << "folders are not files";
}

}  // namespace
