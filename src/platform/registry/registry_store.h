#pragma once
// The SQLite file behind the registry calls: one connection per process, opened on first
// use, prepared statements kept for reuse, and transactions as scoped objects. Every
// function here expects the caller to hold the store's lock (RegistryLock). The lock is
// recursive so that a batch (one transaction over several registry calls) can hold it
// while the calls inside take it again.
#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace platform::registry_store {

// Row ids of the three roots.
constexpr int64_t kClassesRootId = 1;
constexpr int64_t kCurrentUserId = 2;
constexpr int64_t kLocalMachineId = 3;

std::recursive_mutex& RegistryLock();

// The open connection, opening (and setting up) the file when needed; nullptr when the
// file cannot be opened, and inside a batch whose transaction could not begin or was lost.
sqlite3* Connection();
// Why the last attempt to open the file failed ("" after a successful open).
std::string OpenFailure();

// One transaction over several calls (see platform::RegistryBatch). Begin always enters
// the batch; when its transaction cannot begin, every call inside fails until it ends.
// Nested batches join the outermost one.
void BeginBatch();
// Ends the batch; the outermost one commits (or, when `keep` is false or the commit fails,
// rolls back). True when the changes were kept (inner batches: when nothing failed yet).
bool EndBatch(bool keep);

// Closes the connection (the next Connection() opens again) and sets the file to use;
// an empty path means the default file.
void Reopen(const std::string& path);
std::string CurrentPath();
// Closes the connection and unloads SQLite while the store is idle: not inside a batch,
// and not while another thread holds the lock (it does not wait for it). Handles stay
// valid; the next call opens the same file again. False when it left the store open.
bool CloseWhenIdle();
// Whether the file or SQLite is open now (true while another thread holds the store).
bool IsOpen();
// Counts the Reopen calls; handles remember the count they were made under.
uint64_t Generation();

// A cached prepared statement, reset and unbound when the object goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void BindInt(int index, int64_t value);
  void BindText(int index, const std::string& text);
  void BindBlob(int index, const void* data, size_t size);
  // SQLITE_ROW, SQLITE_DONE, or an error code.
  int Step();

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN (or BEGIN IMMEDIATE for writers) on construction, ROLLBACK unless committed.
// Inside a batch it is a savepoint, so a failed call takes back only its own changes.
class Transaction {
 public:
  Transaction(sqlite3* db, bool write);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool ok() const { return begun_; }
  bool Commit();

 private:
  sqlite3* db_;
  bool savepoint_;
  bool begun_ = false;
  bool done_ = false;
};

}  // namespace platform::registry_store
