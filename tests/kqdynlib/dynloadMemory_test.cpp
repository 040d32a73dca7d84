// Running out of memory while the library name is converted: the load reports memory full at the
// converter's site and goes on with what was converted, whose failure to load then adds nothing.
#include <gtest/gtest.h>

#include <string>

#include "kqdynlib/dynload.h"
#include "support/allocFailure.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

using kqtest::tStrictJson;

TEST(kqdynlibMemory, ConvertingThePathRunsOutOfMemory) {
  static const struct {
    const char* name;
    std::string path;
    size_t failing;  // allocation number that fails
  } cases[] = {
      {"first room", "kqcntdrv.dll", 0},
      {"growth beyond 127 units", std::string(200, 'k') + ".dll", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tJsonStatus status;
    kqtest::failAllocationNumber(c.failing);
    nWinlap::tScopedModule module = kqdynlib_load(c.path.c_str(), status);
    kqtest::stopFailingAllocations();
    ASSERT_TRUE(kqtest::injectedFailureHappened());
    EXPECT_FALSE(module.isValid());
    EXPECT_EQ(status.getCode(), kqveskerr_memoryFull);
    const std::string details = status.getDetails();
    ASSERT_TRUE(tStrictJson::isValid(details)) << details;
    auto top = tStrictJson::members(details);
    EXPECT_EQ(tStrictJson::stringMember(details, "error_constant"), "kqveskerr_memoryFull");
    EXPECT_EQ(tStrictJson::stringMember(details, "file"), "kqhtl/err/Allocator");
    EXPECT_EQ(top["line"], "33");
    EXPECT_EQ(top.count("kqdynlib_debug"), 0u) << "the failed load must not describe itself over it";
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
