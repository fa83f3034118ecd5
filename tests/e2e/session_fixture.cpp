// Running the built programs and reading the registry they share.
#include "session_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/control/sip.h"
#include "platform/registry/registry.h"

namespace {

// Runs the built programs as child processes with their standard streams tied to temporary files,
// and reads or edits the registry from the test process itself. RunScript and the suite's set-up
// both go through RunProgram, which returns the exit status and the two outputs once the child has
// ended. SetUpTestSuite registers the module a single time, while SetUp deletes two setting trees
// before each test, so a test calls SetSetting or SetSettingText after that point.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id keeps test processes running side by side apart, and the counter does so for
// calls within one process: e2e-812-0-in, then e2e-812-1-out.
std::string TempPath(const char* tag) {
  static int counter = 0;
  return std::string(TAVORN_BINARY_DIR) + "/e2e-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + "-" + tag;
}

// Each UTF-16 unit becomes one char, so this suits ASCII text only.
std::string Narrow(const std::u16string& s) {
  return std::string(s.begin(), s.end());
}

// Writes the key's own line before its subkeys, each level two spaces deeper; a key that cannot be
// opened adds nothing.
void DumpKey(HKEY parent, const std::u16string& name, const std::string& prefix, std::string* out) {
  HKEY key;
  if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  WCHAR value[1024] = {};
  // Holding back two bytes leaves the last zeroed WCHAR untouched, so the text ends even if the
  // stored value has no terminator.
  DWORD size = sizeof value - 2;
  DWORD type = 0;
  std::string line = prefix + Narrow(name) + " = ";
  if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
      ERROR_SUCCESS) {
    line += "type " + std::to_string(type) + " size " + std::to_string(size) + " \"" +
            Narrow(std::u16string(value)) + "\"";
  }
  *out += line + "\n";
  for (DWORD i = 0;; ++i) {
    WCHAR sub[256];
    // The call overwrites this with the name's length, so it must be set to the full capacity
    // again on each pass.
    DWORD length = 256;
    if (RegEnumKeyExW(key, i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    DumpKey(key, sub, prefix + "  ", out);
  }
  RegCloseKey(key);
}

}  // namespace

std::string BinaryPath(const std::string& name) {
  return std::string(TAVORN_BINARY_DIR) + "/bin/" + name;
}

// Files instead of pipes let the child write any amount without the parent draining it. The wait
// has no time limit.
RunResult RunProgram(const std::string& name, const std::vector<std::string>& args,
                     const std::string& input, const std::vector<std::string>& env) {
  std::string in = TempPath("in"), out = TempPath("out"), err = TempPath("err");
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // fork.
  std::ofstream(in, std::ios::binary) << input;
  pid_t child = fork();
  if (child == 0) {
    // Set after the fork, so the test's own environment stays as it was; putenv keeps the pointer,
    // hence the copy.
    for (const std::string& assignment : env)
      putenv(strdup(assignment.c_str()));
    int fdIn = open(in.c_str(), O_RDONLY);
    int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    std::string path = BinaryPath(name);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails; the caller then sees status 127.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  RunResult r;
  // An exit code of 3 gives 3; death by a signal gives -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  unlink(in.c_str());
  unlink(out.c_str());
  unlink(err.c_str());
  return r;
}

RunResult RunScript(const std::string& script, const std::string& screen) {
  return RunProgram("siphost", {"--script", "-", "--screen", screen}, script);
}

// A final newline adds no empty entry: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line))
    lines.push_back(line);
  return lines;
}

void DeleteKeyTree(const std::u16string& root, const std::u16string& path) {
  HKEY base = root == u"HKLM"   ? HKEY_LOCAL_MACHINE
              : root == u"HKCU" ? HKEY_CURRENT_USER
                                : HKEY_CLASSES_ROOT;
  RegDeleteKeyW(base, path.c_str());
}

void SetSetting(const char16_t* name, uint32_t value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
}

void SetSettingText(const char16_t* name, const std::u16string& value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and counts the terminator: "ab" is stored as 6.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * 2));
  RegCloseKey(key);
}

std::string RegistrationDump() {
  std::string out;
  DumpKey(HKEY_CLASSES_ROOT, u"CLSID\\{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}", "", &out);
  return out;
}

std::u16string CurrentInputMethod() {
  return platform::CurrentInputMethodText();
}

void SessionTest::SetUpTestSuite() {
  RunResult r = RunProgram("siphost", {"--register", BinaryPath("libtavorn.so")});
  ASSERT_EQ(r.status, 0) << r.err;
}

void SessionTest::SetUp() {
  DeleteKeyTree(u"HKLM", u"SOFTWARE\\TAVORN");
  DeleteKeyTree(u"HKCU", u"ControlPanel\\Sip");
}
