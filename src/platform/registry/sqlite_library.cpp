// Loading and unloading libsqlite3 for the registry store.
#include "platform/registry/sqlite_library.h"

#include <dlfcn.h>
#include <link.h>

namespace platform::sqlite_library {
namespace {

// The library's name as every distribution installs it (its soname).
constexpr char kLibraryName[] = "libsqlite3.so.0";

// The library's calls among themselves are bound within it first: otherwise each of its
// 1 600 symbol bindings is searched through every library of the process at each load
// (about 3 ms in the host, against 1 ms). Sanitizer runtimes, which must see every
// allocation, refuse such a load.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVORN_SANITIZER_RUNTIME 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
// The macro is set on two separate paths because compilers announce sanitizers differently: some
// define __SANITIZE_ macros, others answer through __has_feature.
#define TAVORN_SANITIZER_RUNTIME 1
#endif
#endif
#ifdef TAVORN_SANITIZER_RUNTIME
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

// The one loaded copy. `handle` decides whether `calls` may be used; `path` outlives an unload, so
// a later load can start from it.
struct Library {
  void* handle = nullptr;
  Calls calls{};
  // Where the first load found the file: later loads open it without searching again.
  std::string path;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

// Looks up one symbol and stores it with the type of its slot in Calls. Only an empty `failure` is
// written to, so when several calls are missing the message names the first.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& failure) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr && failure.empty()) {
    failure = std::string(kLibraryName) + " has no " + name;
  }
  return function != nullptr;
}

// The lookup stands left of `&& ok`, so a miss does not short-circuit the ones after it, and one
// miss is enough to make the result false. A call added to Calls needs its line here, or its
// pointer stays null.
bool ResolveAll(void* handle, Calls& c, std::string& failure) {
  bool ok = Resolve(handle, "sqlite3_open_v2", c.open_v2, failure);
  ok = Resolve(handle, "sqlite3_close", c.close, failure) && ok;
  ok = Resolve(handle, "sqlite3_errmsg", c.errmsg, failure) && ok;
  ok = Resolve(handle, "sqlite3_busy_timeout", c.busy_timeout, failure) && ok;
  ok = Resolve(handle, "sqlite3_extended_result_codes", c.extended_result_codes, failure) && ok;
  ok = Resolve(handle, "sqlite3_exec", c.exec, failure) && ok;
  ok = Resolve(handle, "sqlite3_get_autocommit", c.get_autocommit, failure) && ok;
  ok = Resolve(handle, "sqlite3_prepare_v3", c.prepare_v3, failure) && ok;
  ok = Resolve(handle, "sqlite3_finalize", c.finalize, failure) && ok;
  ok = Resolve(handle, "sqlite3_reset", c.reset, failure) && ok;
  ok = Resolve(handle, "sqlite3_clear_bindings", c.clear_bindings, failure) && ok;
  ok = Resolve(handle, "sqlite3_bind_int64", c.bind_int64, failure) && ok;
  ok = Resolve(handle, "sqlite3_bind_text", c.bind_text, failure) && ok;
  ok = Resolve(handle, "sqlite3_bind_blob64", c.bind_blob64, failure) && ok;
  ok = Resolve(handle, "sqlite3_step", c.step, failure) && ok;
  ok = Resolve(handle, "sqlite3_changes", c.changes, failure) && ok;
  ok = Resolve(handle, "sqlite3_last_insert_rowid", c.last_insert_rowid, failure) && ok;
  ok = Resolve(handle, "sqlite3_column_type", c.column_type, failure) && ok;
  ok = Resolve(handle, "sqlite3_column_int64", c.column_int64, failure) && ok;
  ok = Resolve(handle, "sqlite3_column_blob", c.column_blob, failure) && ok;
  ok = Resolve(handle, "sqlite3_column_bytes", c.column_bytes, failure) && ok;
  ok = Resolve(handle, "sqlite3_column_text", c.column_text, failure) && ok;
  return ok;
}

}  // namespace

const Calls* Load(std::string& failure) {
  Library& library = TheLibrary();
  if (library.handle != nullptr) {
    return &library.calls;
  }
  // A remembered path that no longer opens is not fatal: the load falls back to searching by name.
  void* handle = library.path.empty() ? nullptr : dlopen(library.path.c_str(), kLoadFlags);
  if (handle == nullptr) {
    handle = dlopen(kLibraryName, kLoadFlags);
  }
  if (handle == nullptr) {
    // dlerror may return null, and building a std::string from null is undefined, hence the
    // fallback text.
    const char* why = dlerror();
    failure = why != nullptr ? why : std::string("cannot load ") + kLibraryName;
    return nullptr;
  }
  link_map* map = nullptr;
  // Only an absolute path is remembered, since a relative one would depend on the working
  // directory at the next load. Once set, the path is not looked up again.
  if (library.path.empty() && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
      map->l_name != nullptr && map->l_name[0] == '/') {
    library.path = map->l_name;
  }
  // The calls are gathered in a local table and published together with the handle after every
  // lookup succeeded. A library lacking a call is closed again and leaves the shared state as it
  // was.
  Calls calls{};
  if (!ResolveAll(handle, calls, failure)) {
    dlclose(handle);
    return nullptr;
  }
  library.handle = handle;
  library.calls = calls;
  return &library.calls;
}

const Calls& Sql() {
  return TheLibrary().calls;
}

void Unload() {
  Library& library = TheLibrary();
  if (library.handle == nullptr) {
    return;
  }
  dlclose(library.handle);
  library.handle = nullptr;
  // Clearing the table turns a call made after unloading into a null call instead of a jump into
  // unmapped code.
  library.calls = Calls{};
}

bool Loaded() {
  return TheLibrary().handle != nullptr;
}

}  // namespace platform::sqlite_library
