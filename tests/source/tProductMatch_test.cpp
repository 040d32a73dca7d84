// The product-matching rule on the keys' texts, which discovery, its trace and the probe's
// linter all ask: which key matches a Product Name, in which order, compared how.
#include <gtest/gtest.h>

#include <string>

#include "source/tProductMatch.h"

namespace nKqTalvoren_16_2 {
namespace {

TEST(ProductMatch, MatchingKeyFollowsTheRule) {
  const std::string none = "<none>";
  static const struct {
    const char* name;
    std::string product;
    std::string contained;  // "<none>": not given
    std::string exact;
    const char* key;
  } cases[] = {
      {"contained, other case", "PXI KQ-8840 Controller", "kq-8840", none, kSmbiosProductKey},
      {"contained wins over exact", "KQ-8840", "KQ", "KQ-8840", kSmbiosProductKey},
      {"exact when contained is not part", "KQ-8840", "KQ-9000", "KQ-8840", kSmbiosProductExactKey},
      {"exact compares letter case", "KQ-8840", none, "kq-8840", nullptr},
      {"exact is the whole name", "KQ-8840 Rev 2", none, "KQ-8840", nullptr},
      {"contained longer than the name", "KQ", "KQ-8840", none, nullptr},
      {"an empty contained key takes no part", "KQ-8840", "", none, nullptr},
      {"an empty exact key takes no part", "", none, "", nullptr},
      {"an empty contained key leaves the exact", "KQ-8840", "", "KQ-8840", kSmbiosProductExactKey},
      {"no keys", "KQ-8840", none, none, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* key = matchingProductKey(c.product, c.contained == none ? nullptr : &c.contained,
                                         c.exact == none ? nullptr : &c.exact);
    EXPECT_EQ(key ? std::string(key) : none, c.key ? std::string(c.key) : none);
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
