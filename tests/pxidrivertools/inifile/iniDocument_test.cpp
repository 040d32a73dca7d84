// The document model: name comparison, section cache, storing and removing values, and the two
// value functions that the INI file class builds on.
#include <cstring>

#include "iniTestSupport.h"
#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Each pair is compared in both directions, and swapping the names must flip the sign. A null name
// sorts before a real one and equals another null.
TEST(iniCompareNames, OrdersIgnoringCaseAndOuterSpace) {
  const struct {
    const char* left;
    const char* right;
    int expected;
  } cases[] = {
      {"abc", " ABC ", 0},
      {"\tKey", "key\r\n", 0},
      {"a b", "A B", 0},
      {"a b", "a  b", 1},    // inner white space must match: 'b' after one space vs ' '
      {"abc", "abd", -1},
      {"a", "B", -1},        // ordered after upper-casing, not by raw byte
      {"ab", "abc", -1},
      {"abc ", "abc", 0},
      {"abc x", "abc", 1},
      {"", "  ", 0},
      {nullptr, "a", -1},
      {"a", nullptr, 1},
      {nullptr, nullptr, 0},
      {"\xC3\xA4", "\xC3\x84", 1},  // bytes from 0x80 are not letters
      {"\xC3\xA4", "\xC3\xA4", 0},
  };
  for (const auto& c : cases) {
    // A std::string cannot be built from a null pointer, so a placeholder is shown for it.
    SCOPED_TRACE(std::string(c.left ? c.left : "(none)") + " | " + (c.right ? c.right : "(none)"));
    EXPECT_EQ(sign(iniCompareNames(c.left, c.right)), c.expected);
    EXPECT_EQ(sign(iniCompareNames(c.right, c.left)), -c.expected);
  }
}

// Pins the settings that a document has before anything is loaded. Both line numbers start at -1,
// which stands for no line, and destroying a null document is allowed.
TEST(tIniDocument, NewDocumentHasTheDefaults) {
  tDocument document = newDocument();
  EXPECT_EQ(iniSectionCount(document.get()), 0u);
  EXPECT_EQ(document->cachedSection, nullptr);
  EXPECT_EQ(document->mergeDuplicates, 1u);
  EXPECT_EQ(document->caseSensitive, 0u);
  EXPECT_EQ(document->lastLookupLine, -1);
  EXPECT_EQ(document->lineWidth, 80);
  EXPECT_EQ(document->breakChar, 0u);
  EXPECT_EQ(document->writeFlags, 0x0Eu);
  EXPECT_EQ(document->readFlags, 0x02u);
  EXPECT_EQ(document->firstBadLine, -1);
  EXPECT_EQ(document->path, nullptr);
  EXPECT_EQ(document->pathW, nullptr);
  EXPECT_EQ(document->fileTime, 0u);
  iniDocDestroy(nullptr);
}

// The case setting is consulted at each lookup, so changing it on a filled document takes effect
// at once. With it on, outer spaces count as well as case.
TEST(tIniDocument, NameComparisonFollowsCaseSensitivity) {
  tDocument document = newDocument();
  ASSERT_EQ(iniSetValue(document.get(), "abc", "key", "1", 0), 1);
  const char* value = "seed";
  EXPECT_EQ(iniGetValue(document.get(), " ABC ", "KEY", &value), 1);
  EXPECT_STREQ(value, "1");

  document->caseSensitive = 1;
  EXPECT_EQ(iniFindSection(document.get(), " ABC "), nullptr);
  EXPECT_EQ(iniFindSection(document.get(), "abc "), nullptr);
  EXPECT_EQ(iniGetValue(document.get(), "abc", "KEY", &value), 0);
  // A failed lookup sets the output to null, so an earlier value does not survive in it.
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(iniGetValue(document.get(), "abc", "key", &value), 1);
}

TEST(tIniDocument, FindSectionTriesTheCachedSectionFirst) {
  tDocument document = newDocument();
  // "A" and "a" are the same name under the default comparison, so which one is found depends on
  // the order and on the cached section.
  tIniSection* sections[3] = {iniSectionCreate("A", 0, 1), iniSectionCreate("B", 0, 2), iniSectionCreate("a", 0, 3)};
  // Appending directly bypasses iniSetValue, which would have reused the first matching section
  // instead of adding another.
  for (tIniSection* section : sections) ASSERT_EQ(iniArrayAppend(&document->sections, section), 1);

  // With no section cached the search runs from the front, and the section it finds becomes the
  // cached one.
  EXPECT_EQ(iniFindSection(document.get(), "a"), sections[0]);
  EXPECT_EQ(document->cachedSection, sections[0]);
  document->cachedSection = sections[2];
  // The cached third section matches and wins, although the first one comes earlier in the
  // document.
  EXPECT_EQ(iniFindSection(document.get(), "A"), sections[2]);
  EXPECT_EQ(iniFindSection(document.get(), "missing"), nullptr);
  EXPECT_EQ(document->cachedSection, sections[2]) << "a failed search keeps the cache";
  // Finding B moves the cache away from both matching sections, so the next search for A starts
  // from the front again.
  EXPECT_EQ(iniFindSection(document.get(), "B"), sections[1]);
  EXPECT_EQ(iniFindSection(document.get(), "A"), sections[0]);

  // Sections are numbered from 1, so this takes out the first one.
  EXPECT_EQ(iniDetachSection(document.get(), 1), sections[0]);
  EXPECT_EQ(document->cachedSection, nullptr) << "detaching the cached section clears the cache";
  // A detached section no longer belongs to the document, so the caller has to destroy it.
  iniSectionDestroy(sections[0]);
  EXPECT_EQ(iniFindSection(document.get(), "A"), sections[2]);
}

// With merging on, a store finds its section and item by name and overwrites the item in place, or
// else adds what is missing at the end. Names and values are stored without outer spaces.
TEST(tIniDocument, SetValueStoresTrimmedValuesInNewOrExistingSections) {
  tDocument document = newDocument();
  // Sections created by a store take over the document's tag, as checked for the first section
  // below.
  document->tag = 7;
  // An empty or null name is refused before anything is created, so the section count stays at
  // zero.
  EXPECT_EQ(iniSetValue(document.get(), "", "k", "v", 0), kIniEmptyName);
  EXPECT_EQ(iniSetValue(document.get(), "S", "", "v", 0), kIniEmptyName);
  EXPECT_EQ(iniSetValue(document.get(), nullptr, "k", "v", 0), kIniEmptyName);
  EXPECT_EQ(iniSectionCount(document.get()), 0u);

  EXPECT_EQ(iniSetValue(document.get(), " First ", " a ", "  x  ", kIniDoubleQuote), 1);
  EXPECT_EQ(iniSetValue(document.get(), "Second", "b", "2", 0), 1);
  EXPECT_EQ(iniSetValue(document.get(), "first", "c", "3", kIniSingleQuote), 1);
  // This overwrites the value and quote of item a, but the item keeps its place and the spelling
  // of its key.
  EXPECT_EQ(iniSetValue(document.get(), "FIRST", "A", "y", 0), 1);
  // Line -1 marks what was stored by a call and not read from text; 39 is the character code of
  // the single quote.
  const std::vector<tSectionView> expected = {
      {"First", -1, {{"a", "y", -1, 0}, {"c", "3", -1, 39}}},
      {"Second", -1, {{"b", "2", -1, 0}}},
  };
  EXPECT_EQ(view(document.get()), expected);
  EXPECT_EQ(iniSectionAt(document.get(), 1)->tag, 7u);
  // The last store went to First, so that is the cached section, even though Second was created
  // later.
  EXPECT_EQ(document->cachedSection, iniSectionAt(document.get(), 1));
}

// With merging off, a store always appends, and lookups keep returning the older item. A new value
// for an existing key is then present but not found by name.
TEST(tIniDocument, SetValueWithoutMergingAddsItemsAndLookupFindsTheFirst) {
  tDocument document = newDocument();
  ASSERT_EQ(iniSetValue(document.get(), "S", "k", "1", 0), 1);
  ASSERT_EQ(iniSetValue(document.get(), "S", "other", "2", 0), 1);
  // Stored items have no line of their own, so lines are set by hand to make the two lookups
  // distinguishable.
  iniItemAt(iniSectionAt(document.get(), 1), 1)->line = 2;
  iniItemAt(iniSectionAt(document.get(), 1), 2)->line = 3;
  document->mergeDuplicates = 0;
  EXPECT_EQ(iniSetValue(document.get(), "S", "k", "new", 0), 1);
  const char* value = nullptr;
  EXPECT_EQ(iniGetValue(document.get(), "S", "k", &value), 1);
  EXPECT_STREQ(value, "1");
  EXPECT_EQ(document->lastLookupLine, 2);
  EXPECT_EQ(view(document.get())[0].items.back(), (tItemView{"k", "new", -1, 0}));
  EXPECT_EQ(iniGetValue(document.get(), "S", "other", &value), 1);
  EXPECT_EQ(document->lastLookupLine, 3);
  EXPECT_EQ(iniGetValue(document.get(), "S", "none", &value), 0);
  EXPECT_EQ(document->lastLookupLine, 3) << "a failed lookup keeps the last line";
}

TEST(tIniDocument, RemoveItemKeepsTheOrderOfTheRest) {
  tDocument document = newDocument();
  for (const char* key : {"one", "two", "three"}) ASSERT_EQ(iniSetValue(document.get(), "S", key, key, 0), 1);
  // An unknown key and an unknown section both return 0 and leave the document as it is.
  EXPECT_EQ(iniRemoveItem(document.get(), "S", "four"), 0);
  EXPECT_EQ(iniRemoveItem(document.get(), "T", "one"), 0);
  EXPECT_EQ(iniRemoveItem(document.get(), "s", "ONE"), 1);
  const std::vector<tSectionView> expected = {{"S", -1, {{"two", "two", -1, 0}, {"three", "three", -1, 0}}}};
  EXPECT_EQ(view(document.get()), expected);
}

TEST(tIniDocument, SetValueThatRunsOutOfMemoryChangesNothing) {
  // Every allocation of each call is made to fail in turn; the store must then leave the
  // document as it was (the sanitizer build also checks that nothing leaks).
  for (const bool newSection : {true, false}) {
    for (const bool merge : {true, false}) {
      bool stored = false;
      // Limit n lets n allocations succeed and fails the next one. The limit grows until the store
      // gets through, so each allocation has had its turn to fail; 100 only keeps the loop finite.
      for (long limit = 0; !stored && limit < 100; ++limit) {
        SCOPED_TRACE("new section " + std::to_string(newSection) + " merge " + std::to_string(merge) + " limit " +
                     std::to_string(limit));
        tDocument document = newDocument();
        ASSERT_EQ(iniSetValue(document.get(), "S", "k", "old", 0), 1);
        document->mergeDuplicates = merge;
        const std::vector<tSectionView> before = view(document.get());
        int result;
        {
          // The limit covers just the store. Building the document and the views needs memory too
          // and must stay outside this block.
          tAllocationLimit failing(limit);
          result = iniSetValue(document.get(), newSection ? "T" : "S", "k", "new", 0);
        }
        stored = result == 1;
        if (stored) {
          const tSectionView target = view(document.get()).back();
          // Two items are expected only when an existing section is stored to without merging,
          // since the old item then stays in front of the new one.
          ASSERT_EQ(target.items.size(), newSection || merge ? 1u : 2u);
          EXPECT_EQ(target.items.back(), (tItemView{"k", "new", -1, 0}));
        } else {
          // Running out of memory may be reported by either value, so callers should test for 1
          // and not for one particular failure.
          EXPECT_TRUE(result == 0 || result == kIniOutOfMemory) << result;
          EXPECT_EQ(view(document.get()), before);
          // A new section must not be left behind empty when creating its item fails.
          EXPECT_EQ(iniFindSection(document.get(), "T"), nullptr);
        }
      }
      // Without this check, a store that failed at every limit would pass unnoticed.
      EXPECT_TRUE(stored);
    }
  }
}

// Magnitude and sign are returned separately, so both 4294967295 and -2147483648 fit. White space
// is allowed outside the number but not after the sign, and 4294967296 is refused instead of
// wrapping to 0.
TEST(iniParseDecimal, AcceptsOnlyStrictDecimals) {
  const struct {
    const char* text;
    int ok;
    uint32_t magnitude;
    int negative;
  } cases[] = {
      {" 42 ", 1, 42, 0},       {"+7", 1, 7, 0},          {"-0", 1, 0, 1},
      {"4294967295", 1, 4294967295u, 0},                  {"-2147483648", 1, 2147483648u, 1},
      {"\t0007\n", 1, 7, 0},    {"00000000000000012", 1, 12, 0},
      {"4294967296", 0, 0, 0},  {"99999999999", 0, 0, 0}, {"- 5", 0, 0, 0},
      {"5-", 0, 0, 0},          {"", 0, 0, 0},            {"   ", 0, 0, 0},
      {"0x10", 0, 0, 0},        {"1 2", 0, 0, 0},         {"+-1", 0, 0, 0},
      {"--1", 0, 0, 0},         {"-", 0, 0, 0},           {"12abc", 0, 0, 0},
      {"1.0", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // The outputs start with odd values, which must still be there after a refusal.
    uint32_t magnitude = 12345;
    int negative = 77;
    ASSERT_EQ(iniParseDecimal(c.text, &magnitude, &negative), c.ok);
    EXPECT_EQ(magnitude, c.ok ? c.magnitude : 12345u);
    EXPECT_EQ(negative, c.ok ? c.negative : 77);
  }
}

// Tab and line feed get short escapes, while other control characters, carriage return included,
// become two hex digits. Single quotes and bytes from 0x80 pass unchanged, so UTF-8 text stays
// readable.
TEST(iniEscapeString, EscapesControlCharactersQuotesAndBackslashes) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain", "plain"},
      {"a\tb", "a\\tb"},
      {"line\n", "line\\n"},
      {"\r", "\\x0d"},
      {"a\\b", "a\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"'\xC3\xA4\xFF", "'\xC3\xA4\xFF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    char* escaped = nullptr;
    // Success is 0 here, unlike the store and lookup functions, which return 1.
    ASSERT_EQ(iniEscapeString(c.text, &escaped), 0);
    EXPECT_STREQ(escaped, c.escaped);
    // The result is newly allocated and the caller must release it with iniFree.
    iniFree(escaped);
  }
  char* untouched = nullptr;
  // With no allocation allowed, the call must fail and leave the caller's pointer as it was.
  tAllocationLimit failing(0);
  EXPECT_EQ(iniEscapeString("x", &untouched), kIniOutOfMemory);
  EXPECT_EQ(untouched, nullptr);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
