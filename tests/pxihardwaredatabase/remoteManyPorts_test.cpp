// A remote controller's description with 20,000 downstream ports, close to the largest that
// fits under the size limit: it opens, and every port's map comes back in list order. Each port
// is a section looked up by name while the description loads, so the lookups must not walk the
// sections (the name table's probe bound is tested with the INI engine).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "err/tStatus.h"
#include "pxihardwaredatabase/cPxieRemoteControllerIni.h"
#include "support/remoteDescription.h"
#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace {

TEST(cPxieRemoteControllerIni, OpensADescriptionWithTwentyThousandPorts) {
  constexpr size_t kPorts = 20000;
  const std::string text = nTestSupport::remoteDescription(kPorts);
  ASSERT_LT(text.size(), size_t(1) << 20) << "must stay under the size limit of a description";
  nTestSupport::tScratchDirectory directory("remote-many-ports");
  const std::string path = nTestSupport::utf8(directory.root() / "remote.ini");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  ASSERT_EQ(std::fclose(file), 0);

  cPxieRemoteControllerIni description;
  tStatus status;
  description.Open(path.c_str(), 0, status);
  ASSERT_FALSE(status.isError()) << status.getCode() << " at " << status.getLine();
  ASSERT_EQ(description.GetDownstreamTraversalMaps().size(), kPorts);
  size_t n = 0;
  for (const std::string& map : description.GetDownstreamTraversalMaps()) {
    ASSERT_EQ(map, std::to_string(n));
    ++n;
  }
  EXPECT_EQ(description.GetLabels().size(), 2u);
  EXPECT_EQ(description.GetUpstreamTraversalMap(), "up");
  EXPECT_EQ(description.GetLinkWidthPerLabel(), 4u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
