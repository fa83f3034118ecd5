// The locale's decimal separator is read once, from the user's locale settings.
#include "platform/desktop/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One case per process (ctest runs each case on its own), since the value is kept for the
// life of the process.
TEST(DecimalSeparator, IsTheUserLocalesAndIsReadOnce) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(DecimalSeparator(), u',');
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(DecimalSeparator(), u',');
}

}  // namespace
