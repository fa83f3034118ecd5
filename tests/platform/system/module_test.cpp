// Module paths through the loader, their seam, and the user's folders.
#include "platform/system/module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/text.h"

namespace {

// Checks how an address inside loaded code becomes a module handle, and the handle a path and a
// folder, then how the user's folders follow from the environment. OwnExecutable asks the kernel
// for the program's path, as a reference that does not come from the code under test. The module
// tests share one process-wide override of the module folder, which the fixture clears after each
// test. The folder tests change environment variables through ScopedEnv, so that each change ends
// with its scope.
std::u16string OwnExecutable() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL, so the returned length is handed on to the conversion.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return platform::Utf8ToUtf16(path, size_t(n));
}

class ModuleTest : public ::testing::Test {
 protected:
  // The override would outlive the test that set it, and later tests would get its folder.
  // Clearing it here also covers a test that an ASSERT ends early.
  void TearDown() override { platform::SetModuleFolderForTest(nullptr); }
};

TEST_F(ModuleTest, ModulesAreFoundFromAddressesInside) {
  HMODULE program = platform::ModuleFromAddress(reinterpret_cast<const void*>(&OwnExecutable));
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(platform::ModuleFilePath(program), OwnExecutable());
  // A null handle stands for the running program, as with GetModuleFileNameW.
  EXPECT_EQ(platform::ModuleFilePath(nullptr), OwnExecutable());
  HMODULE library = platform::ModuleFromAddress(reinterpret_cast<const void*>(&GetModuleFileNameW));
  std::u16string path = platform::ModuleFilePath(library);
  // The folder depends on where the build put the library, so only the file name is fixed. The
  // next check shows that the folder comes without a trailing slash.
  EXPECT_TRUE(path.ends_with(u"/libtavorn-platform.so")) << platform::Utf16ToUtf8(path.c_str());
  EXPECT_EQ(platform::ModuleFolder(library) + u"/libtavorn-platform.so", path);
  EXPECT_EQ(platform::ModuleFromAddress(nullptr), nullptr);
}

// The loader keeps a relative name as it was given; the path must still be absolute (it
// goes into InProcServer32), also once the working folder has changed.
TEST_F(ModuleTest, ALibraryOpenedByARelativeNameHasItsAbsolutePath) {
  const std::filesystem::path folder = TAVORN_PROBE_FOLDER;
  const std::filesystem::path working = std::filesystem::current_path();
  // The relative name resolves only from this folder. The working folder then moves to the root
  // before the path is asked for, so a path worked out from the current folder would wrongly come
  // out as /platform_module_probe.so.
  std::filesystem::current_path(folder);
  void* handle = dlopen("./platform_module_probe.so", RTLD_NOW);
  std::filesystem::current_path("/");
  ASSERT_NE(handle, nullptr) << dlerror();
  HMODULE probe = platform::ModuleFromAddress(dlsym(handle, "TavornModuleProbe"));
  std::u16string path = platform::ModuleFilePath(probe);
  std::u16string probeFolder = platform::ModuleFolder(probe);
  std::filesystem::current_path(working);
  // The expected path is free of symbolic links and dot parts, so the module path must be too,
  // even if the build folder is reached through a link.
  const std::string expected = std::filesystem::canonical(folder / "platform_module_probe.so");
  EXPECT_EQ(path, platform::Utf8ToUtf16(expected.c_str()));
  EXPECT_EQ(probeFolder, platform::Utf8ToUtf16(std::filesystem::canonical(folder).c_str()));
  // The library stays loaded until the path and folder have been read, since the handle stands for
  // a loaded module.
  dlclose(handle);
}

TEST_F(ModuleTest, GetModuleFileNameFillsAndCutsTheBuffer) {
  std::u16string path = OwnExecutable();
  WCHAR buffer[PATH_MAX];
  // The result counts the characters without the terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, PATH_MAX), DWORD(path.size()));
  EXPECT_EQ(std::u16string(buffer), path);
  WCHAR small[5];
  // Five units hold four characters and the terminator. Returning the full buffer size, 5 and not
  // 4, is how the caller learns that the path was cut.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(std::u16string(small), path.substr(0, 4));
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 0), 0u);
}

TEST_F(ModuleTest, SeamMovesEveryModuleIntoOneFolder) {
  // The override replaces only the folder; the module keeps its own file name. Passing null brings
  // the real folder back.
  platform::SetModuleFolderForTest(u"/usr/lib/tavorn");
  HMODULE library = platform::ModuleFromAddress(reinterpret_cast<const void*>(&GetModuleFileNameW));
  EXPECT_EQ(platform::ModuleFolder(library), u"/usr/lib/tavorn");
  EXPECT_EQ(platform::ModuleFilePath(library), u"/usr/lib/tavorn/libtavorn-platform.so");
  platform::SetModuleFolderForTest(nullptr);
  EXPECT_NE(platform::ModuleFolder(library), u"/usr/lib/tavorn");
}

// Sets an environment variable for the scope of one test.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the literals used
  // here do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // An unset variable and one set to an empty string are told apart, so the destructor can bring
    // back either state.
    had_ = old != nullptr;
    // The old value is copied because changing the variable may invalidate the pointer getenv
    // returned.
    old_ = had_ ? old : "";
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  // Objects end in reverse order, so with two of them on one variable the inner one brings back
  // the outer value, and the outer one then the original.
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

TEST(UserFolders, FollowTheXdgRules) {
  std::string home = std::string(TAVORN_BINARY_DIR) + "/test-scratch/xdg-home";
  std::filesystem::create_directories(home + "/.config");
  // The value in the file starts with $HOME, which has to be expanded to the test's home folder.
  std::ofstream(home + "/.config/user-dirs.dirs")
      << "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  ScopedEnv homeVar("HOME", home.c_str());
  // These are unset so that the defaults below the home folder apply, whatever the person running
  // the tests has set.
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv state("XDG_STATE_HOME", nullptr);
  ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
  std::u16string base = platform::Utf8ToUtf16(home.c_str());
  EXPECT_EQ(platform::ConfigFolder(), base + u"/.config/tavorn");
  EXPECT_EQ(platform::StateFolder(), base + u"/.local/state/tavorn");
  EXPECT_EQ(platform::DocumentsFolder(), base + u"/Dokumente");
  {
    // The environment variable wins over the entry in user-dirs.dirs.
    ScopedEnv explicitDocs("XDG_DOCUMENTS_DIR", "/srv/docs");
    // The XDG rules accept absolute paths only, so a relative value counts as unset and the
    // default is used.
    ScopedEnv relativeState("XDG_STATE_HOME", "relative/ignored");
    EXPECT_EQ(platform::DocumentsFolder(), u"/srv/docs");
    EXPECT_EQ(platform::StateFolder(), base + u"/.local/state/tavorn");
  }
  std::filesystem::remove(home + "/.config/user-dirs.dirs");
  // Without the file there is no configured folder left, and the plain default applies.
  EXPECT_EQ(platform::DocumentsFolder(), base + u"/Documents");
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(platform::DocumentsFolder(), u"") << "no folder at the root stands in for ~/Documents";
}

TEST(UserFolders, TheUsersDataFolderAndWhereEachFileIsFound) {
  const std::string home = std::string(TAVORN_BINARY_DIR) + "/test-scratch/xdg-data-home";
  // A .local folder from an earlier run would spoil the later check that looking up creates
  // nothing.
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home + "/install");
  ScopedEnv homeVar("HOME", home.c_str());
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  const std::u16string base = platform::Utf8ToUtf16(home.c_str());
  const std::u16string own = base + u"/.local/share/tavorn";
  const std::u16string install = base + u"/install";
  EXPECT_EQ(platform::UserDataFolder(), own);
  // The user's folder comes first, so a file there hides the installed one of the same name.
  EXPECT_EQ(platform::DataFolders(install.c_str()), (std::vector<std::u16string>{own, install}));
  // With no install folder the list is empty, even though the user's own folder is known.
  EXPECT_TRUE(platform::DataFolders(u"").empty());

  // The file is in neither folder yet; the answer is then the path it would have in the install
  // folder.
  EXPECT_EQ(platform::FindDataFile(install.c_str(), u"LANGUAGE/x.map"),
            install + u"/LANGUAGE/x.map");
  EXPECT_EQ(platform::FindDataFile(u"", u"LANGUAGE/x.map"), u"");
  EXPECT_FALSE(std::filesystem::exists(home + "/.local")) << "looking up creates nothing";
  // Asking for a path to write creates the folders above it. The stream below relies on that, as
  // it makes no folders itself.
  const std::u16string written = platform::UserDataFileForWriting(u"LANGUAGE/x.map");
  EXPECT_EQ(written, own + u"/LANGUAGE/x.map");
  std::ofstream(platform::Utf16ToUtf8(written.c_str())) << "mine";
  EXPECT_EQ(platform::FindDataFile(install.c_str(), u"LANGUAGE/x.map"), own + u"/LANGUAGE/x.map");
  EXPECT_EQ(platform::FindDataFile(install.c_str(), u"language/X.map"), own + u"/LANGUAGE/x.map")
      << "names in any letter case";
  // The new folder is open to its owner alone, mode 0700.
  EXPECT_EQ(std::filesystem::status(home + "/.local/share/tavorn").permissions(),
            std::filesystem::perms::owner_all);
  {
    ScopedEnv explicitData("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(platform::UserDataFolder(), u"/srv/data/tavorn");
    // A relative value leads back to the default below HOME and not to the /srv/data set just
    // before.
    ScopedEnv relativeData("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(platform::UserDataFolder(), own);
  }
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(platform::UserDataFolder(), u"") << "no folder at the root stands in for the user's";
  EXPECT_EQ(platform::UserDataFileForWriting(u"customalt.dat"), u"");
  std::filesystem::remove_all(home);
}

}  // namespace
