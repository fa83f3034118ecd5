// Files that are not what their names promise (devices, pipes, giant or empty files), a
// store that cannot be opened, the debug log at its bound and leftovers of killed saves.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "keyboard/builtin_resources.h"
#include "keyboard/keyboard.h"
#include "platform/system/text.h"
#include "robustness_fixture.h"
#include "settings/debug_log.h"
#include "settings/globals.h"

namespace {

using Clock = std::chrono::steady_clock;

// The address of a static object serves as the handle: it is unique in the process and stays valid
// until exit.
HMODULE TestModule() {
  static const char tag = 0;
  return reinterpret_cast<HMODULE>(const_cast<char*>(&tag));
}

std::u16string Wide(const std::string& text) {
  return platform::Utf8ToUtf16(text.c_str());
}

// A read of /dev/zero never reaches an end, and opening a FIFO for reading normally blocks until a
// writer comes, which is why the tests below put a time limit on each load. The values also index
// the expected messages in the import test, so their order matters.
enum class Hostile { kDevZero, kFifo, kHundredMegabytes };

const char* NameOf(Hostile kind) {
  switch (kind) {
    case Hostile::kDevZero:
      return "/dev/zero";
    case Hostile::kFifo:
      return "a FIFO";
    case Hostile::kHundredMegabytes:
      return "a 100 MB file";
  }
  return "";
}

// Puts the hostile thing at `path`.
void Make(Hostile kind, const std::string& path) {
  // The tests reuse one path for each kind, and symlink and mkfifo fail if the name exists.
  // Removing a symlink deletes the link, not the device behind it.
  std::filesystem::remove(path);
  switch (kind) {
    case Hostile::kDevZero:
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
      break;
    case Hostile::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Hostile::kHundredMegabytes: {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      // Sparse, but every byte of it reads (as zeros).
      ASSERT_EQ(ftruncate(fd, 100LL * 1000 * 1000), 0);
      close(fd);
      break;
    }
  }
}

// The big file comes last on purpose of order: as customalt.dat it loads successfully, so the
// entry that the rounds before it expect to be kept may be replaced.
constexpr Hostile kHostileKinds[] = {Hostile::kDevZero, Hostile::kFifo, Hostile::kHundredMegabytes};

// Gives each test fresh globals, its own data folder and a keyboard that has not been through
// Init, so a test calls just the loader it is about.
class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    RegisterKeyboardResources(TestModule());
    // The install folder doubles as the user's data folder ($XDG_DATA_HOME/tavorn), where
    // the keyboard looks first and writes.
    folder = NewFolder("data/tavorn");
    setenv("XDG_DATA_HOME", (Home() + "/data").c_str(), 1);
    keyboard = std::make_unique<CKeyboard>(TestModule(), nullptr);
    keyboard->installDir = Wide(folder).c_str();
  }

  std::string folder;
  std::unique_ptr<CKeyboard> keyboard;
};

// A null path loads the built-in map, which serves as the reference. For a hostile file the loader
// returns false yet still fills the map, so the result is compared byte for byte with that
// reference.
TEST_F(HostileFiles, MapGivesTheBuiltInMapWithinASecond) {
  auto builtIn = std::make_unique<LanguageMap>();
  keyboard->LoadKeyboardMap(nullptr, *builtIn);
  for (Hostile kind : kHostileKinds) {
    std::string path = folder + "/hostile.map";
    Make(kind, path);
    auto map = std::make_unique<LanguageMap>();
    auto start = Clock::now();
    EXPECT_FALSE(keyboard->LoadKeyboardMap(Wide(path).c_str(), *map)) << NameOf(kind);
    EXPECT_LT(MillisecondsSince(start), 1000) << NameOf(kind);
    EXPECT_EQ(std::memcmp(map.get(), builtIn.get(), sizeof *map), 0) << NameOf(kind);
  }
}

TEST_F(HostileFiles, DefinitionGivesTheBuiltInDefinitionWithinASecond) {
  keyboard->hiRes = 1;
  ASSERT_TRUE(keyboard->LoadKeyboardDef(nullptr));
  const KeyboardDefinition builtIn = keyboard->definition;
  for (Hostile kind : kHostileKinds) {
    std::string path = folder + "/keyboard.def";
    Make(kind, path);
    // Filled with junk first, so that a match proves the whole definition was written again and
    // not left over from the round before.
    std::memset(&keyboard->definition, 0xAB, sizeof keyboard->definition);
    auto start = Clock::now();
    // Unlike the map loader, this one reports success when it falls back to the built-in
    // definition.
    EXPECT_TRUE(keyboard->LoadKeyboardDef(Wide(path).c_str())) << NameOf(kind);
    EXPECT_LT(MillisecondsSince(start), 1000) << NameOf(kind);
    EXPECT_EQ(std::memcmp(&keyboard->definition, &builtIn, sizeof builtIn), 0) << NameOf(kind);
    // Guards against the reference itself being empty, which the comparison above would not
    // notice.
    EXPECT_EQ(keyboard->definition.layoutCount, 4) << NameOf(kind);
  }
}

// Text and entries set in memory must survive a load that fails. The 100 MB customalt.dat is the
// exception: it loads, so the entry is not checked for it.
TEST_F(HostileFiles, CustomFilesCountAsMissingWithinASecond) {
  keyboard->SetCustomText(3, u"kept");
  keyboard->customAlt[0x41] = CustomAltEntry{0x0105, 0x0104, 3};
  for (Hostile kind : kHostileKinds) {
    Make(kind, folder + "/customtext.txt");
    Make(kind, folder + "/customalt.dat");
    auto start = Clock::now();
    EXPECT_FALSE(keyboard->LoadCustomText()) << NameOf(kind);
    // A customalt.dat of any size is legal (its start is used); only a regular one counts.
    EXPECT_EQ(keyboard->LoadCustomAlt(), kind == Hostile::kHundredMegabytes) << NameOf(kind);
    EXPECT_LT(MillisecondsSince(start), 1000) << NameOf(kind);
    EXPECT_EQ(std::u16string(keyboard->GetCustomText(3)), u"kept") << NameOf(kind);
    if (kind != Hostile::kHundredMegabytes) {
      EXPECT_EQ(keyboard->customAlt[0x41].alt, 0x0105) << NameOf(kind);
    }
  }
}

TEST_F(HostileFiles, ImportIsAClearErrorWithinASecond) {
  // Stores a value before the imports; reading it back at the end shows that the failed imports
  // left the store alone.
  ASSERT_EQ(
      RunToEnd({BinaryPath("tavorn-reg"), "set", "HKLM\\SOFTWARE\\TAVORN", "Skin", "mine"}).status,
      0);
  // Indexed by the value of Hostile. The big file has 100,000,000 bytes, above 64 MiB, which is
  // 67,108,864.
  const char* expected[] = {"not a regular file", "not a regular file", "larger than 64 MiB"};
  for (Hostile kind : kHostileKinds) {
    std::string path = folder + "/hostile.reg";
    Make(kind, path);
    RunResult r = RunToEnd({BinaryPath("tavorn-reg"), "import", path}, 10000);
    EXPECT_EQ(r.status, 1) << NameOf(kind);
    EXPECT_NE(r.err.find(expected[int(kind)]), std::string::npos) << NameOf(kind) << ": " << r.err;
    EXPECT_LT(r.seconds, 1.0) << NameOf(kind);
  }
  RunResult skin = RunToEnd({BinaryPath("tavorn-reg"), "get", "HKLM\\SOFTWARE\\TAVORN", "Skin"});
  EXPECT_EQ(skin.out, "mine\n");
}

// An empty file counts as loaded, with no entries in it, so what is in memory stays.
TEST_F(HostileFiles, EmptyCustomAltDatChangesNothing) {
  WriteBytes(folder + "/customalt.dat", "");
  keyboard->customAlt[0x41] = CustomAltEntry{0x0105, 0x0104, 3};
  EXPECT_TRUE(keyboard->LoadCustomAlt());
  EXPECT_EQ(keyboard->customAlt[0x41].alt, 0x0105);
}

// The whole keyboard with its own install folder: a copy of the module, so that its
// customalt.dat is this test's. Built with the sanitizers, a read of an empty file that
// copies from no data ends the host.
TEST_F(HostileFiles, KeyboardStartsWithAnEmptyCustomAltDat) {
  std::string module = folder + "/libtavorn.so";
  std::filesystem::copy_file(BinaryPath("libtavorn.so"), module);
  WriteBytes(folder + "/customalt.dat", "");
  RegisterModule(module);
  std::string script = folder + "/session.txt";
  WriteBytes(script, "key 0x41\npad\n");
  RunResult r = RunToEnd({BinaryPath("siphost"), "--script", script, "--screen", "480x640+26"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("PAD \"a\""), std::string::npos) << r.out;
  // Still empty: the session did not save over the file.
  EXPECT_EQ(std::filesystem::file_size(folder + "/customalt.dat"), 0u);
}

// The order of a directory listing is unspecified, so a caller that compares names has to sort
// them.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.find(".tmp.") != std::string::npos)
      names.push_back(name);
  }
  return names;
}

// Child processes save without pause and are killed at varying moments, to leave real half-done
// saves behind. How many remain depends on timing and may be none, so files with known names are
// added before the final save, which must remove just the stale one of its own file.
TEST_F(HostileFiles, SavesRemoveTemporaryFilesOfKilledSaves) {
  std::mt19937 random(7);
  int leftovers = 0;
  for (int round = 0; round < 20 && leftovers < 3; ++round) {
    pid_t saver = fork();
    if (saver == 0) {
      // The child loops until it is killed and so never returns into the test framework it shares
      // with the parent.
      for (;;)
        keyboard->SaveCustomAlt();
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(100, 5000)(random)));
    kill(saver, SIGKILL);
    // A death by signal is reported as 128 plus its number, here 128 + 9 = 137.
    ASSERT_EQ(Wait(saver, 10000), 128 + SIGKILL);
    // The count of files there now, not a running total, since each new save may clean up after
    // earlier ones.
    leftovers = int(Temporaries(folder).size());
  }
  // One of a writer that is gone for certain, one of a process that runs, one of another
  // file.
  pid_t gone = fork();
  if (gone == 0)
    _exit(0);
  // Waiting for the child also removes its process entry, so its id no longer names a running
  // process.
  Wait(gone, 10000);
  // The names carry the target file, the writer's process id and a number. Process 1 always runs,
  // so its file must stay; the customtext.txt one stays because only customalt.dat is being saved.
  std::string ofGone = ".customalt.dat.tmp." + std::to_string(gone) + ".0";
  std::string ofLiving = ".customalt.dat.tmp.1.0";
  std::string ofOther = ".customtext.txt.tmp." + std::to_string(gone) + ".0";
  for (const std::string& name : {ofGone, ofLiving, ofOther})
    WriteBytes(folder + "/" + name, "half");
  std::printf("killed saves left %d temporary files behind\n", leftovers);
  keyboard->SaveCustomAlt();
  std::vector<std::string> left = Temporaries(folder);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{ofLiving, ofOther}));
  EXPECT_EQ(std::filesystem::file_size(folder + "/customalt.dat"), 1536u);
}

TEST_F(HostileFiles, DebugLogMovesAsideAtFourMebibytes) {
  constexpr size_t kLimit = 4 * 1024 * 1024;
  Globals.Debug = 1;
  // XDG_STATE_HOME has to be set when the test runs, since a std::string cannot be made from null.
  std::string logFolder = std::string(std::getenv("XDG_STATE_HOME")) + "/tavorn";
  std::string log = logFolder + "/tavorn.txt";
  std::string old = log + ".1";
  std::filesystem::create_directories(logFolder);
  WriteBytes(old, "older log");
  // A log 10 bytes short of the bound: the next line does not fit.
  std::string full = "\xFF\xFE" + std::string(kLimit - 12, 'a');
  WriteBytes(log, full);
  DebugPrint(u"CKeyboard::Init - begin");
  // The full log has replaced the older one entirely; only one old log is kept under this name.
  EXPECT_EQ(ReadBytes(old), full);
  const char line[] =
      "C\0K\0e\0y\0b\0o\0a\0r\0d\0:\0:\0I\0n\0i\0t\0 \0-\0 \0b\0e\0g\0i\0n\0\r\0\n\0";
  // The new log begins with its own byte order mark. Subtracting one drops only the terminator the
  // compiler adds, not the zero byte that ends the last unit.
  EXPECT_EQ(ReadBytes(log), "\xFF\xFE" + std::string(line, sizeof line - 1));
  // Long lines until it moves aside once more: neither file ever passes the bound.
  std::u16string message(1023, u'x');
  size_t written = 0;
  while (written < 2 * kLimit) {
    DebugPrint(u"%s", message.c_str());
    // 1023 characters and a line break are 1025 units of two bytes, 2050 bytes a line. Twice the
    // limit in total is sure to force another move.
    written += 2 * 1025;
    ASSERT_LE(std::filesystem::file_size(log), kLimit);
  }
  EXPECT_LE(std::filesystem::file_size(old), kLimit);
  // The log moves only when the next line would not fit, so less than one line of room was left in
  // it.
  EXPECT_GT(std::filesystem::file_size(old), kLimit - 2 * 1025);
  EXPECT_EQ(ReadBytes(old).substr(0, 2), "\xFF\xFE");
  Globals.Debug = 0;
}

TEST(StoreThatCannotBeOpened, SiphostSaysSoWithPathAndReason) {
  std::string store = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tavorn/registry.sqlite3";
  std::filesystem::create_directories(std::filesystem::path(store).parent_path());
  // These bytes carry no SQLite header, so opening the store fails with the library's own message,
  // which the test looks for below.
  WriteBytes(store, std::string(8192, '\x5A'));
  // Side files of an earlier store are removed so that SQLite finds nothing to recover from them.
  std::filesystem::remove(store + "-wal");
  std::filesystem::remove(store + "-shm");
  RunResult r = RunToEnd({BinaryPath("siphost"), "--script", "/dev/null"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("the settings store cannot be opened: " + store + ": file is not a database"),
      std::string::npos)
      << r.err;
  // The failure must be reported as a store problem and not be mistaken for a keyboard that was
  // never registered.
  EXPECT_EQ(r.err.find("not registered"), std::string::npos) << r.err;
}

// A store on a file system mounted read-only, in a mount namespace of the child's own.
TEST(StoreThatCannotBeOpened, ReadOnlyStoreIsNamedAsSuch) {
  std::string config = NewFolder("ro-config");
  std::string errors = Home() + "/ro.err";
  // The child leaves by exit code: 77 if it may not create the mounts, which skips the test, 78 if
  // preparing the store fails, 127 if the program cannot be started. It uses _exit so that the
  // parent's test framework is not shut down a second time.
  pid_t child = fork();
  if (child == 0) {
    std::string folder = config + "/tavorn";
    std::filesystem::create_directories(folder);
    // Making the mounts private keeps the new one from spreading to the rest of the system. The
    // tmpfs covers only the store's folder.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tavorn-ro", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
      _exit(77);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The store must be created while the file system is still writable; only then is it remounted
    // read-only.
    if (RunToEnd({BinaryPath("tavorn-reg"), "set", "HKLM\\SOFTWARE\\TAVORN", "Skin", "x"}).status !=
            0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      _exit(78);
    // The error file lies outside the read-only mount, so it can be written here and read by the
    // parent afterwards.
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    std::string siphost = BinaryPath("siphost");
    // The program replaces the child and keeps its mount namespace, environment and redirected
    // error output.
    execl(siphost.c_str(), siphost.c_str(), "--script", "/dev/null", nullptr);
    _exit(127);
  }
  int status = Wait(child, 20000);
  if (status == 77)
    GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(status, 1);
  std::string err = ReadBytes(errors);
  // Only the text up to the path is fixed; the reason after it is printed below, not compared.
  EXPECT_NE(
      err.find("the settings store cannot be opened: " + config + "/tavorn/registry.sqlite3: "),
      std::string::npos)
      << err;
  EXPECT_EQ(err.find("not registered"), std::string::npos) << err;
  std::printf("%s", err.c_str());
}

}  // namespace
