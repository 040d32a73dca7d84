// Runs in a directory without kqcntdrv.dll, while the current directory and the first PATH entry
// hold the driver double: the library must not be found there.
#include <gtest/gtest.h>

#include "e2e/host.h"

namespace {

using kqtest::finder;

TEST(FinderWithoutDriver, AMissingDriverLibraryFailsTheOpen) {
  const std::string program = kqtest::programDirectory();
  kqtest::searchCurrentDirectoryAndPath(program.substr(0, program.find_last_of("/\\")));
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t count = 77;
    kqtarvol_handle list = &count;
    // A double found in the current directory or through PATH would answer, and with no
    // answers set the open would fail with another code.
    EXPECT_EQ(finder().openList(&count, &list), KQTARVOL_ERR_INVALID_PARAMETER);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
  }
}

}  // namespace
