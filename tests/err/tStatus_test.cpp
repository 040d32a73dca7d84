#include "err/tStatus.h"

#include <gtest/gtest.h>

namespace nKqTalvoren_16_2 {
namespace {

TEST(tStatus, FirstErrorStays) {
  tStatus status;
  EXPECT_TRUE(status.set(-52005, "kqtarvol", "a", 1));
  EXPECT_FALSE(status.set(-52000, "kqtarvol", "b", 2));
  EXPECT_EQ(status.getCode(), -52005);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
