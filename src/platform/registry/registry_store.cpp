// Opening and setting up the registry's SQLite file.
#include "platform/registry/registry_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/registry/sqlite_library.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "platform/system/text.h"

namespace platform::registry_store {
namespace {

using sqlite_library::Sql;

// Waits this long for another process's write before a call gives up.
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, fold)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES"
    " (1, NULL, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
    " (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
    " (3, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');";

constexpr const char* kSchemaReady =
    "SELECT (SELECT count(*) FROM sqlite_master"
    "  WHERE type = 'table' AND name IN ('keys', 'vals')) = 2"
    " AND (SELECT count(*) FROM keys WHERE id IN (1, 2, 3)) = 3";

struct State {
  sqlite3* db = nullptr;
  std::string overridePath;
  std::atomic<uint64_t> generation{1};
  std::map<const char*, sqlite3_stmt*> statements;
  std::string openFailure;
  int batchDepth = 0;
  bool batchBroken = false;  // the batch's transaction did not begin or was rolled back
};

State& TheState() {
  static State state;
  return state;
}

// Whether the file or the library is open: what an idle close lets go of.
bool HoldsSqlite(const State& state) {
  return state.db != nullptr || sqlite_library::Loaded();
}

// Closes the file and unloads SQLite. The last connection of all processes to close copies
// the write-ahead log into the file and removes it, so that the next open starts without
// reading it back.
void CloseConnection(State& state) {
  for (auto& entry : state.statements) {
    Sql().finalize(entry.second);
  }
  state.statements.clear();
  if (state.db != nullptr) {
    Sql().close(state.db);
    state.db = nullptr;
  }
  sqlite_library::Unload();
}

// A forked child must not use its parent's connection; it opens its own when it needs one.
void ForgetConnectionInChild() {
  State& state = TheState();
  state.db = nullptr;
  state.statements.clear();
  state.batchDepth = 0;
  state.batchBroken = false;
}

std::string DefaultPath() {
  return Utf16ToUtf8(ConfigFolder().c_str()) + "/registry.sqlite3";
}

// Creates the file for its owner only before SQLite sees it; SQLite gives its journal
// files the same permissions.
bool PrepareFile(const std::string& path, std::string& failure) {
  std::u16string folder = PathFolder(Utf8ToUtf16(path.c_str()).c_str());
  if (!folder.empty() && !CreateFolders(folder.c_str(), 0700)) {
    failure = std::string("cannot create its folder: ") + std::strerror(errno);
    return false;
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    failure = std::strerror(errno);
    return false;
  }
  close(fd);
  return true;
}

// True when the tables and the three roots are there (every open but the very first), so
// that opening the store needs no write lock.
bool SchemaReady(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  const bool ready = Sql().prepare_v3(db, kSchemaReady, -1, 0, &stmt, nullptr) == SQLITE_OK &&
                     Sql().step(stmt) == SQLITE_ROW && Sql().column_int64(stmt, 0) == 1;
  Sql().finalize(stmt);
  return ready;
}

bool SetUp(sqlite3* db, std::string& failure) {
  Sql().busy_timeout(db, kBusyTimeoutMs);
  Sql().extended_result_codes(db, 1);
  // WAL lets readers and one writer of several processes work at once; NORMAL keeps the
  // file consistent after a crash without a disk flush on every call.
  bool ok = Sql().exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                       nullptr) == SQLITE_OK;
  if (ok && !SchemaReady(db)) {
    Transaction setup(db, true);
    ok = setup.ok() && Sql().exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
      failure = Sql().errmsg(db);
    }
    ok = ok && setup.Commit();
  }
  if (!ok && failure.empty()) {
    failure = Sql().errmsg(db);
  }
  return ok;
}

}  // namespace

std::recursive_mutex& RegistryLock() {
  static std::recursive_mutex mutex;
  static const int registered = pthread_atfork(nullptr, nullptr, ForgetConnectionInChild);
  (void)registered;
  return mutex;
}

std::string CurrentPath() {
  State& state = TheState();
  return state.overridePath.empty() ? DefaultPath() : state.overridePath;
}

namespace {

sqlite3* OpenConnection(State& state) {
  std::string path = CurrentPath();
  state.openFailure.clear();
  if (!PrepareFile(path, state.openFailure)) {
    return nullptr;
  }
  if (sqlite_library::Load(state.openFailure) == nullptr) {
    return nullptr;
  }
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (Sql().open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    state.openFailure = db != nullptr ? Sql().errmsg(db) : "out of memory";
  }
  if (state.openFailure.empty() && !SetUp(db, state.openFailure)) {
    state.openFailure = state.openFailure.empty() ? "cannot be set up" : state.openFailure;
  }
  if (!state.openFailure.empty()) {
    Sql().close(db);
    sqlite_library::Unload();
    return nullptr;
  }
  return db;
}

}  // namespace

sqlite3* Connection() {
  State& state = TheState();
  if (state.db == nullptr) {
    state.db = OpenConnection(state);
  }
  if (state.batchDepth > 0 && state.db != nullptr && !state.batchBroken &&
      Sql().get_autocommit(state.db) != 0) {
    // SQLite rolled the batch back after an error (a full disk, say): the calls left in it
    // must not go on one by one in transactions of their own.
    state.batchBroken = true;
  }
  return state.batchDepth > 0 && state.batchBroken ? nullptr : state.db;
}

std::string OpenFailure() {
  return TheState().openFailure;
}

void BeginBatch() {
  State& state = TheState();
  if (state.batchDepth > 0) {
    ++state.batchDepth;
    return;
  }
  sqlite3* db = Connection();
  state.batchDepth = 1;
  state.batchBroken =
      db == nullptr || Sql().exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK;
}

bool EndBatch(bool keep) {
  State& state = TheState();
  if (state.batchDepth == 0) {
    return false;
  }
  bool broken = Connection() == nullptr;
  if (--state.batchDepth > 0) {
    return !broken;
  }
  sqlite3* db = state.db;
  bool kept = false;
  if (!broken && db != nullptr) {
    kept = keep && Sql().exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!kept && Sql().get_autocommit(db) == 0) {
      Sql().exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  state.batchBroken = false;
  return kept;
}

void Reopen(const std::string& path) {
  State& state = TheState();
  CloseConnection(state);
  state.overridePath = path;
  ++state.generation;
}

bool CloseWhenIdle() {
  std::unique_lock<std::recursive_mutex> lock(RegistryLock(), std::try_to_lock);
  State& state = TheState();
  if (!lock.owns_lock() || state.batchDepth > 0) {
    return false;
  }
  if (HoldsSqlite(state)) {
    CloseConnection(state);
  }
  return true;
}

bool IsOpen() {
  std::unique_lock<std::recursive_mutex> lock(RegistryLock(), std::try_to_lock);
  if (!lock.owns_lock()) {
    return true;
  }
  return HoldsSqlite(TheState());
}

uint64_t Generation() {
  return TheState().generation;
}

Statement::Statement(sqlite3* db, const char* sql) {
  State& state = TheState();
  auto found = state.statements.find(sql);
  if (found != state.statements.end()) {
    stmt_ = found->second;
    return;
  }
  if (Sql().prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
    Sql().finalize(stmt_);
    stmt_ = nullptr;
    return;
  }
  state.statements[sql] = stmt_;
}

Statement::~Statement() {
  if (stmt_ != nullptr) {
    Sql().reset(stmt_);
    Sql().clear_bindings(stmt_);
  }
}

void Statement::BindInt(int index, int64_t value) {
  Sql().bind_int64(stmt_, index, value);
}

void Statement::BindText(int index, const std::string& text) {
  Sql().bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void Statement::BindBlob(int index, const void* data, size_t size) {
  // A null pointer would bind NULL; an empty value is a blob of no bytes.
  static const char kEmpty = 0;
  Sql().bind_blob64(stmt_, index, size > 0 ? data : &kEmpty, size, SQLITE_TRANSIENT);
}

int Statement::Step() {
  return stmt_ != nullptr ? Sql().step(stmt_) : SQLITE_ERROR;
}

Transaction::Transaction(sqlite3* db, bool write) : db_(db), savepoint_(TheState().batchDepth > 0) {
  const char* begin = savepoint_ ? "SAVEPOINT call" : write ? "BEGIN IMMEDIATE" : "BEGIN";
  begun_ = Sql().exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::~Transaction() {
  if (!begun_ || done_) {
    return;
  }
  if (savepoint_) {
    Sql().exec(db_, "ROLLBACK TO call; RELEASE call", nullptr, nullptr, nullptr);
  } else {
    Sql().exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

bool Transaction::Commit() {
  if (!begun_ || done_) {
    return false;
  }
  done_ = Sql().exec(db_, savepoint_ ? "RELEASE call" : "COMMIT", nullptr, nullptr, nullptr) ==
          SQLITE_OK;
  return done_;
}

}  // namespace platform::registry_store
