// What the module does when it is loaded into a process and when it leaves it: keep its
// own handle for every resource lookup, and make its compiled-in resources findable
// under that handle for exactly as long as their bytes are mapped.
#include "input/input_method.h"
#include "platform/system/module.h"
#include "platform/system/resources.h"
#include "server/module_resources.h"

namespace {

// A static object rather than a destructor function: it is constructed after the
// platform's resource registry (its constructor is that registry's first user), so at
// unload or process exit it is destroyed, and unregisters, while the registry still lives.
struct ResourceRegistration {
  ResourceRegistration() { platform::RegisterModuleResources(ModuleInstance, ModuleResources()); }
  ~ResourceRegistration() { platform::UnregisterModuleResources(ModuleInstance); }
};

__attribute__((constructor)) void OnProcessAttach() {
  ModuleInstance = platform::ModuleFromAddress(reinterpret_cast<const void*>(&OnProcessAttach));
  static ResourceRegistration registration;
}

}  // namespace
