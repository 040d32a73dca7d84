// The name table beside the engine's arrays: the same answers as a linear search through every
// change, and probe sequences that stay short on names crafted to collide, against the old
// unkeyed hash and against the keyed one with its key known.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "iniTestSupport.h"
#include "pxidrivertools/inifile/iniIndex.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/winlap/random/kqRandom.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// Elements of a test array: just a name.
struct tNamed {
  std::string name;
};
const char* nameOf(const void* element) { return static_cast<const tNamed*>(element)->name.c_str(); }

// The straightforward search the table must agree with.
uint32_t findLinear(const tIniArray* array, bool caseSensitive, const std::string& query) {
  for (uint32_t i = 1; i <= array->count; ++i) {
    if (iniNameMatchesRange(caseSensitive, nameOf(array->elements[i - 1]), query.data(), query.size())) return i;
  }
  return 0;
}

class tNamedArray {
 public:
  ~tNamedArray() {
    iniIndexFree(&m_Index);
    for (uint32_t i = 0; i < m_Array.count; ++i) delete static_cast<tNamed*>(m_Array.elements[i]);
    iniArrayFree(&m_Array);
  }
  void append(const std::string& name) { ASSERT_EQ(iniArrayAppend(&m_Array, new tNamed{name}), 1); }
  void remove(uint32_t position) {
    tNamed* gone = static_cast<tNamed*>(m_Array.elements[position - 1]);
    iniArrayRemoveRange(&m_Array, position, 1);
    iniIndexRemoved(&m_Index, &m_Array, nameOf, position, gone->name.c_str());
    delete gone;
  }
  void rename(uint32_t position, const std::string& name) {
    tNamed* element = static_cast<tNamed*>(m_Array.elements[position - 1]);
    const std::string old = element->name;
    element->name = name;
    iniIndexRenamed(&m_Index, &m_Array, nameOf, position, old.c_str());
  }
  uint32_t find(bool caseSensitive, const std::string& query) {
    return iniIndexFind(&m_Index, &m_Array, nameOf, caseSensitive, query.data(), query.size());
  }
  uint32_t count() const { return m_Array.count; }
  const tIniArray* array() const { return &m_Array; }
  tIniIndexStats stats() const { return iniIndexStats(m_Index); }

 private:
  tIniArray m_Array = {nullptr, 0, 0};
  tIniNameIndex* m_Index = nullptr;
};

// Random appends, removals, renames and switches of the comparison, each followed by lookups
// of names near the stored ones: in case, in white space at either end (names that differ only
// in trailing white space do not all match each other), and missing ones.
TEST(iniIndex, AnswersAsALinearSearchThroughEveryChange) {
  const std::vector<std::string> names = {"a", "A", "a ", "a\t", "A \t", "b", "B", "b b", "B  b", "c", "key",
                                          "KEY", "Key\t", "x Line1", "\xC3\xA4", "\xC3\x84", "d", "e", "f"};
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](size_t count) { return size_t(random() % count); };
    tNamedArray array;
    bool caseSensitive = seed % 2 == 0;
    for (int step = 0; step < 3000; ++step) {
      const uint32_t action = random() % 100;
      if (action < 45 || array.count() < 2) {
        array.append(names[pick(names.size())] + (random() % 4 == 0 ? std::to_string(pick(40)) : ""));
      } else if (action < 70) {
        array.remove(uint32_t(1 + pick(array.count())));
      } else if (action < 95) {
        array.rename(uint32_t(1 + pick(array.count())), names[pick(names.size())]);
      } else if (action < 97) {
        caseSensitive = !caseSensitive;
      }
      for (int probe = 0; probe < 4; ++probe) {
        std::string query = names[pick(names.size())];
        if (random() % 3 == 0) query = " " + query + (random() % 2 == 0 ? "\t" : " ");
        if (random() % 5 == 0) query += std::to_string(pick(40));
        if (random() % 7 == 0) query = "missing";
        ASSERT_EQ(array.find(caseSensitive, query), findLinear(array.array(), caseSensitive, query))
            << "step " << step << " query '" << query << "' case-sensitive " << caseSensitive;
      }
    }
  }
}

// Old unkeyed hash: FNV-1a, whose low k bits depend only on the low k bits of each byte.
uint32_t fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (const unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

// Names that FNV-1a puts on the same low 7 bits: ten bytes each 'A' or the same with bit 7 set.
std::vector<std::string> craftedAgainstFnv(size_t count) {
  std::vector<std::string> names;
  for (size_t n = 0; n < count; ++n) {
    std::string name;
    for (int bit = 0; bit < 10; ++bit) name += char((n >> bit) & 1 ? 0xC1 : 0x41);
    names.push_back(name);
  }
  return names;
}

// Names that the keyed hash under the given key puts on the same low bits.
std::vector<std::string> craftedAgainstKey(tIniHashKey key, bool caseSensitive, size_t count, uint32_t mask) {
  std::vector<std::string> names;
  for (uint32_t n = 0; names.size() < count; ++n) {
    const std::string name = "n" + std::to_string(n);
    if ((iniNameHash(key, caseSensitive, name.data(), name.size()) & mask) == 0) names.push_back(name);
  }
  return names;
}

std::string sectionsOf(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += "[" + name + "]\nk=v\n";
  return text;
}

std::string keysOf(const std::vector<std::string>& names) {
  std::string text = "[S]\n";
  for (const std::string& name : names) text += name + "=v\n";
  return text;
}

// Loaded as section headers and as keys of one section, then each looked up: every lookup finds
// its name, and no probe sequence of the tables, while loading or looking up, is longer than the
// bound. The names crafted with the key known make the table draw a fresh key.
TEST(iniIndex, CraftedNamesKeepProbesShort) {
  const size_t count = 1000;  // 2048 slots: the crafted names share the home of all 11 bits
  const std::vector<std::string> againstFnv = craftedAgainstFnv(count);
  for (const std::string& name : againstFnv) ASSERT_EQ(fnv1a(name) & 0x7F, fnv1a(againstFnv[0]) & 0x7F);
  const tIniHashKey key = iniIndexProcessKey();
  const struct {
    const char* name;
    std::vector<std::string> names;
    bool rekeyed;
  } cases[] = {
      {"crafted against the unkeyed hash", againstFnv, false},
      {"crafted with the key known", craftedAgainstKey(key, true, count, 0x7FF), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool asKeys : {false, true}) {
      SCOPED_TRACE(asKeys ? "keys" : "sections");
      tDocument document = newDocument();
      document->caseSensitive = 1;
      const std::string text = asKeys ? keysOf(c.names) : sectionsOf(c.names);
      ASSERT_EQ(iniDocReadMemory(document.get(), text.data(), text.size()), 0);
      tIniSection* section = iniSectionAt(document.get(), 1);
      for (size_t n = 0; n < c.names.size(); ++n) {
        if (asKeys) {
          ASSERT_EQ(iniFindItemPosition(document.get(), section, c.names[n].c_str()), n + 1);
        } else {
          ASSERT_EQ(iniFindSectionPosition(document.get(), c.names[n].c_str()), n + 1);
        }
      }
      const tIniIndexStats stats = iniIndexStats(asKeys ? section->keyIndex : document->sectionIndex);
      EXPECT_GE(stats.capacity, 2 * count);
      EXPECT_LE(stats.longestProbe, kIniIndexProbeBound);
      EXPECT_EQ(stats.rekeys != 0, c.rekeyed) << stats.rekeys;
    }
  }
}

TEST(iniIndex, KeysComeFromTheSourceOrVaryWithoutIt) {
  const auto fixed = [](void* buffer, size_t size) {
    std::memset(buffer, 0x5A, size);
    return true;
  };
  const tIniHashKey given = iniNewHashKey(fixed);
  EXPECT_EQ(given.k0, 0x5A5A5A5Au);
  EXPECT_EQ(given.k1, 0x5A5A5A5Au);
  const auto failing = [](void*, size_t) { return false; };
  const tIniHashKey first = iniNewHashKey(failing);
  const tIniHashKey second = iniNewHashKey(failing);
  EXPECT_TRUE(first.k0 != second.k0 || first.k1 != second.k1);
  // The system's source is there (under Wine too), and two draws of 64 bits agree only by a fault.
  uint32_t words[4] = {0, 0, 0, 0};
  EXPECT_TRUE(nWinlap::FillSystemRandom(words, sizeof words));
  EXPECT_TRUE(words[0] != 0 || words[1] != 0 || words[2] != 0 || words[3] != 0);
  const tIniHashKey a = iniNewHashKey();
  const tIniHashKey b = iniNewHashKey();
  EXPECT_TRUE(a.k0 != b.k0 || a.k1 != b.k1);
  const tIniHashKey process = iniIndexProcessKey();
  const tIniHashKey again = iniIndexProcessKey();
  EXPECT_EQ(process.k0, again.k0);
  EXPECT_EQ(process.k1, again.k1);
}

// Through the document: renaming and removing sections of a large document, the cached section
// among them; every lookup afterwards agrees with the sections as they stand.
TEST(iniIndex, DocumentFollowsRenamesAndRemovals) {
  tDocument document = newDocument();
  document->caseSensitive = 1;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  ASSERT_EQ(iniDocReadMemory(document.get(), text.data(), text.size()), 0);
  ASSERT_NE(iniFindSection(document.get(), "s5"), nullptr);  // cached
  ASSERT_EQ(iniRenameSection(document.get(), 6, " t5 "), 0);
  EXPECT_EQ(iniFindSection(document.get(), "s5"), nullptr);
  EXPECT_EQ(iniFindSectionPosition(document.get(), "t5"), 6u);
  ASSERT_EQ(iniRenameSection(document.get(), 30, "s3"), 0);  // a second s3, after the first
  EXPECT_EQ(iniFindSectionPosition(document.get(), "s3"), 4u);
  iniSectionDestroy(iniDetachSection(document.get(), 4));
  EXPECT_EQ(iniFindSectionPosition(document.get(), "s3"), 29u);
  EXPECT_EQ(iniFindSectionPosition(document.get(), "s4"), 4u);
  EXPECT_EQ(iniFindSectionPosition(document.get(), "s39"), 39u);
  const char* value = nullptr;
  ASSERT_EQ(iniGetValue(document.get(), "s3", "k", &value), 1);
  EXPECT_STREQ(value, "29");
}

}  // namespace
}  // namespace nKqTalvoren_16_2
