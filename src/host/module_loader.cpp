// dlopen of a registered input method module and its COM object creation.
#include "host/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contract/module_exports.h"
#include "host/install_defaults.h"
#include "platform/control/sip.h"
#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "platform/system/text.h"

namespace {

std::string HexResult(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", unsigned(hr));
  return buffer;
}

// The default value of HKEY_CLASSES_ROOT\CLSID\<id>\InProcServer32, or "".
std::string RegisteredModulePath(const std::u16string& classId) {
  std::u16string keyName = u"CLSID\\" + classId + u"\\InProcServer32";
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return "";
  }
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::string path;
  if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_SZ && size >= sizeof(WCHAR) && size <= 8192) {
    std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) == ERROR_SUCCESS) {
      path = platform::Utf16ToUtf8(buffer.data());
    }
  }
  RegCloseKey(key);
  return path;
}

// A first start after installation: Tavorn's class id has no registration yet (or one
// whose module file is gone, a build folder deleted since) and siphost was installed with a
// module; "" when that is not the case, else the installed module.
std::string ModuleToRegisterOnFirstStart(const std::u16string& classId,
                                         const std::string& registered) {
  if (classId != kTavornClassIdText ||
      (!registered.empty() && access(registered.c_str(), F_OK) == 0))
    return "";
  return InstalledModulePath();
}

// Registers the installed module on a first start as an installer does, and gives a user
// who has not chosen a keyboard and skin yet the "Standard" keyboard with the "Default"
// skin. True when it registered; a failure is told on stderr.
bool RegisterInstalledModuleOnFirstStart(const std::u16string& classId,
                                         const std::string& registered) {
  const std::string module = ModuleToRegisterOnFirstStart(classId, registered);
  if (module.empty())
    return false;
  std::string error;
  if (FAILED(CallModuleRegistration(module, true, &error))) {
    if (!error.empty())
      std::fprintf(stderr, "siphost: registering %s: %s\n", module.c_str(), error.c_str());
    return false;
  }
  WriteInstallDefaults();
  return true;
}

// A module stays mapped once loaded: code of it (window procedures, Qt objects of its
// dialogs, its static tables) may still be referenced after its last object is gone.
void* OpenModule(const std::string& path) {
  return dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace

std::u16string CurrentInputMethodClassId() {
  std::u16string id = platform::CurrentInputMethodText();
  return id.empty() ? std::u16string(kTavornClassIdText) : id;
}

void* PreloadInputMethod(const std::u16string& classId) {
  GUID clsid;
  if (!platform::ParseGuidText(classId, &clsid))
    return nullptr;
  const std::string path = RegisteredModulePath(classId);
  if (path.empty() || !ModuleToRegisterOnFirstStart(classId, path).empty())
    return nullptr;
  return OpenModule(path);
}

bool LoadInputMethod(const std::u16string& classId, LoadedInputMethod* loaded, std::string* error) {
  GUID clsid;
  if (!platform::ParseGuidText(classId, &clsid)) {
    *error = "not a class id: " + platform::Utf16ToUtf8(classId);
    return false;
  }
  std::string path = RegisteredModulePath(classId);
  if (RegisterInstalledModuleOnFirstStart(classId, path))
    path = RegisteredModulePath(classId);
  if (path.empty()) {
    // A store that cannot be opened (read-only, damaged) knows of no module either, but
    // registering again would not help.
    std::string problem = platform::RegistryStoreProblem();
    *error =
        problem.empty()
            ? "input method " + platform::Utf16ToUtf8(classId) + " is not registered"
            : "the settings store cannot be opened: " + platform::RegistryPath() + ": " + problem;
    return false;
  }
  void* library = OpenModule(path);
  if (library == nullptr) {
    *error = std::string("cannot load ") + path + ": " + dlerror();
    return false;
  }
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
  IClassFactory* factory = nullptr;
  HRESULT hr = getClassObject != nullptr
                   ? getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))
                   : E_FAIL;
  IInputMethod* method = nullptr;
  if (SUCCEEDED(hr) && factory != nullptr) {
    hr = factory->CreateInstance(nullptr, IID_IInputMethod, reinterpret_cast<void**>(&method));
    factory->Release();
  }
  if (FAILED(hr) || method == nullptr) {
    *error = path + ": creating the input method failed with " + HexResult(hr);
    dlclose(library);
    return false;
  }
  *loaded = LoadedInputMethod{library, method, classId, path};
  return true;
}

void UnloadInputMethod(LoadedInputMethod* loaded) {
  if (loaded->method != nullptr)
    loaded->method->Release();
  // Drops this handle; the module itself stays mapped (RTLD_NODELETE), whatever
  // DllCanUnloadNow says.
  if (loaded->library != nullptr)
    dlclose(loaded->library);
  *loaded = LoadedInputMethod{};
}

HRESULT CallModuleRegistration(const std::string& modulePath, bool registering,
                               std::string* error) {
  // A bare file name would make dlopen search the system's library folders.
  char* absolute = realpath(modulePath.c_str(), nullptr);
  std::string file = absolute != nullptr ? absolute : modulePath;
  std::free(absolute);
  if (file.find('/') == std::string::npos)
    file = "./" + file;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    *error = std::string("cannot load ") + modulePath + ": " + dlerror();
    return E_FAIL;
  }
  const char* name = registering ? "DllRegisterServer" : "DllUnregisterServer";
  auto function = reinterpret_cast<DllRegisterServerFn>(dlsym(library, name));
  if (function == nullptr) {
    *error = modulePath + " has no " + name;
    dlclose(library);
    return E_FAIL;
  }
  HRESULT hr = function();
  if (FAILED(hr))
    *error = std::string(name) + " failed with " + HexResult(hr);
  // The module stays loaded: its settings connection and resources may still be in use.
  return hr;
}

std::string InstalledModulePath() {
  const std::u16string bin = platform::ModuleFolder(nullptr);
  const std::u16string prefix = platform::PathFolder(bin.c_str());
  if (prefix.empty() || platform::PathJoin(prefix.c_str(), u"bin") != bin)
    return "";
  const std::string module =
      platform::Utf16ToUtf8(platform::PathJoin(prefix.c_str(), u"lib/tavorn/libtavorn.so").c_str());
  return access(module.c_str(), R_OK) == 0 ? module : "";
}
