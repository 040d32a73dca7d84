// The system's messages in another language (run under Wine with a French locale): the details
// carry the message as UTF-8 and stay strict JSON.
#include <gtest/gtest.h>

#include <string>

#include "kqdynlib/dynload.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

using kqtest::tStrictJson;

std::string messageOf(const std::string& details) {
  return tStrictJson::stringMember(tStrictJson::members(details)["internal_error"], "string");
}

TEST(kqdynlibLocalised, MessagesAreStoredAsUtf8) {
  tJsonStatus status;
  nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", status);
  ASSERT_TRUE(module.isValid());
  EXPECT_EQ(kqdynlib_symbol(module.get(), "KQCNTDRV_noSuchFunction", status), nullptr);
  const std::string details = status.getDetails() ? status.getDetails() : "";
  ASSERT_TRUE(tStrictJson::isValid(details)) << details;
  EXPECT_EQ(messageOf(details).rfind("Proc\xC3\xA9" "dure introuvable.", 0), 0u) << details;

  tJsonStatus missing;
  EXPECT_FALSE(kqdynlib_load("kqabsent.dll", missing).isValid());
  const std::string missingDetails = missing.getDetails() ? missing.getDetails() : "";
  ASSERT_TRUE(tStrictJson::isValid(missingDetails)) << missingDetails;
  EXPECT_FALSE(messageOf(missingDetails).empty()) << missingDetails;
}

}  // namespace
}  // namespace nKqTalvoren_16_2
