// The linter against the library on many files: the sample descriptions and the seed files of
// the description fuzz target, each changed at random (fixed seed, so every run sees the same files) by deleting,
// inserting and replacing bytes the INI format cares about. For every file and kind: a file the
// library refuses has an error of the linter's own rules, and a file the library loads has no
// error but those the linter alone calls errors: a header without "]", a controller description
// SMBIOS discovery cannot find, a slot path that reads back as another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <random>
#include <set>

#include "lint.h"
#include "probe/probeTestSupport.h"
#include "pxihardwaredatabase/descriptionRowFiles.h"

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

// Each kind's file made from its key rows, then each row changed on its own (left out, given a
// value it does not allow, given when forbidden): the linter and the library agree on every
// file, and when the library refuses it the linter's error names the row's key.
TEST(ProbeLint, RowFilesAgreeWithTheLibrary) {
  using namespace nDbTest;
  const tScratch dir;
  int files = 0;
  const auto check = [&](tDeviceKind kind, const std::vector<tLine>& lines, const tDescriptionKeyRule* changed) {
    const fs::path path = dir.root() / ("row" + std::to_string(files++) + ".ini");
    const std::string bytes = render(lines);
    writeBytes(path, bytes);
    const nKqProbe::tLintedFile linted = nKqProbe::lintFile(kind, path.u8string());
    SCOPED_TRACE(bytes);
    for (const auto& diagnostic : linted.m_Diagnostics) EXPECT_NE(diagnostic.m_Check, "libraryRejects");
    EXPECT_EQ(linted.m_File.m_Description != nullptr, linted.errors() == 0);
    if (linted.m_File.m_Description || changed == nullptr) return;
    const bool named = std::any_of(linted.m_Diagnostics.begin(), linted.m_Diagnostics.end(), [&](const auto& d) {
      return d.m_Error && d.m_Key && *d.m_Key == changed->m_Key;
    });
    EXPECT_TRUE(named) << changed->m_Key;
  };
  for (tDeviceKind kind : kKinds) {
    SCOPED_TRACE(findDescriptionKind(kind)->m_Name);
    const std::vector<tLine> full = fullFile(kind);
    check(kind, full, nullptr);
    for (size_t i = 0; i < full.size(); ++i) {
      std::vector<tLine> lines = full;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      check(kind, lines, full[i].m_Row);
      if (full[i].m_Row->m_Allowed[0] == nullptr) continue;
      lines = full;
      lines[i].m_Value = full[i].m_Row->m_Form == tKeyForm::kNumber ? "3" : "Bogus";
      check(kind, lines, full[i].m_Row);
    }
    for (const tDescriptionKeyRule& row : kDescriptionKeys) {
      if (!isKeyOfKind(row, kind) || row.m_Need != tKeyNeed::kForbidden) continue;
      std::vector<tLine> lines = full;
      lines.push_back({&row, row.m_Section, "1"});
      check(kind, lines, &row);
    }
  }
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
