// The INI file class's own sites for exhausted memory: each operation runs with allocation k
// failing, for k = 0, 1, 2, ... until it completes without reaching its k-th allocation. Every
// failure must be reported in the status, never thrown, and the operation's own memory site
// (file, line and code) must be among the sites reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "err/kqStatusCodes.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "support/allocFailure.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {
namespace {

constexpr const char* kIniFile = "pxidrivertools\\inifile\\cinifile";
constexpr size_t kMaxAllocations = 10000;

const char* const kSection = "A Section Whose Name Needs The Heap";
const std::string kLongValue = "a value long enough to need the heap when it is copied";
const std::string kLongElement = "an element long enough to need the heap";

// A description-like file in the temporary directory, under a path that needs the heap.
const std::string& fixturePath() {
  static const std::string path = [] {
    const std::string file = testing::TempDir() + "kqtarvol-ini-memory-sites-fixture.ini";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "[" << kSection << "]\r\n"
        << "Text = \"" << kLongValue << "\"\r\n"
        << "List = " << kLongElement << "," << kLongElement << "," << kLongElement << "\r\n";
    return file;
  }();
  return path;
}

using tSite = std::pair<int32_t, uint32_t>;  // code and line at the class's own file

struct tRun {
  std::set<tSite> m_Own;        // failures reported at the class's own file
  std::set<std::string> m_Other;  // failures reported elsewhere (file:line code)
  bool m_Completed = false;     // some k was never reached
};

// Runs op against a fresh, open file for each k; prepare may adjust the file first (its
// allocations do not count).
tRun runWithEachAllocationFailing(const std::function<void(cIniFile&, tStatus&)>& op, bool openFirst = true) {
  tRun run;
  fixturePath();  // written before any allocation fails
  for (size_t k = 0; k < kMaxAllocations; ++k) {
    cIniFile ini;
    if (openFirst) {
      tStatus opened;
      ini.Open(fixturePath().c_str(), 0, opened);
      EXPECT_EQ(opened.getCode(), 0);
    }
    tStatus status;
    kqtest::failAllocationNumber(k);
    try {
      op(ini, status);
    } catch (...) {
      kqtest::stopFailingAllocations();
      ADD_FAILURE() << "an exception left the operation at allocation " << k;
      return run;
    }
    const bool injected = kqtest::injectedFailureHappened();
    kqtest::stopFailingAllocations();
    if (!injected) {
      EXPECT_EQ(status.getCode(), 0) << "without a failed allocation";
      run.m_Completed = true;
      return run;
    }
    if (!status.isError()) continue;  // some allocations may fail quietly (a spare buffer)
    const std::string file = status.getFile() ? status.getFile() : "";
    if (file == kIniFile) {
      run.m_Own.insert({status.getCode(), status.getLine()});
    } else {
      run.m_Other.insert(file + ":" + std::to_string(status.getLine()) + " " + std::to_string(status.getCode()));
    }
  }
  return run;
}

std::string describe(const tRun& run) {
  std::string text = "own sites:";
  for (const tSite& site : run.m_Own) text += " " + std::to_string(site.second) + "(" + std::to_string(site.first) + ")";
  text += "; other sites:";
  for (const std::string& other : run.m_Other) text += " " + other;
  return text;
}

TEST(IniFileMemorySites, EachOperationReportsItsOwnSite) {
  const tStringList elements = {kLongElement, kLongElement, kLongElement};
  const tStringListW wideElements = {u"a wide element long enough to need the heap", u"and a second wide element"};
  tI32List numbers;
  for (int32_t i = 0; i < 40; ++i) numbers.push_back(1000000 + i);

  const struct {
    const char* name;
    std::function<void(cIniFile&, tStatus&)> op;
    bool openFirst;
    int32_t code;
    uint32_t line;
  } cases[] = {
      {"Open keeps the path", [](cIniFile& ini, tStatus& s) { ini.Open(fixturePath().c_str(), 0, s); }, false,
       kqveskerr_memoryFull, 110},
      {"Open creates the document", [](cIniFile& ini, tStatus& s) { ini.Open(fixturePath().c_str(), 0, s); },
       false, kStatusObjectNotCreated, 135},
      {"GetPath", [](cIniFile& ini, tStatus& s) { std::string p; ini.GetPath(p, s); }, true,
       kqveskerr_memoryFull, 176},
      {"GetPathW", [](cIniFile& ini, tStatus& s) { std::u16string p; ini.GetPathW(p, s); }, true,
       kqveskerr_memoryFull, 188},
      {"GetSectionNames", [](cIniFile& ini, tStatus& s) { tStringVector n; ini.GetSectionNames(n, s); }, true,
       kqveskerr_memoryFull, 317},
      {"GetString", [](cIniFile& ini, tStatus& s) { std::string v; ini.GetString(kSection, "Text", v, s); }, true,
       kqveskerr_memoryFull, 563},
      {"SetHex", [](cIniFile& ini, tStatus& s) { ini.SetHex(kSection, "Hex", 0x1234, s); }, true,
       kqveskerr_memoryFull, 761},
      {"SetI32List", [&](cIniFile& ini, tStatus& s) { ini.SetI32List(kSection, "Numbers", numbers, s); }, true,
       kqveskerr_memoryFull, 1092},
      {"GetStringList", [](cIniFile& ini, tStatus& s) { tStringList v; ini.GetStringList(kSection, "List", v, s); },
       true, kqveskerr_memoryFull, 1167},
      {"SetStringList", [&](cIniFile& ini, tStatus& s) { ini.SetStringList(kSection, "List2", elements, s); }, true,
       kqveskerr_memoryFull, 1222},
      {"GetStringListW",
       [](cIniFile& ini, tStatus& s) { tStringListW v; ini.GetStringListW(kSection, "List", v, s); }, true,
       kqveskerr_memoryFull, 1285},
      {"SetStringListW",
       [&](cIniFile& ini, tStatus& s) { ini.SetStringListW(kSection, "List3", wideElements, s); }, true,
       kqveskerr_memoryFull, 1321},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tRun run = runWithEachAllocationFailing(c.op, c.openFirst);
    EXPECT_TRUE(run.m_Completed);
    EXPECT_EQ(run.m_Own.count({c.code, c.line}), 1u) << describe(run);
  }
}

}  // namespace
}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
