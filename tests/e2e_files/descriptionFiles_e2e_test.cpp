// Description files of unusual size through the exported functions: a file above 1 MiB is no
// description and does not keep the controller from being found.
#include <gtest/gtest.h>

#include <string>

#include "e2e_smbios/smbiosE2e.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosE2e {
namespace {

::testing::Environment* const kEnvironment = [] {
  auto* environment = new nDbTest::tInstallEnvironment;
  nDbTest::tInstallEnvironment::instance() = environment;
  return ::testing::AddGlobalTestEnvironment(environment);
}();

class DescriptionFilesE2E : public tSmbiosE2eTest {};

// A matching description padded with a comment to the given size.
std::string paddedDescription(const std::string& model, size_t size) {
  std::string text = descriptionText({"Brannoc", model, "Model 7301"}) + ";";
  const std::string end = "\r\n";
  text += std::string(size - text.size() - end.size(), 'x');
  return text + end;
}

TEST_F(DescriptionFilesE2E, AFileAboveOneMebibyteIsSkipped) {
  machine("Brannoc", "Model 7301");
  static const struct {
    size_t size;
    const char* found;
  } cases[] = {
      {1048576, "KQ-0001"},  // read: it comes first in key order and matches
      {1048577, "KQ-8840"},  // skipped like any invalid file
      {64u << 20, "KQ-8840"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove_all(m_Controllers);
    fs::create_directories(m_Controllers);
    nDbTest::writeFile(m_Controllers / "a.ini", paddedDescription("KQ-0001", c.size));
    ASSERT_EQ(fs::file_size(m_Controllers / "a.ini"), c.size);
    describe("b.ini", {"Brannoc", "KQ-8840", "Model 7301"});
    const tFound found = openOnce();
    EXPECT_EQ(found.m_Code, 0);
    EXPECT_TRUE(found.m_Listed);
    EXPECT_EQ(found.m_Model, c.found);
  }
}

}  // namespace
}  // namespace nSmbiosE2e
}  // namespace nKqTalvoren_16_2
