#pragma once
// libsqlite3, loaded while the registry store has its file open: the store loads it with
// its connection and unloads it when it closes the connection, so a process that has not
// touched its settings for a while holds none of SQLite's pages. Only the store calls it,
// under the store's lock.
#include <sqlite3.h>

#include <string>

namespace platform::sqlite_library {

// The SQLite calls the store makes.
struct Calls {
  decltype(&::sqlite3_open_v2) open_v2;
  decltype(&::sqlite3_close) close;
  decltype(&::sqlite3_errmsg) errmsg;
  decltype(&::sqlite3_busy_timeout) busy_timeout;
  decltype(&::sqlite3_extended_result_codes) extended_result_codes;
  decltype(&::sqlite3_exec) exec;
  decltype(&::sqlite3_get_autocommit) get_autocommit;
  decltype(&::sqlite3_prepare_v3) prepare_v3;
  decltype(&::sqlite3_finalize) finalize;
  decltype(&::sqlite3_reset) reset;
  decltype(&::sqlite3_clear_bindings) clear_bindings;
  decltype(&::sqlite3_bind_int64) bind_int64;
  decltype(&::sqlite3_bind_text) bind_text;
  decltype(&::sqlite3_bind_blob64) bind_blob64;
  decltype(&::sqlite3_step) step;
  decltype(&::sqlite3_changes) changes;
  decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
  decltype(&::sqlite3_column_type) column_type;
  decltype(&::sqlite3_column_int64) column_int64;
  decltype(&::sqlite3_column_blob) column_blob;
  decltype(&::sqlite3_column_bytes) column_bytes;
  decltype(&::sqlite3_column_text) column_text;
};

// Loads the library when it is not loaded; nullptr, with `failure` saying why, when it
// cannot be loaded or lacks a call.
const Calls* Load(std::string& failure);
// The calls of the loaded library; only between a successful Load and Unload.
const Calls& Sql();
// Unloads the library (the calls must not be used until the next Load).
void Unload();
// True while the library is loaded.
bool Loaded();

}  // namespace platform::sqlite_library
