// The store shared by several connections and processes at once.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/registry/registry.h"
#include "registry_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::u16string ValueName(int i) {
  std::string digits = "v" + std::to_string(i);
  return std::u16string(digits.begin(), digits.end());
}

class RegistrySharingTest : public RegistryFixture {
 protected:
  HKEY CreateKey(const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  static DWORD ReadNumber(HKEY key, const char16_t* name) {
    BYTE data[4] = {};
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, data, &size), ERROR_SUCCESS);
    return DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
  }

  static LONG WriteNumber(HKEY key, const char16_t* name, DWORD value) {
    BYTE data[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    return RegSetValueExW(key, name, 0, REG_DWORD, data, 4);
  }
};

TEST_F(RegistrySharingTest, WriterWaitsForAnotherConnectionsTransactionAndReadersDoNot) {
  HKEY key = CreateKey(u"SOFTWARE\\TAVORN");
  ASSERT_EQ(WriteNumber(key, u"RefreshFlag", 1), ERROR_SUCCESS);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(RegistryFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  // Reading goes on while the other connection holds the write lock.
  auto start = Clock::now();
  EXPECT_EQ(ReadNumber(key, u"RefreshFlag"), 1u);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(250));
  // Writing waits for it and then succeeds.
  EXPECT_EQ(WriteNumber(key, u"RefreshFlag", 0), ERROR_SUCCESS);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(ReadNumber(key, u"RefreshFlag"), 0u);
  RegCloseKey(key);
}

TEST_F(RegistrySharingTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kProcesses = 4;
  constexpr int kValuesEach = 40;
  HKEY key = CreateKey(u"SOFTWARE\\TAVORN");
  ASSERT_EQ(WriteNumber(key, u"Parent", 1), ERROR_SUCCESS);  // the parent has its connection open

  // Each writer is a program of its own (a fresh process image, as the keyboard's
  // processes are): a forked copy must not go on using SQLite state it inherited.
  pid_t children[kProcesses];
  for (int p = 0; p < kProcesses; ++p) {
    std::string key = "'HKLM\\SOFTWARE\\TAVORN\\P" + std::to_string(p) + "'";
    std::string script =
        "for i in $(seq 0 " + std::to_string(kValuesEach - 1) + "); do " +
        ToolCommand("set --dword " + key + " v$i $((" + std::to_string(p) + " * 1000 + i))") +
        " && " + ToolCommand("set --dword " + key + " count $((i + 1))") + " || exit 1; done";
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // Another program works on the same file meanwhile.
  EXPECT_EQ(RunTool("set --dword 'HKLM\\SOFTWARE\\TAVORN' Tool 7"), 0);
  for (int i = 0; i < kValuesEach; ++i) {
    EXPECT_EQ(WriteNumber(key, u"Parent", DWORD(i)), ERROR_SUCCESS);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < kProcesses; ++p) {
    std::u16string path = u"SOFTWARE\\TAVORN\\P" + std::u16string(1, char16_t(u'0' + p));
    HKEY own = CreateKey(path.c_str());
    EXPECT_EQ(ReadNumber(own, u"count"), DWORD(kValuesEach));
    for (int i = 0; i < kValuesEach; ++i) {
      std::u16string name = ValueName(i);
      EXPECT_EQ(ReadNumber(own, name.c_str()), DWORD(p * 1000 + i));
    }
    RegCloseKey(own);
  }
  EXPECT_EQ(ReadNumber(key, u"Tool"), 7u);
  EXPECT_EQ(ReadNumber(key, u"Parent"), DWORD(kValuesEach - 1));
  RegCloseKey(key);
}

}  // namespace

namespace {

// Between bursts of calls the store is closed (and SQLite unloaded): handles stay valid,
// nothing written is lost, and the next call sees what other programs wrote meanwhile.
TEST_F(RegistrySharingTest, ClosingWhileIdleLosesNothingAndSeesOtherProgramsWrites) {
  HKEY key = CreateKey(u"SOFTWARE\\TAVORN");
  ASSERT_EQ(WriteNumber(key, u"Own", 1), ERROR_SUCCESS);
  EXPECT_TRUE(platform::CloseIdleRegistryStore());
  EXPECT_TRUE(platform::CloseIdleRegistryStore());  // already closed
  EXPECT_EQ(RunTool("set --dword 'HKLM\\SOFTWARE\\TAVORN' Tool 7"), 0);
  EXPECT_EQ(ReadNumber(key, u"Own"), 1u);
  EXPECT_EQ(ReadNumber(key, u"Tool"), 7u);
  ASSERT_EQ(WriteNumber(key, u"Own", 2), ERROR_SUCCESS);
  EXPECT_TRUE(platform::CloseIdleRegistryStore());
  EXPECT_EQ(RunTool("set --dword 'HKLM\\SOFTWARE\\TAVORN' Tool 8"), 0);
  EXPECT_EQ(ReadNumber(key, u"Tool"), 8u);
  EXPECT_EQ(ReadNumber(key, u"Own"), 2u);

  {
    // Inside a batch the store stays open and the batch keeps its changes.
    platform::RegistryBatch batch;
    ASSERT_EQ(WriteNumber(key, u"Batched", 3), ERROR_SUCCESS);
    EXPECT_FALSE(platform::CloseIdleRegistryStore());
    ASSERT_EQ(WriteNumber(key, u"Batched", 4), ERROR_SUCCESS);
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_TRUE(platform::CloseIdleRegistryStore());
  EXPECT_EQ(ReadNumber(key, u"Batched"), 4u);

  // A batch on another thread: the close does not wait for it and leaves it alone.
  std::promise<void> begun;
  std::promise<void> finish;
  std::thread other([&] {
    platform::RegistryBatch batch;
    EXPECT_EQ(WriteNumber(key, u"Other", 5), ERROR_SUCCESS);
    begun.set_value();
    finish.get_future().wait();
    EXPECT_TRUE(batch.Commit());
  });
  begun.get_future().wait();
  EXPECT_FALSE(platform::CloseIdleRegistryStore());
  finish.set_value();
  other.join();
  EXPECT_EQ(ReadNumber(key, u"Other"), 5u);
  RegCloseKey(key);
}

}  // namespace
