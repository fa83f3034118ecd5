// The registry calls over the SQLite store (see registry_store.h).
#include "platform/registry/registry.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry_store.h"
#include "platform/registry/sqlite_library.h"
#include "platform/system/text.h"

namespace store = platform::registry_store;
using platform::sqlite_library::Sql;

// Made by NewHandle and freed by RegCloseKey. It holds only a row id, no connection or statement,
// so an idle close of the store leaves it usable. The three roots are fixed pointer values with no
// such object behind them and must not be dereferenced.
struct HKEY__ {
  int64_t id;
  uint64_t generation;  // the store the handle was opened in
};

namespace {

// Limits the names in one path, not the depth of the tree: a handle to a deep key takes another
// 512 names below it.
constexpr int kMaxKeyDepth = 512;

// Statement caches prepared statements by the address of the SQL text, not by its content, so pass
// it these constants and not strings built at run time.
constexpr const char* kFindChild = "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2";
constexpr const char* kInsertChild = "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)";
constexpr const char* kKeyExists = "SELECT 1 FROM keys WHERE id = ?1";
// The LEFT JOIN starts from the key's row, so one query tells three cases apart: no row means the
// key is gone, a row with a NULL type means the key lacks this value, and any other row is the
// value.
constexpr const char* kQueryValue =
    "SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key = k.id AND v.fold = ?2"
    " WHERE k.id = ?1";
// The EXISTS test keeps values from being written under a deleted key; the statement then changes
// no row. On a conflict only type and data are replaced, so the first spelling of the name stays.
constexpr const char* kSetValue =
    "INSERT INTO vals(key, name, fold, type, data)"
    " SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS(SELECT 1 FROM keys WHERE id = ?1)"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data";
constexpr const char* kDeleteValue = "DELETE FROM vals WHERE key = ?1 AND fold = ?2";
constexpr const char* kDeleteTreeValues =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
    " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
    " DELETE FROM vals WHERE key IN tree";
constexpr const char* kDeleteTreeKeys =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
    " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
    " DELETE FROM keys WHERE id IN tree";
// The index is a row offset counted afresh on each call, so changes between calls shift it: once
// item 0 is deleted, the former item 1 answers to index 0.
constexpr const char* kEnumKey =
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold, name LIMIT 1 OFFSET ?2";
constexpr const char* kEnumValue =
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY fold, name LIMIT 1 OFFSET ?2";

// The order of the members matters: the guard is built first, so Connection() runs under the lock.
// The mutex is recursive, so a thread that holds a RegistryBatch can still make calls. `db` is
// null when the store cannot be opened or the current batch has broken.
struct Locked {
  std::lock_guard<std::recursive_mutex> guard{store::RegistryLock()};
  sqlite3* db = store::Connection();
};

// A name in the forms the store keeps: as written, and folded for comparing.
struct StoredName {
  std::string name;
  std::string fold;
};

bool IsSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}

// False for text with an unpaired surrogate, which the store cannot keep.
bool MakeStoredName(const char16_t* text, size_t length, StoredName& out) {
  std::u16string folded;
  folded.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char16_t u = text[i];
    if (!IsSurrogate(u)) {
      folded.push_back(platform::FoldCaseUnit(u));
      continue;
    }
    // Refuses a low half that comes first, a high half at the end and a high half without a low
    // one after it: D83D DE00 passes, DE00 D83D does not.
    if (u > 0xDBFF || i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
      return false;
    }
    folded.push_back(u);  // characters outside the basic plane compare exactly
    folded.push_back(text[++i]);
  }
  out.name = platform::Utf16ToUtf8(text, length);
  out.fold = platform::Utf16ToUtf8(folded.data(), folded.size());
  return true;
}

bool MakeValueName(const WCHAR* name, StoredName& out) {
  // A null name counts as length 0 and so leads to the unnamed value, just as an empty one does.
  size_t length = name == nullptr ? 0 : std::char_traits<char16_t>::length(name);
  return length <= REG_MAX_VALUE_NAME_LENGTH && MakeStoredName(name, length, out);
}

// Splits a key path at backslashes, dropping empty parts.
bool SplitKeyPath(const WCHAR* path, std::vector<StoredName>& parts) {
  parts.clear();
  if (path == nullptr) {
    return true;
  }
  const WCHAR* start = path;
  // The loop also stops at the terminating NUL, so that the last name is added like the others.
  // For "\SOFTWARE\TAVORN" the lengths are 0, 8 and 6; the empty part is skipped and two names
  // remain.
  for (const WCHAR* p = path;; ++p) {
    if (*p != u'\\' && *p != 0) {
      continue;
    }
    size_t length = size_t(p - start);
    if (length > REG_MAX_NAME_LENGTH) {
      return false;
    }
    if (length > 0) {
      parts.emplace_back();
      if (!MakeStoredName(start, length, parts.back())) {
        return false;
      }
    }
    if (*p == 0) {
      break;
    }
    start = p + 1;
  }
  return parts.size() <= size_t(kMaxKeyDepth);
}

// 0 can mean "not a root" because the schema gives the roots the row ids 1 to 3.
int64_t RootId(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) {
    return store::kClassesRootId;
  }
  if (key == HKEY_CURRENT_USER) {
    return store::kCurrentUserId;
  }
  if (key == HKEY_LOCAL_MACHINE) {
    return store::kLocalMachineId;
  }
  return 0;
}

bool IsRoot(HKEY key) {
  return RootId(key) != 0;
}

// The row id behind a handle, 0 for no handle.
int64_t KeyId(HKEY key) {
  if (key == nullptr) {
    return 0;
  }
  // Must come before the handle is dereferenced, as a root's value is not the address of an
  // HKEY__.
  int64_t root = RootId(key);
  if (root != 0) {
    return root;
  }
  // Reopen raises the generation, so a handle from before it gives 0 here and its id is not looked
  // up in a different file.
  return key->generation == store::Generation() ? key->id : 0;
}

// An open handle does not keep its row alive: another handle or process may delete the key, so
// callers check here before they trust an id.
bool KeyExists(sqlite3* db, int64_t id) {
  store::Statement stmt(db, kKeyExists);
  stmt.BindInt(1, id);
  return stmt.Step() == SQLITE_ROW;
}

// 0 when missing, -1 on a store failure.
int64_t FindChild(sqlite3* db, int64_t parent, const StoredName& name) {
  store::Statement stmt(db, kFindChild);
  stmt.BindInt(1, parent);
  stmt.BindText(2, name.fold);
  int rc = stmt.Step();
  if (rc == SQLITE_ROW) {
    return Sql().column_int64(stmt.get(), 0);
  }
  return rc == SQLITE_DONE ? 0 : -1;
}

// The id of a deleted key is not given out again (AUTOINCREMENT in the schema), so an old handle
// gets ERROR_KEY_DELETED instead of reaching a newer key.
int64_t InsertChild(sqlite3* db, int64_t parent, const StoredName& name) {
  store::Statement stmt(db, kInsertChild);
  stmt.BindInt(1, parent);
  stmt.BindText(2, name.name);
  stmt.BindText(3, name.fold);
  return stmt.Step() == SQLITE_DONE ? Sql().last_insert_rowid(db) : -1;
}

// Walks (and with `create`, makes) the path below `base`; the result code of the walk.
LONG WalkPath(sqlite3* db, int64_t base, const std::vector<StoredName>& parts, bool create,
              int64_t& id, bool& created) {
  created = false;
  if (!KeyExists(db, base)) {
    return ERROR_KEY_DELETED;
  }
  // With no parts the walk ends here and the result is `base` itself, which is how an empty path
  // names the key it starts from.
  id = base;
  for (const StoredName& part : parts) {
    int64_t child = FindChild(db, id, part);
    // Only 0 leads to an insert; a store failure (-1) falls through to the I/O error below.
    if (child == 0 && create) {
      child = InsertChild(db, id, part);
      created = true;
    }
    if (child < 0) {
      return ERROR_REGISTRY_IO_FAILED;
    }
    if (child == 0) {
      return ERROR_FILE_NOT_FOUND;
    }
    id = child;
  }
  return ERROR_SUCCESS;
}

LONG OpenExisting(sqlite3* db, int64_t base, const std::vector<StoredName>& parts, int64_t& id) {
  // One read transaction for the whole walk, so that each step sees the same state even if another
  // process changes the tree meanwhile. It is left to roll back, as there is nothing to keep.
  store::Transaction read(db, false);
  if (!read.ok()) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  bool created = false;
  return WalkPath(db, base, parts, false, id, created);
}

LONG CreatePath(sqlite3* db, int64_t base, const std::vector<StoredName>& parts, int64_t& id,
                bool& created) {
  store::Transaction write(db, true);
  if (!write.ok()) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  // Walks again from `base`, because another process may have made or deleted keys since the read
  // in OpenExisting. If the path exists by now, `created` stays false.
  LONG rc = WalkPath(db, base, parts, true, id, created);
  if (rc != ERROR_SUCCESS) {
    // Returning without Commit rolls back the keys made so far, so a failed call leaves no
    // half-made path.
    return rc;
  }
  return write.Commit() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG NewHandle(int64_t id, HKEY* result) {
  auto* handle = new (std::nothrow) HKEY__{id, store::Generation()};
  if (handle == nullptr) {
    return ERROR_OUTOFMEMORY;
  }
  *result = handle;
  return ERROR_SUCCESS;
}

// Copies value data out by the rules of RegQueryValueExW.
LONG CopyData(const void* bytes, size_t size, DWORD storedType, DWORD* type, BYTE* data,
              DWORD* dataSize) {
  if (type != nullptr) {
    *type = storedType;
  }
  // With 10 bytes stored and *dataSize at 4, nothing is copied, *dataSize becomes 10 and the
  // result is ERROR_MORE_DATA. A buffer without a size is refused, since its room is unknown. The
  // type has been reported by then in both cases.
  if (data != nullptr && (dataSize == nullptr || *dataSize < size)) {
    if (dataSize != nullptr) {
      *dataSize = DWORD(size);
    }
    return dataSize == nullptr ? ERROR_INVALID_PARAMETER : ERROR_MORE_DATA;
  }
  // SQLite gives a null pointer for a blob of no bytes, and memcpy must not be given one.
  if (data != nullptr && size > 0) {
    std::memcpy(data, bytes, size);
  }
  if (dataSize != nullptr) {
    *dataSize = DWORD(size);
  }
  return ERROR_SUCCESS;
}

// Copies a name out by the rules of the enumerations.
LONG CopyName(const char* utf8, WCHAR* name, DWORD* nameLength) {
  if (name == nullptr || nameLength == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  std::u16string text = platform::Utf8ToUtf16(utf8 != nullptr ? utf8 : "");
  // The extra unit is for the NUL: a name of 5 units needs *nameLength to be at least 6 on entry,
  // and 5 is reported back.
  if (text.size() + 1 > *nameLength) {
    *nameLength = DWORD(text.size());
    return ERROR_MORE_DATA;
  }
  text.copy(name, text.size());
  name[text.size()] = 0;
  *nameLength = DWORD(text.size());
  return ERROR_SUCCESS;
}

// After a statement found no row: was the key gone, or the item?
LONG MissingItem(sqlite3* db, int64_t id, LONG itemMissing) {
  // Callers that hold a transaction get an answer from the same state in which their statement
  // found nothing.
  return KeyExists(db, id) ? itemMissing : ERROR_KEY_DELETED;
}

}  // namespace

namespace {

// Opens subKey below key; with `create`, makes what is missing.
LONG OpenKeyPath(HKEY key, const WCHAR* subKey, bool create, HKEY* result, DWORD* disposition) {
  if (result == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  *result = nullptr;
  // Handle and path are checked before the lock is taken, so a refused call neither waits for
  // other threads nor opens the store.
  int64_t base = KeyId(key);
  std::vector<StoredName> parts;
  if (base == 0) {
    return ERROR_INVALID_HANDLE;
  }
  if (!SplitKeyPath(subKey, parts)) {
    // Such a name can be neither made nor found.
    return create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
  }
  Locked locked;
  if (locked.db == nullptr) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  int64_t id = 0;
  bool created = false;
  // Tried first for creation too, so that creating a key that already exists takes no write lock.
  // Only ERROR_FILE_NOT_FOUND goes on to CreatePath; a deleted `base` is reported, not made again.
  LONG rc = OpenExisting(locked.db, base, parts, id);
  if (rc == ERROR_FILE_NOT_FOUND && create) {
    rc = CreatePath(locked.db, base, parts, id, created);
  }
  if (rc != ERROR_SUCCESS) {
    return rc;
  }
  if (disposition != nullptr) {
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  return NewHandle(id, result);
}

}  // namespace

LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD, WCHAR*, DWORD, REGSAM, void*,
                     HKEY* result, DWORD* disposition) {
  return OpenKeyPath(key, subKey, true, result, disposition);
}

LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD, REGSAM, HKEY* result) {
  return OpenKeyPath(key, subKey, false, result, nullptr);
}

LONG RegCloseKey(HKEY key) {
  if (key == nullptr) {
    return ERROR_INVALID_HANDLE;
  }
  // Touches neither the store nor its lock, so handles of deleted keys or of an earlier store can
  // be closed as well. A root was not allocated and must not reach delete.
  if (!IsRoot(key)) {
    delete key;
  }
  return ERROR_SUCCESS;
}

namespace {

// The start of every value call: the key's id and the value's name as the store keeps it,
// checked in that order, and the store held for the rest of the call. `result` is
// ERROR_SUCCESS when the call can go on, else what the call returns: `badArguments` for a
// name no value can have or other arguments the call refuses.
struct ValueCall {
  ValueCall(HKEY key, const WCHAR* name, LONG badArguments, bool argumentsOk = true) {
    id = KeyId(key);
    if (id == 0) {
      result = ERROR_INVALID_HANDLE;
      return;
    }
    if (!argumentsOk || !MakeValueName(name, stored)) {
      result = badArguments;
      return;
    }
    // Taken only after the checks, and held until the ValueCall is destroyed. Declare statements
    // and transactions after it, so that they end while the lock is still held.
    locked.emplace();
    result = locked->db != nullptr ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
  }
  // Valid only when `result` is ERROR_SUCCESS; otherwise `locked` may be empty.
  sqlite3* db() const { return locked->db; }

  int64_t id = 0;
  StoredName stored;
  std::optional<Locked> locked;
  LONG result = ERROR_SUCCESS;
};

}  // namespace

LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  // A name that is too long or malformed cannot have been stored, so reading it reports a missing
  // value and not a bad parameter.
  ValueCall call(key, name, ERROR_FILE_NOT_FOUND);
  if (call.result != ERROR_SUCCESS) {
    return call.result;
  }
  store::Statement stmt(call.db(), kQueryValue);
  stmt.BindInt(1, call.id);
  stmt.BindText(2, call.stored.fold);
  int rc = stmt.Step();
  if (rc == SQLITE_DONE) {
    return ERROR_KEY_DELETED;
  }
  if (rc != SQLITE_ROW) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  if (Sql().column_type(stmt.get(), 0) == SQLITE_NULL) {
    return ERROR_FILE_NOT_FOUND;
  }
  DWORD storedType = DWORD(Sql().column_int64(stmt.get(), 0));
  // The bytes belong to the statement and last until it is reset, so CopyData must run before
  // `stmt` goes out of scope.
  const void* bytes = Sql().column_blob(stmt.get(), 1);
  size_t length = size_t(Sql().column_bytes(stmt.get(), 1));
  return CopyData(bytes, length, storedType, type, data, size);
}

LONG RegSetValueExW(HKEY key, const WCHAR* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  // Null data is accepted with size 0 and stored as an empty value.
  const bool dataOk = (data != nullptr || size == 0) && size <= REG_MAX_DATA_SIZE;
  ValueCall call(key, name, ERROR_INVALID_PARAMETER, dataOk);
  if (call.result != ERROR_SUCCESS) {
    return call.result;
  }
  // A single statement is atomic by itself, so no Transaction is needed; inside a batch it becomes
  // part of the batch's transaction.
  store::Statement stmt(call.db(), kSetValue);
  stmt.BindInt(1, call.id);
  stmt.BindText(2, call.stored.name);
  stmt.BindText(3, call.stored.fold);
  stmt.BindInt(4, type);
  stmt.BindBlob(5, data, size);
  if (stmt.Step() != SQLITE_DONE) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  // Replacing a value counts as a change even when the data is the same, so 0 means that the key's
  // row was not there.
  return Sql().changes(call.db()) > 0 ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LONG RegDeleteValueW(HKEY key, const WCHAR* name) {
  ValueCall call(key, name, ERROR_FILE_NOT_FOUND);
  if (call.result != ERROR_SUCCESS) {
    return call.result;
  }
  // Covers both the delete and the MissingItem check, so that no other process can delete the key
  // between them.
  store::Transaction write(call.db(), true);
  if (!write.ok()) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  {
    store::Statement stmt(call.db(), kDeleteValue);
    stmt.BindInt(1, call.id);
    stmt.BindText(2, call.stored.fold);
    if (stmt.Step() != SQLITE_DONE) {
      return ERROR_REGISTRY_IO_FAILED;
    }
  }
  if (Sql().changes(call.db()) == 0) {
    return MissingItem(call.db(), call.id, ERROR_FILE_NOT_FOUND);
  }
  return write.Commit() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey) {
  int64_t base = KeyId(key);
  std::vector<StoredName> parts;
  if (base == 0) {
    return ERROR_INVALID_HANDLE;
  }
  if (!SplitKeyPath(subKey, parts)) {
    return ERROR_FILE_NOT_FOUND;
  }
  // Tests the parsed parts, not the text, so a path of backslashes alone cannot delete a root
  // either.
  if (parts.empty() && IsRoot(key)) {
    return ERROR_ACCESS_DENIED;
  }
  Locked locked;
  if (locked.db == nullptr) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  store::Transaction write(locked.db, true);
  if (!write.ok()) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  int64_t id = 0;
  bool created = false;
  LONG rc = WalkPath(locked.db, base, parts, false, id, created);
  if (rc != ERROR_SUCCESS) {
    return rc;
  }
  // Values go first: both statements find the subtree through the rows of `keys`, so once those
  // are gone its values could no longer be found. The tree starts with `id` itself, so the key
  // goes along with its subkeys.
  for (const char* sql : {kDeleteTreeValues, kDeleteTreeKeys}) {
    store::Statement stmt(locked.db, sql);
    stmt.BindInt(1, id);
    if (stmt.Step() != SQLITE_DONE) {
      return ERROR_REGISTRY_IO_FAILED;
    }
  }
  return write.Commit() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

namespace {

// Runs an enumeration query for item `index` of the key and hands its row to `take`,
// after the name has been copied out of column 0.
template <typename TakeRow>
LONG EnumerateItem(HKEY key, DWORD index, const char* sql, WCHAR* name, DWORD* nameLength,
                   TakeRow take) {
  int64_t id = KeyId(key);
  if (id == 0) {
    return ERROR_INVALID_HANDLE;
  }
  if (name == nullptr || nameLength == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  Locked locked;
  if (locked.db == nullptr) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  // Keeps the query and the MissingItem check on the same state. Declared before `stmt`, so that
  // the statement is reset before the transaction ends.
  store::Transaction read(locked.db, false);
  store::Statement stmt(locked.db, sql);
  stmt.BindInt(1, id);
  stmt.BindInt(2, index);
  int rc = stmt.Step();
  if (rc == SQLITE_DONE) {
    return MissingItem(locked.db, id, ERROR_NO_MORE_ITEMS);
  }
  if (rc != SQLITE_ROW) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  LONG nameRc =
      CopyName(reinterpret_cast<const char*>(Sql().column_text(stmt.get(), 0)), name, nameLength);
  // When the name does not fit, `take` is not run and the caller's other outputs stay as they
  // were.
  return nameRc == ERROR_SUCCESS ? take(stmt.get()) : nameRc;
}

}  // namespace

LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD*, WCHAR* keyClass,
                   DWORD* classLength, void*) {
  return EnumerateItem(key, index, kEnumKey, name, nameLength, [&](sqlite3_stmt*) {
    // The store keeps no key classes, so each key reports an empty one.
    if (keyClass != nullptr && classLength != nullptr && *classLength > 0) {
      keyClass[0] = 0;
    }
    if (classLength != nullptr) {
      *classLength = 0;
    }
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD*, DWORD* type,
                   BYTE* data, DWORD* dataSize) {
  return EnumerateItem(key, index, kEnumValue, name, nameLength, [&](sqlite3_stmt* row) {
    DWORD storedType = DWORD(Sql().column_int64(row, 1));
    const void* bytes = Sql().column_blob(row, 2);
    size_t length = size_t(Sql().column_bytes(row, 2));
    // The name is already copied at this point, so ERROR_MORE_DATA can also come from a short data
    // buffer while the name is complete.
    return CopyData(bytes, length, storedType, type, data, dataSize);
  });
}

namespace platform {

// The lock is taken before the batch begins and is released only when the object is destroyed, so
// other threads still wait after Commit.
RegistryBatch::RegistryBatch() : lock_(store::RegistryLock()) {
  store::BeginBatch();
}

RegistryBatch::~RegistryBatch() {
  // Runs before `lock_` is released, so the rollback still happens under the lock.
  if (!ended_) {
    store::EndBatch(false);
  }
}

bool RegistryBatch::Commit() {
  if (ended_) {
    return false;
  }
  // Set before the result is known, so that the destructor does not end the batch a second time;
  // in a nested batch that would end the outer one.
  ended_ = true;
  return store::EndBatch(true);
}

std::string RegistryStoreProblem() {
  std::lock_guard<std::recursive_mutex> guard(store::RegistryLock());
  // Connection() opens the store if it is closed, so asking for the problem tries the file again
  // and may create it.
  return store::Connection() != nullptr ? "" : store::OpenFailure();
}

std::string RegistryPath() {
  std::lock_guard<std::recursive_mutex> guard(store::RegistryLock());
  return store::CurrentPath();
}

bool CloseIdleRegistryStore() {
  // Takes no lock here: CloseWhenIdle only tries for it and gives false when another thread holds
  // it, where a guard would wait.
  return store::CloseWhenIdle();
}

bool RegistryStoreOpen() {
  // Also does not wait: while another thread holds the lock, the store is reported as open.
  return store::IsOpen();
}

void SetRegistryPathForTest(const char* path) {
  std::lock_guard<std::recursive_mutex> guard(store::RegistryLock());
  // An empty path selects the default place. Reopen closes the connection and raises the
  // generation, which is what makes earlier handles invalid for everything but closing.
  store::Reopen(path != nullptr ? path : "");
}

}  // namespace platform
