// The tables of compiled-in resources, by module.
#include "platform/system/resources.h"

#include <map>
#include <mutex>

namespace {

// The mutex guards the map alone. Tables are stored as pointers, not copied, so each must outlive
// its registration.
struct Registry {
  std::mutex mutex;
  std::map<HMODULE, const platform::ResourceEntry*> tables;
};

// Built on the first call, so a table registered during static initialization finds the registry
// ready, whatever the order of the source files.
Registry& Tables() {
  static Registry registry;
  return registry;
}

char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool SameTypeName(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) {
      return false;
    }
  }
  // The loop stops at the first NUL of either name, so this holds only when both ended together:
  // "PNG" differs from "PNGX".
  return *a == *b;
}

}  // namespace

namespace platform {

void RegisterModuleResources(HMODULE module, const ResourceEntry* table) {
  Registry& registry = Tables();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.tables[module] = table;
}

void UnregisterModuleResources(HMODULE module) {
  Registry& registry = Tables();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.tables.erase(module);
}

}  // namespace platform

const unsigned char* FindResourceData(HMODULE module, int id, const char16_t* type, size_t* size) {
  if (size != nullptr) {
    *size = 0;
  }
  if (type == nullptr) {
    return nullptr;
  }
  Registry& registry = Tables();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.tables.find(module);
  if (found == registry.tables.end() || found->second == nullptr) {
    return nullptr;
  }
  for (const platform::ResourceEntry* entry = found->second; entry->type != nullptr; ++entry) {
    if (entry->id == id && SameTypeName(entry->type, type)) {
      if (size != nullptr) {
        *size = entry->size;
      }
      // The pointer leads into the registered table's own data, so the caller does not free it.
      return entry->data;
    }
  }
  return nullptr;
}
