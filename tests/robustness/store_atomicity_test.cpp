// The store under kill -9 and a full disk: an import and a WriteGlobals leave all of the
// old values or all of the new, and a second process's change survives the keyboard's
// next write of the settings.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/system/text.h"
#include "robustness_fixture.h"
#include "settings/globals.h"
#include "settings/reg_key.h"
#include "settings/settings_table.h"

namespace {

constexpr int kImportValues = 10000;  // an import long enough to be killed part-way
constexpr int kRounds = 20;

// A REGEDIT4 file that gives each of the values `generation` (as a number and in a text).
std::string ImportFile(int generation, int values = kImportValues) {
  std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Robust]\r\n";
  char line[96];
  for (int i = 0; i < values; ++i) {
    std::snprintf(line, sizeof line, "\"v%05d\"=dword:%08x\r\n\"t%05d\"=\"generation %d\"\r\n", i,
                  generation, i, generation);
    text += line;
  }
  return text;
}

// How many of the numbers hold each generation; -1 counts missing or strange values.
std::map<int, int> Generations(int values = kImportValues) {
  std::map<int, int> counts;
  platform::RegistryBatch batch;  // one moment of the store
  RegKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Robust");
  char16_t name[8];
  for (int i = 0; i < values; ++i) {
    std::string n = "v" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i);
    std::u16string wide = platform::Utf8ToUtf16(n.c_str());
    std::copy(wide.begin(), wide.end(), name);
    name[wide.size()] = 0;
    DWORD number = key.ReadDword(name, RegNoDefault);
    ++counts[number == RegNoDefault ? -1 : int(number)];
  }
  return counts;
}

std::string Describe(const std::map<int, int>& counts) {
  std::string text;
  for (auto [generation, count] : counts)
    text += "generation " + std::to_string(generation) + ": " + std::to_string(count) + "; ";
  return text;
}

TEST(StoreUnderKills, ImportKilledAtRandomMomentsLeavesAllOldOrAllNew) {
  std::string folder = NewFolder("import");
  for (int generation : {1, 2})
    WriteBytes(folder + "/gen" + std::to_string(generation) + ".reg", ImportFile(generation));
  RunResult first = RunToEnd({BinaryPath("tavorn-reg"), "import", folder + "/gen1.reg"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(Generations(), (std::map<int, int>{{1, kImportValues}}));
  const double fullRunMs = first.seconds * 1000;

  std::mt19937 random(20241220);
  int killed = 0;
  int keptNew = 0;
  int current = 1;
  for (int round = 0; round < kRounds; ++round) {
    int next = 3 - current;
    Started import = Start(
        {BinaryPath("tavorn-reg"), "import", folder + "/gen" + std::to_string(next) + ".reg"});
    // Anywhere from the start to well past the time a whole import took.
    int delayUs = std::uniform_int_distribution<int>(0, int(fullRunMs * 1600))(random);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(import.pid, SIGKILL);
    int status = Wait(import.pid, 20000);
    killed += status == 128 + SIGKILL;
    std::map<int, int> counts = Generations();
    ASSERT_EQ(counts.size(), 1u) << "round " << round << ": " << Describe(counts);
    ASSERT_EQ(counts.begin()->second, kImportValues) << Describe(counts);
    int now = counts.begin()->first;
    ASSERT_TRUE(now == current || now == next) << Describe(counts);
    keptNew += now == next;
    current = now;
  }
  RecordProperty("killed", killed);
  RecordProperty("all_new", keptNew);
  std::printf("%d rounds: %d imports killed, %d left all new, %d all old (whole import %.0f ms)\n",
              kRounds, killed, keptNew, kRounds - keptNew, fullRunMs);
  EXPECT_GT(killed, 0);
}

// Makes the store's folder a small file system (a tmpfs in a mount namespace of the
// child's own) or, where mounting is not allowed, caps the size of the files the child may
// write. Returns what was used.
std::string FillUpFor(pid_t* child, const std::string& folder, const std::string& file) {
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  *child = fork();
  if (*child == 0) {
    close(report[0]);
    std::string config = folder + "/config";
    std::filesystem::create_directories(config + "/tavorn");
    bool mounted = unshare(CLONE_NEWNS) == 0 &&
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tavorn-small", (config + "/tavorn").c_str(), "tmpfs", 0, "size=8m") == 0;
    const char* how = mounted ? "tmpfs" : "rlimit";
    ssize_t ignored = write(report[1], how, 6);
    (void)ignored;
    close(report[1]);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The old values first, then an import that cannot fit.
    std::string tool = BinaryPath("tavorn-reg");
    pid_t first = fork();
    if (first == 0) {
      execl(tool.c_str(), tool.c_str(), "import", (folder + "/old.reg").c_str(), nullptr);
      _exit(127);
    }
    int raw = 0;
    waitpid(first, &raw, 0);
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
      _exit(90);
    pid_t big = fork();
    if (big == 0) {
      if (!mounted) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8u << 20, 8u << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execl(tool.c_str(), tool.c_str(), "import", file.c_str(), nullptr);
      _exit(127);
    }
    waitpid(big, &raw, 0);
    // What the store holds afterwards, seen from inside (the tmpfs is this child's own).
    pid_t look = fork();
    if (look == 0) {
      execl(tool.c_str(), tool.c_str(), "export", "HKLM\\SOFTWARE\\Robust",
            (folder + "/after.reg").c_str(), nullptr);
      _exit(127);
    }
    int looked = 0;
    waitpid(look, &looked, 0);
    _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 99);
  }
  close(report[1]);
  char how[8] = {};
  EXPECT_GT(read(report[0], how, 6), 0);
  close(report[0]);
  return how;
}

TEST(StoreUnderKills, ImportOntoAFullDiskChangesNothing) {
  std::string folder = NewFolder("full");
  WriteBytes(folder + "/old.reg", ImportFile(1, 2000));
  // Far more than 8 MiB once stored: every value carries a long text.
  std::string big = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Robust]\r\n";
  for (int i = 0; i < 2000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "\"v%05d\"=dword:00000002\r\n", i);
    big += line;
  }
  std::string filler(4000, 'x');
  for (int i = 0; i < 6000; ++i)
    big += "\"filler" + std::to_string(i) + "\"=\"" + filler + "\"\r\n";
  WriteBytes(folder + "/big.reg", big);

  pid_t child = -1;
  std::string how = FillUpFor(&child, folder, folder + "/big.reg");
  int status = Wait(child, 60000);
  RecordProperty("full_disk", how);
  std::printf("full disk simulated with %s\n", how.c_str());
  EXPECT_EQ(status, 1) << "the import must fail, and say so";
  std::string after = ReadBytes(folder + "/after.reg");
  size_t old = 0;
  for (size_t at = 0; (at = after.find("=dword:00000001", at)) != std::string::npos; ++at)
    ++old;
  EXPECT_EQ(old, 2000u);
  EXPECT_EQ(after.find("dword:00000002"), std::string::npos);
  EXPECT_EQ(after.find("filler"), std::string::npos);
}

// Every stored setting of the record set to a value of `generation`.
void FillRecord(int generation) {
  for (int i = 0; i < kSettingFieldCount; ++i) {
    const SettingField& field = kSettingFields[i];
    if (field.kind == SettingKind::Text)
      Globals.*field.text =
          platform::Utf8ToUtf16(("set " + std::to_string(generation)).c_str()).c_str();
    else if (field.kind == SettingKind::Number32)
      Globals.*field.number32 = 100 + generation;
    else
      Globals.*field.number16 = int16_t(100 + generation);
  }
  for (WString& text : Globals.FnText)
    text = platform::Utf8ToUtf16(("fn " + std::to_string(generation)).c_str()).c_str();
}

// The generation every setting in the store shows, or -1 when they differ.
int StoredGeneration(int* refreshFlag) {
  ResetGlobals();
  platform::RegistryBatch batch;
  RegKey key(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\TAVORN");
  *refreshFlag = int(key.ReadDword(u"RefreshFlag", RegNoDefault));
  int seen = -2;
  auto agree = [&seen](int generation) {
    seen = seen == -2 || seen == generation ? generation : -1;
  };
  for (int i = 0; i < kSettingFieldCount; ++i) {
    const SettingField& field = kSettingFields[i];
    if (field.kind == SettingKind::Text) {
      std::string text = platform::Utf16ToUtf8(key.ReadString(field.name).Text());
      agree(text.rfind("set ", 0) == 0 ? std::atoi(text.c_str() + 4) : -1);
    } else {
      agree(int(key.ReadDword(field.name, RegNoDefault)) - 100);
    }
  }
  for (int slot = 0; slot < FN_TEXT_COUNT; ++slot) {
    std::string text = platform::Utf16ToUtf8(key.ReadString(FnTextValueName(slot)).Text());
    agree(text.rfind("fn ", 0) == 0 ? std::atoi(text.c_str() + 3) : -1);
  }
  return seen;
}

TEST(StoreUnderKills, WriteGlobalsKilledAtRandomMomentsLeavesAllOldOrAllNew) {
  ResetGlobals();
  FillRecord(0);
  WriteGlobals(0);
  std::mt19937 random(1220);
  int generation = 0;
  int changed = 0;
  for (int round = 0; round < kRounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = fork();
    if (writer == 0) {
      // A keyboard storing its settings over and over: generations alternate, and
      // RefreshFlag says which one (1 for odd ones) in the same call.
      close(ready[0]);
      ResetGlobals();
      ssize_t ignored = write(ready[1], "r", 1);
      (void)ignored;
      for (int g = generation + 1;; ++g) {
        FillRecord(g);
        WriteGlobals(g % 2);
      }
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(200, 30000)(random)));
    kill(writer, SIGKILL);
    ASSERT_EQ(Wait(writer, 10000), 128 + SIGKILL);
    int refreshFlag = -1;
    int now = StoredGeneration(&refreshFlag);
    ASSERT_GE(now, generation) << "round " << round << ": settings torn or lost";
    EXPECT_EQ(refreshFlag, now % 2) << "RefreshFlag visible without its values, round " << round;
    changed += now != generation;
    generation = now;
  }
  std::printf("%d kills inside WriteGlobals loops: every store whole; %d generations reached\n",
              kRounds, generation);
  RecordProperty("generations", generation);
  EXPECT_GT(changed, 0);
}

// The keyboard runs in a scripted siphost fed line by line; the transcript's "PAD" lines
// tell when it has done what came before.
class ScriptedKeyboard {
 public:
  ScriptedKeyboard() {
    StartOptions options;
    options.pipeInput = true;
    options.pipeOutput = true;
    options.errorFile = Home() + "/script.err";
    host_ = Start({BinaryPath("siphost"), "--script", "-", "--screen", "480x640+26"}, options);
  }
  ~ScriptedKeyboard() {
    if (host_.input >= 0) {
      close(host_.input);
      Wait(host_.pid, 10000);
    }
    close(host_.output);
  }
  // Sends lines and a "pad", and waits (at most 10 s) for the transcript to show it.
  std::string Do(const std::string& lines) {
    std::string text = lines + "pad\n";
    EXPECT_EQ(write(host_.input, text.data(), text.size()), ssize_t(text.size()));
    std::string seen;
    auto start = std::chrono::steady_clock::now();
    while (seen.find("PAD ") == std::string::npos && MillisecondsSince(start) < 10000) {
      pollfd p{host_.output, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buffer[4096];
        ssize_t n = read(host_.output, buffer, sizeof buffer);
        if (n <= 0)
          break;
        seen.append(buffer, size_t(n));
      }
    }
    EXPECT_NE(seen.find("PAD "), std::string::npos) << ReadBytes(Home() + "/script.err");
    return seen;
  }
  int End() {
    close(host_.input);
    host_.input = -1;
    return Wait(host_.pid, 10000);
  }

 private:
  Started host_;
};

std::string Setting(const std::string& name) {
  RunResult r = RunToEnd({BinaryPath("tavorn-reg"), "get", "HKLM\\SOFTWARE\\TAVORN", name});
  return r.status == 0 ? r.out : "(" + r.err + ")";
}

TEST(StoreUnderKills, AnotherProcessesSetSurvivesTheKeyboardsFnTextAssignment) {
  RegisterModule();
  RunToEnd({BinaryPath("tavorn-reg"), "delete-key", "HKLM\\SOFTWARE\\TAVORN"});
  ScriptedKeyboard keyboard;
  keyboard.Do("");  // started: the settings are read
  EXPECT_EQ(Setting("DispFontSize"), "17\n");
  RunResult set = RunToEnd(
      {BinaryPath("tavorn-reg"), "set", "--dword", "HKLM\\SOFTWARE\\TAVORN", "DispFontSize", "30"});
  ASSERT_EQ(set.status, 0) << set.err;
  // Ctrl, Fn, A: assign the clipboard to Fn+A, which stores the settings.
  keyboard.Do("clipboard \"hello\"\nanswer yes\nkey 0x11\nkey 0x102\nkey 0x41\n");
  EXPECT_EQ(Setting("Fn A"), "hello\n");
  EXPECT_EQ(Setting("DispFontSize"), "30\n");
  EXPECT_EQ(keyboard.End(), 0);
  EXPECT_EQ(Setting("DispFontSize"), "30\n");
}

}  // namespace
