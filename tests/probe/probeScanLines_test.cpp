// The probe's lines against what the engine read: the probe takes its line numbers and kinds from
// the loader's own line grammar, so every header, every stored key and the first skipped line
// must sit where the engine's document puts them, on texts whose byte order mark, line ends,
// continuation runs and quotes are easy to split or bound differently.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lintFileChecks.h"
#include "pxidrivertools/inifile/iniReader.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using nKqProbe::scanLines;
using nKqProbe::tScanLine;

struct tHeader {
  std::string name;
  int32_t line;
  bool operator==(const tHeader& other) const { return name == other.name && line == other.line; }
};

void expectSameLines(const std::string& bytes) {
  SCOPED_TRACE(::testing::PrintToString(bytes));
  const std::vector<tScanLine> lines = scanLines(bytes);
  // The description classes' settings, merging off so that every header and key line stays an
  // entry of its own.
  tIniDocument* document = iniDocCreate();
  ASSERT_NE(document, nullptr);
  document->readFlags = kIniReadStripDoubleQuotes;
  document->caseSensitive = 1;
  document->mergeDuplicates = 0;
  ASSERT_EQ(iniDocReadMemory(document, bytes.data(), bytes.size()), 0);

  int32_t firstSkipped = -1;
  std::vector<tHeader> probeHeaders;
  std::map<int32_t, const tScanLine*> keyLines;  // key lines below a header, by number
  for (const tScanLine& line : lines) {
    if (firstSkipped == -1 && (line.m_Kind == kIniLineMalformed || line.m_Kind == kIniLineKeyEmptyValue)) {
      firstSkipped = line.m_Number;
    }
    if (line.m_Kind == kIniLineSection) probeHeaders.push_back({line.m_Name, line.m_Number});
    if (line.m_Kind == kIniLineKeyValue && line.m_InSection) keyLines[line.m_Number] = &line;
  }
  EXPECT_EQ(document->firstBadLine, firstSkipped);

  std::vector<tHeader> engineHeaders;
  for (uint32_t s = 1; s <= iniSectionCount(document); ++s) {
    const tIniSection* section = iniSectionAt(document, s);
    engineHeaders.push_back({section->name, section->line});
    for (uint32_t i = 1; i <= iniItemCount(section); ++i) {
      const tIniItem* item = iniItemAt(section, i);
      SCOPED_TRACE(std::string(item->key) + " on line " + std::to_string(item->line));
      const auto found = keyLines.find(item->line);
      ASSERT_NE(found, keyLines.end());
      const tScanLine& line = *found->second;
      EXPECT_EQ(line.m_Section, section->name);
      const std::string stored = item->quote == kIniDoubleQuote ? "\"" + std::string(item->value) + "\"" : item->value;
      if (line.m_Key == item->key) {
        EXPECT_EQ(line.m_Value, stored);
      } else {
        // The first line of a joined continuation run: the rest of the run follows it.
        EXPECT_EQ(line.m_Key, std::string(item->key) + " Line1");
        EXPECT_EQ(std::string(item->value).compare(0, line.m_Value.size(), line.m_Value), 0);
      }
      keyLines.erase(found);
    }
  }
  EXPECT_EQ(engineHeaders, probeHeaders);
  // What no item took is the rest of a continuation run.
  for (const auto& left : keyLines) {
    EXPECT_NE(left.second->m_Key.find(" Line"), std::string::npos) << "line " << left.first << " was not stored";
  }
  iniDocDestroy(document);
}

TEST(ProbeScanLines, NumbersAndKindsAreThoseTheEngineRead) {
  using namespace std::string_literals;
  const std::string texts[] = {
      "\xEF\xBB\xBF[S]\r\nk=v\r\n\r\nbad\r\n",
      "\xEF\xBB\xBF\n[S]\nk=1\n",  // a line end right after the mark is dropped as a pair's second byte
      "\xEF\xBB\xBF",
      "[S]\nDesc Line1=ab\nDesc Line2=cd\nPower Line Freq Line1=5\nPower Line Freq Line2=0\nx Line2=piece\n",
      "[S]\nq = \"a b\" \nhalf=\"x\nboth=\"\"\nsingle='y'\nempty=\n[ Q ]\n k = \"=\" ",
      "[S]\rk=1\r\rbad\r[T]\rz=2",
      "\r\n[S]\n\r\n\rk=1\r\r\nx",
      "orphan=1\n[Foo\n[]\n[S] tail ] more\nk=1\0tail\nj=2\0"s,
      "\0[S]\0\0k=1"s,
  };
  for (const std::string& text : texts) expectSameLines(text);
  // Every pair of line ends around a skipped line, a header and a key line.
  const std::string ends[] = {"\n", "\r", "\r\n", "\n\r", "\0"s, "\r\r", "\n\n", "\r\n\n", "\0\r"s};
  for (const std::string& first : ends) {
    for (const std::string& second : ends) {
      expectSameLines("[S]" + first + "a=1" + second + "bad" + first + "b=2");
      expectSameLines(first + "a=1" + second + "[S]" + first + second + "x");
    }
  }
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
