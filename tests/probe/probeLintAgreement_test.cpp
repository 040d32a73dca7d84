// The linter against the library on many files: the sample descriptions and the seed files of
// the description fuzz target, each changed at random (fixed seed, so every run sees the same files) by deleting,
// inserting and replacing bytes the INI format cares about. For every file and kind: a file the
// library refuses has an error of the linter's own rules, and a file the library loads has no
// error but those the linter alone calls errors: a header without "]", a controller description
// SMBIOS discovery cannot find, a slot path that reads back as another.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "lint.h"
#include "probe/probeTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

std::vector<std::string> seedFiles() {
  std::vector<std::string> seeds;
  const fs::path install = examplesPath("install");
  for (const auto& entry : fs::recursive_directory_iterator(install)) {
    if (entry.is_regular_file()) seeds.push_back(readBytes(entry.path()));
  }
  seeds.push_back(readBytes(examplesPath("chassis/KQ-1085.ini")));
  for (const auto& entry : fs::directory_iterator(fs::u8path(KQ_FUZZ_SOURCES) / "descriptions" / "corpus")) {
    seeds.push_back(readBytes(entry.path()));
  }
  return seeds;
}

std::string mutated(const std::vector<std::string>& seeds, std::mt19937& random) {
  static const std::string kBytes = std::string("[]=;# \t\r\n\"\\:,019ACFMRmr\xFF\xFE\xEF\xBB\xBF") + '\0' +
                                    "ControllerEmbeddedTypeVendorModelPCISlotPath";
  std::string bytes = seeds[random() % seeds.size()];
  for (unsigned edits = 1 + random() % 3; edits > 0; --edits) {
    const size_t at = random() % (bytes.size() + 1);
    switch (random() % 4) {
      case 0:
        bytes.erase(at, 1 + random() % 4);
        break;
      case 1:
        bytes.insert(at, 1, kBytes[random() % kBytes.size()]);
        break;
      case 2:
        if (at < bytes.size()) bytes[at] = kBytes[random() % kBytes.size()];
        break;
      default:
        bytes.insert(at, seeds[random() % seeds.size()].substr(0, random() % 40));
        break;
    }
  }
  return bytes;
}

TEST(ProbeLint, MutatedFilesAgreeWithTheLibrary) {
  const std::vector<std::string> seeds = seedFiles();
  ASSERT_FALSE(seeds.empty());
  const tScratch dir;
  const fs::path path = dir.root() / "mutated.ini";
  std::mt19937 random(7);
  std::map<tDeviceKind, size_t> loaded;
  size_t refused = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string bytes = mutated(seeds, random);
    writeBytes(path, bytes);
    for (tDeviceKind kind : {kPxiEmbeddedController, nKqProbe::kModuleByStyle, kPxieRemoteController,
                             kPxieChassisDriver, nKqProbe::kChassisByStarList}) {
      const nKqProbe::tLintedFile linted = nKqProbe::lintFile(kind, path.u8string());
      bool onlyStricter = true;
      for (const auto& diagnostic : linted.m_Diagnostics) {
        ASSERT_NE(diagnostic.m_Check, "libraryRejects") << "kind " << kind << ":\n" << bytes;
        ASSERT_NE(nKqProbe::findCheck(diagnostic.m_Check), nullptr) << diagnostic.m_Check;
        // Errors of files the library loads: what the author meant is not what the host gets.
        static const std::set<std::string> kStricter = {"headerWithoutBracket", "noSmbiosKey",
                                                        "slotPathReadsDifferently"};
        if (diagnostic.m_Error && kStricter.count(diagnostic.m_Check) == 0) onlyStricter = false;
      }
      if (linted.m_File.m_Description) {
        ASSERT_TRUE(onlyStricter) << "kind " << kind << ":\n" << bytes;
        ++loaded[kind];
      } else {
        ASSERT_NE(linted.errors(), 0u) << "kind " << kind << ":\n" << bytes;
        ++refused;
      }
    }
  }
  // The mutations leave both outcomes common for every kind, or the test would show little.
  EXPECT_EQ(loaded.size(), 5u);
  for (const auto& count : loaded) EXPECT_GT(count.second, 20u) << "kind " << count.first;
  EXPECT_GT(refused, 1000u);
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
