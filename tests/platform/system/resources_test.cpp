// Compiled-in resource tables by module, id and type.
#include "platform/system/resources.h"

#include <gtest/gtest.h>

namespace {

// Registers small tables under made-up module handles and looks entries up by module, id and type
// together, with the type in any letter case. A hit returns a pointer to the registered bytes
// themselves.
const unsigned char kDef[] = {'K', 'E', 'Y', 'S'};
const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
// The last row, all zeros and nulls, marks the end of the table.
const platform::ResourceEntry kTable[] = {
    {915, u"DEF", kDef, sizeof kDef},
    {904, u"PNG", kPng, sizeof kPng},
    {0, nullptr, nullptr, 0},
};
const platform::ResourceEntry kOtherTable[] = {
    {915, u"DEF", kPng, 2},
    {0, nullptr, nullptr, 0},
};

HMODULE FakeModule(uintptr_t n) {
  return reinterpret_cast<HMODULE>(n);
}

TEST(Resources, LookUpByModuleIdAndTypeWithoutCase) {
  platform::RegisterModuleResources(FakeModule(0x1000), kTable);
  // A value that no entry has, so a size left unwritten would be noticed. A miss sets the size to
  // 0.
  size_t size = 99;
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 915, u"def", &size), kDef);
  EXPECT_EQ(size, sizeof kDef);
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 904, u"Png", &size), kPng);
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 904, u"DEF", &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 916, u"DEF", &size), nullptr);
  EXPECT_EQ(FindResourceData(FakeModule(0x2000), 915, u"DEF", &size), nullptr);
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 915, nullptr, &size), nullptr);

  // Registering a module again replaces its table and does not add to it: 915 now gives the two
  // new bytes, and 904 is gone.
  platform::RegisterModuleResources(FakeModule(0x1000), kOtherTable);
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 915, u"DEF", &size), kPng);
  EXPECT_EQ(size, 2u);
  // The size pointer may be null.
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 904, u"PNG", nullptr), nullptr);
  platform::UnregisterModuleResources(FakeModule(0x1000));
  EXPECT_EQ(FindResourceData(FakeModule(0x1000), 915, u"DEF", &size), nullptr);
}

}  // namespace
