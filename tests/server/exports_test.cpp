// The four exports, the class factory and the lock count.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "module_fixture.h"
#include "platform/system/module.h"
#include "platform/system/resources.h"

namespace {

// {11111111-2222-3333-4444-555555555555}: a class id the module does not serve.
constexpr CLSID kOtherClass = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// The symbols other objects can bind to.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  // Stays empty when nm cannot be started, so a comparison with the expected names fails instead
  // of passing unnoticed.
  std::set<std::string> names;
  std::string command = "nm -D --defined-only --format=posix '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return names;
  }
  char line[1024];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    // "name type value size"; a lower-case type is a local symbol, which nobody can bind.
    std::string entry(line);
    size_t blank = entry.find(' ');
    // In "DllCanUnloadNow T 1a20 35" the blank is at 15 and entry[16] is 'T', so the first 15
    // characters are kept. The cast matters because isupper is undefined for negative char values.
    if (blank != std::string::npos && blank + 1 < entry.size() &&
        std::isupper(static_cast<unsigned char>(entry[blank + 1]))) {
      names.insert(entry.substr(0, blank));
    }
  }
  pclose(pipe);
  return names;
}

// Checks that the module can be unloaded both before and after each test, so a leaked reference or
// lock fails the test that caused it and not a later one.
class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
    // module's functions without checking the handle.
    ASSERT_NE(Module().handle, nullptr);
    ClearRegistry();
    ASSERT_EQ(Module().canUnloadNow(), S_OK);
  }
  void TearDown() override { EXPECT_EQ(Module().canUnloadNow(), S_OK); }
};

TEST_F(ExportsTest, ModuleExportsExactlyTheFourEntryPoints) {
  // Comparing whole sets catches an extra export as well as a missing one.
  EXPECT_EQ(DefinedDynamicSymbols(ModulePath()),
            (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                   "DllUnregisterServer"}));
}

TEST_F(ExportsTest, EveryPartsResourcesAreFoundUnderTheModuleHandle) {
  // The address of one of the module's own functions identifies the module, so the lookups go to
  // it and not to the test program.
  HMODULE module =
      platform::ModuleFromAddress(reinterpret_cast<const void*>(Module().canUnloadNow));
  ASSERT_NE(module, nullptr);
  struct Wanted {
    int id;
    const char16_t* type;
  };
  // A definition, a skin, a panel icon and an options picture.
  for (Wanted wanted : {Wanted{915, u"DEF"}, Wanted{911, u"PNG"}, Wanted{104, u"BITMAP"},
                        Wanted{108, u"BITMAP"}, Wanted{293, u"ICON"}}) {
    // Reset for each resource, so a size left by the previous lookup cannot satisfy the check.
    size_t size = 0;
    EXPECT_NE(FindResourceData(module, wanted.id, wanted.type, &size), nullptr) << wanted.id;
    EXPECT_GT(size, 0u) << wanted.id;
  }
}

TEST_F(ExportsTest, AnyClassIdGivesAFactoryButOnlyTavornsCreatesObjects) {
  IClassFactory* other = GetFactory(kOtherClass);
  ASSERT_NE(other, nullptr);
  // Nothing but the factory is held at this point, so a factory alone must keep the module loaded.
  EXPECT_EQ(Module().canUnloadNow(), S_FALSE);
  // Starts as a non-null pointer, so the null check after the refused call proves that the call
  // cleared it.
  void* object = &object;
  EXPECT_EQ(other->CreateInstance(nullptr, IID_IInputMethod, &object), E_FAIL);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(other->Release(), 0u);

  IClassFactory* tavorn = GetFactory(CLSID_TavornInputMethod);
  ASSERT_NE(tavorn, nullptr);
  ASSERT_EQ(tavorn->CreateInstance(nullptr, IID_IInputMethod, &object), S_OK);
  auto* inputMethod = static_cast<IInputMethod*>(object);
  // Reaching 0 while the object lives shows that the object holds no reference to its factory.
  EXPECT_EQ(tavorn->Release(), 0u);
  EXPECT_EQ(Module().canUnloadNow(), S_FALSE);  // the object keeps the module
  EXPECT_EQ(inputMethod->AddRef(), 2u);
  EXPECT_EQ(inputMethod->Release(), 1u);
  // The count has gone from 1 to 2, back to 1 and now to 0, which frees the object and lets
  // TearDown find the module unlocked.
  EXPECT_EQ(inputMethod->Release(), 0u);
}

TEST_F(ExportsTest, UnsupportedInterfaceLeavesNullAndNoLock) {
  void* object = &object;
  // An input method is asked for where only a factory can be had: the class id is right and the
  // interface is what gets refused.
  EXPECT_EQ(Module().getClassObject(CLSID_TavornInputMethod, IID_IInputMethod, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Module().canUnloadNow(), S_OK);
  // With no place to store the result, the call must report E_POINTER and not write through the
  // null.
  EXPECT_EQ(Module().getClassObject(CLSID_TavornInputMethod, IID_IClassFactory, nullptr),
            E_POINTER);
}

TEST_F(ExportsTest, FactoryAnswersForIUnknownAndIClassFactoryOnly) {
  IClassFactory* factory = GetFactory(CLSID_TavornInputMethod);
  ASSERT_NE(factory, nullptr);
  void* object = nullptr;
  ASSERT_EQ(factory->QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, factory);
  // The successful query added a second reference to the same object, so this release leaves 1.
  EXPECT_EQ(factory->Release(), 1u);
  object = &object;
  EXPECT_EQ(factory->QueryInterface(IID_IInputMethod, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // Reaches 0 only if the refused query added no reference.
  EXPECT_EQ(factory->Release(), 0u);
}

TEST_F(ExportsTest, CreateInstanceRefusesAggregationAndUnknownInterfaces) {
  IClassFactory* factory = GetFactory(CLSID_TavornInputMethod);
  ASSERT_NE(factory, nullptr);
  void* object = &object;
  // The factory merely serves as a non-null outer object; any such pointer asks for aggregation.
  EXPECT_EQ(factory->CreateInstance(factory, IID_IInputMethod, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  // A refused interface frees the new object again: nothing keeps the module locked.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(Module().canUnloadNow(), S_OK);
}

// The locks belong to the module and not to a factory: two are taken through one factory and
// undone through two later ones.
TEST_F(ExportsTest, LockServerCountsUntilTheLastUnlock) {
  IClassFactory* factory = GetFactory(CLSID_TavornInputMethod);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // The factory goes away with both locks still in place, so from here they alone hold the module.
  EXPECT_EQ(factory->Release(), 0u);
  factory = GetFactory(CLSID_TavornInputMethod);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  // One unlock leaves 2 - 1 = 1 lock. The factory is released before the check, so it cannot be
  // the cause of S_FALSE.
  EXPECT_EQ(Module().canUnloadNow(), S_FALSE);
  factory = GetFactory(CLSID_TavornInputMethod);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(Module().canUnloadNow(), S_OK);
}

}  // namespace
