#pragma once
// Resources compiled into a binary (see cmake/TavornResources.cmake): each module
// registers its table once, and lookups go by module, numeric id and type name.
#include <cstddef>

#include "platform/system/types.h"

namespace platform {

struct ResourceEntry {
  int id;
  const char16_t* type;  // "DEF", "PNG", "BITMAP", "ICON", ...; nullptr ends a table
  const unsigned char* data;
  size_t size;
};

// Makes `table` (ended by an entry whose type is nullptr) the resources of `module`.
// A second call for the same module replaces the first.
void RegisterModuleResources(HMODULE module, const ResourceEntry* table);
void UnregisterModuleResources(HMODULE module);

}  // namespace platform

// The resource `id` of type `type` in `module`, or nullptr; `size` gets its length.
// Type names compare without regard to ASCII case.
const unsigned char* FindResourceData(HMODULE module, int id, const char16_t* type, size_t* size);
