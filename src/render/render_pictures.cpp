// The picture table itself is generated from pictures/ at build time.
#include "render/render_pictures.h"

#include <vector>

void RegisterPicturesWith(HMODULE module, const platform::ResourceEntry* others) {
  static std::vector<platform::ResourceEntry> merged;
  merged.clear();
  for (const platform::ResourceEntry* table : {RenderPictureResources, others}) {
    for (const platform::ResourceEntry* e = table; e != nullptr && e->type != nullptr; ++e) {
      merged.push_back(*e);
    }
  }
  // The loop stops before each table's own end entry, so the second table stays reachable; this
  // one null-type entry then ends the merged list for whoever walks it.
  merged.push_back(platform::ResourceEntry{0, nullptr, nullptr, 0});
  platform::RegisterModuleResources(module, merged.data());
}
