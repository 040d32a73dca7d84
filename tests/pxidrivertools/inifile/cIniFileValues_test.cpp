// Typed values of the INI file class: texts, hexadecimal and decimal numbers, lists.
#include <limits>

#include "cIniFileTestSupport.h"
#include "pxidrivertools/inifile/tListAppend.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// Checks how cIniFile turns stored text into numbers, strings and lists and back, and which code
// and site line each refusal carries. The table tests pass each row through openValue, which
// rewrites one scratch file and reopens the shared m_File, so a row starts from a document holding
// only its own value. Output variables start from a sentinel such as 77, 99 or "kept", which shows
// whether a reader left them alone or appended to them. The setter tests go on to Save and a
// second cIniFile, so that stored text is judged by what comes back from disk. One test needs no
// file: it drives appendToList with an allocator that allows two elements.
class tIniValuesTest : public tIniFileTest {
 protected:
  // Opens a file with one section "S" holding the key "k" with the given text after "k = ".
  void openValue(const std::string& valueText) {
    // The text goes in raw, so a row decides itself about quotes and padding: "\"12\"" writes k =
    // "12" with the quotes. A failed assertion here only leaves this helper; the calling test
    // carries on with its next line.
    ASSERT_TRUE(hasStatus(open(m_File, "[S]\nk = " + valueText + "\n"), 0, 0));
  }
  cIniFile m_File;
};

TEST_F(tIniValuesTest, GetI32ReadsSignedDecimalsInRangeAndLeavesTheValueOnRejection) {
  const struct {
    const char* text;
    int32_t code;
    uint32_t line;
    // Used only where code is 0. The zero in the refused rows is filler, because the check then
    // expects the sentinel.
    int32_t value;
  } cases[] = {
      {"-2147483648", 0, 0, INT32_MIN},
      {"2147483647", 0, 0, INT32_MAX},
      {"2147483648", kStatusInvalidNumber, 805, 0},
      {"-2147483649", kStatusInvalidNumber, 805, 0},
      {"99999999999", kStatusInvalidNumber, 805, 0},
      {" 12 ", 0, 0, 12},
      {"\"12\"", 0, 0, 12},
      {"+5", 0, 0, 5},
      {"-0", 0, 0, 0},
      {"12abc", kStatusInvalidNumber, 805, 0},
      {"0x10", kStatusInvalidNumber, 805, 0},
      {"\"  \"", kStatusKeyNotFound, 813, 0},
      {"\"\"", kStatusKeyNotFound, 813, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    openValue(c.text);
    // 77 is no row's expected value, so a reader that writes its output before refusing the text
    // is caught.
    int32_t value = 77;
    tStatus status;
    m_File.GetI32("S", "k", value, status);
    EXPECT_TRUE(hasStatus(status, c.code, c.line));
    EXPECT_EQ(value, c.code == 0 ? c.value : 77);
  }
  // An absent key gives the same code and line as a value of quoted blanks, so a caller cannot
  // tell the two apart by the status.
  tStatus missing;
  int32_t value = 77;
  m_File.GetI32("S", "other", value, missing);
  EXPECT_TRUE(hasStatus(missing, kStatusKeyNotFound, 813));
}

// The sign itself is refused, not just a negative result: "-0" fails although it would be zero,
// while "+0" passes. 4294967295 is the last value accepted, and 4294967296 is refused rather than
// wrapped to 0.
TEST_F(tIniValuesTest, GetU32RejectsAnyMinusSignAndOverflowAndLeavesTheValue) {
  const struct {
    const char* text;
    int32_t code;
    uint32_t line;
    uint32_t value;
  } cases[] = {
      {"4294967295", 0, 0, UINT32_MAX},
      {"4294967296", kStatusInvalidNumber, 900, 0},
      {"-0", kStatusInvalidNumber, 900, 0},
      {"-1", kStatusInvalidNumber, 900, 0},
      {"+0", 0, 0, 0},
      {"007", 0, 0, 7},
      {"1 2", kStatusInvalidNumber, 900, 0},
      {"\" \"", kStatusKeyNotFound, 908, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    openValue(c.text);
    uint32_t value = 77;
    tStatus status;
    m_File.GetU32("S", "k", value, status);
    EXPECT_TRUE(hasStatus(status, c.code, c.line));
    EXPECT_EQ(value, c.code == 0 ? c.value : 77u);
  }
  // Here the section is missing instead of the key, and the status is the same.
  uint32_t value = 77;
  tStatus missing;
  m_File.GetU32("T", "k", value, missing);
  EXPECT_TRUE(hasStatus(missing, kStatusKeyNotFound, 908));
}

TEST_F(tIniValuesTest, GetHexReadsLeadingHexDigitsWithOrWithoutPrefix) {
  const struct {
    const char* text;
    int32_t code;
    uint32_t line;
    uint32_t value;
  } cases[] = {
      {"0x1F", 0, 0, 31},      {"1f", 0, 0, 31},        {"\"0xff\"", 0, 0, 255},
      {"FFFFFFFF", 0, 0, UINT32_MAX},                   {"10 junk", 0, 0, 16},
      {"zz", kStatusValueNotAllowed, 714, 0},           {"\"\"", kStatusValueNotAllowed, 714, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    openValue(c.text);
    uint32_t value = 77;
    tStatus status;
    m_File.GetHex("S", "k", value, status);
    EXPECT_TRUE(hasStatus(status, c.code, c.line));
    EXPECT_EQ(value, c.code == 0 ? c.value : 77u);
  }
  // The line for a missing key is 554, as for GetString and GetStringList, not a line of its own
  // as in GetI32 and GetU32.
  uint32_t value = 77;
  tStatus missing;
  m_File.GetHex("S", "none", value, missing);
  EXPECT_TRUE(hasStatus(missing, kStatusKeyNotFound, 554));
}

// Names the file cannot carry are refused by every setter with -313319 at its line, and nothing
// is stored: each would come back as another name, or be lost, after Save and Open.
TEST_F(tIniValuesTest, SettersRefuseNamesTheFileCannotCarry) {
  const struct {
    const char* why;
    const char* section;
    const char* key;
  } refused[] = {
      {"key holds the separator", "S", "a=b"},
      {"key of a continuation line", "S", "Bus Line1"},
      {"key of a later continuation line", "S", "Bus Line0002"},
      {"key reads as a header", "S", "[x"},
      {"key reads as a comment", "S", ";x"},
      {"key with a line end", "S", "a\nb"},
      {"key with a carriage return", "S", "a\rb"},
      {"padded key", "S", " new"},
      {"key ending in white space", "S", "new\t"},
      {"empty key", "S", ""},
      {"section name holds ]", "a]b", "new"},
      {"section name with a line end", "a\nb", "new"},
      {"padded section name", " S", "new"},
      {"headerless section made in memory", "(null)", "new"},
      {"empty section name", "", "new"},
  };
  // The expected line goes with the setter, not with the kind of name: SetHex and SetStringList
  // report 610 just as SetString does, while SetI32 and SetU32 have their own lines.
  const struct {
    const char* name;
    uint32_t line;
    // The lambdas capture nothing, so they convert to plain function pointers with one signature.
    // That lets each of the 15 names meet each of the 5 setters.
    void (*set)(cIniFile& file, const char* section, const char* key, tStatus& status);
  } setters[] = {
      {"SetString", 610, [](cIniFile& f, const char* s, const char* k, tStatus& st) { f.SetString(s, k, "v", st); }},
      {"SetHex", 610, [](cIniFile& f, const char* s, const char* k, tStatus& st) { f.SetHex(s, k, 1, st); }},
      {"SetI32", 861, [](cIniFile& f, const char* s, const char* k, tStatus& st) { f.SetI32(s, k, -1, st); }},
      {"SetU32", 956, [](cIniFile& f, const char* s, const char* k, tStatus& st) { f.SetU32(s, k, 1, st); }},
      {"SetStringList", 610,
       [](cIniFile& f, const char* s, const char* k, tStatus& st) { f.SetStringList(s, k, {"a", "b"}, st); }},
  };
  for (const auto& c : refused) {
    for (const auto& setter : setters) {
      SCOPED_TRACE(std::string(c.why) + ", " + setter.name);
      // Reopened for every pair, so the checks below start from the single section "S" with the
      // key "k" and cannot see leftovers of an earlier setter.
      openValue("1");
      tStatus status;
      setter.set(m_File, c.section, c.key, status);
      EXPECT_TRUE(hasStatus(status, kStatusWriteFailed, setter.line));
      tStatus check;
      tStringVector names;
      m_File.GetSectionNames(names, check);
      EXPECT_EQ(names, tStringVector{"S"});
      EXPECT_FALSE(m_File.HasKey("S", c.key, check));
      // Looks for a name stored after trimming: " new" in "S", or "new" in the section " S", would
      // turn up here as "new" in "S".
      EXPECT_FALSE(m_File.HasKey("S", "new", check));
    }
  }
  // The same names pass where they are carried: a key with inner spaces and " Line" not ending a
  // number, a section "(null)" that a file named so.
  ASSERT_TRUE(hasStatus(open(m_File, "[(null)]\nx = 1\n"), 0, 0));
  tStatus status;
  m_File.SetString("(null)", "Bus Line", "v", status);
  m_File.SetString("(null)", "Power Line1x", "w", status);
  m_File.SetI32("(null)", "a b", 2, status);
  ASSERT_TRUE(hasStatus(status, 0, 0));
  m_File.Save(status);
  cIniFile reread;
  // A second object reads the file, so the values below come from disk and not from the memory of
  // m_File.
  reread.Open(path().c_str(), 0, status);
  std::string value;
  reread.GetString("(null)", "Bus Line", value, status);
  EXPECT_EQ(value, "v");
  reread.GetString("(null)", "Power Line1x", value, status);
  EXPECT_EQ(value, "w");
  reread.GetString("(null)", "a b", value, status);
  EXPECT_EQ(value, "2");
  EXPECT_TRUE(hasStatus(status, 0, 0));
}

// A rename takes the section a lookup gives, the cached one first: after the third section was
// renamed onto the first one's name, renaming that name again renames the third.
TEST_F(tIniValuesTest, RenameTakesTheCachedSectionOfARepeatedName) {
  ASSERT_TRUE(hasStatus(open(m_File, "[A]\na=1\n[B]\nb=2\n[C]\nc=3\n"), 0, 0));
  tStatus status;
  EXPECT_TRUE(m_File.HasSection("C", status));
  m_File.RenameSection("C", "A", status);
  // At this point the names are A, B, A. Taking the first match would give Z, B, A; the expected
  // order A, B, Z shows that the third section was meant.
  m_File.RenameSection("A", "Z", status);
  tStringVector names;
  m_File.GetSectionNames(names, status);
  EXPECT_EQ(names, (tStringVector{"A", "B", "Z"}));
  std::string value;
  // The contents confirm the order: Z holds c=3 from the old C, and A still holds its own a=1.
  m_File.GetString("Z", "c", value, status);
  EXPECT_EQ(value, "3");
  m_File.GetString("A", "a", value, status);
  EXPECT_EQ(value, "1");
  EXPECT_TRUE(hasStatus(status, 0, 0));
}

TEST_F(tIniValuesTest, RenameRefusesNamesTheFileCannotCarry) {
  // Three blanks are refused like the empty name, since a new name is trimmed first: another test
  // renames a section to "  A  " and finds it as "A".
  for (const char* name : {"a]b", "a\nb", "", "   ", "(null)"}) {
    SCOPED_TRACE(name);
    openValue("1");
    tStatus status;
    m_File.RenameSection("S", name, status);
    EXPECT_TRUE(hasStatus(status, kStatusWriteFailed, 503));
    tStatus check;
    EXPECT_TRUE(m_File.HasSection("S", check));
  }
}

TEST_F(tIniValuesTest, SettersStoreTextThatSavesAndReadsBack) {
  openValue("1");
  tStatus status;
  m_File.SetString("S", "path", "C:\\dir\\file", status);
  // Outer blanks are dropped, and the tab and the quotes inside are written as escapes, which
  // gives "a\tb \"q\"" in the file.
  m_File.SetString("S", "tabbed", "  a\tb \"q\"  ", status);
  // A null text is stored as an empty string; the key still appears in the file.
  m_File.SetString("S", "none", nullptr, status);
  m_File.SetStringW("S", "wide", u"\u00e9t\u00e9 \u20ac", status);
  // Zero is written as a bare "0", while 255 gets the prefix: "0xff".
  m_File.SetHex("S", "zero", 0, status);
  m_File.SetHex("S", "ff", 255, status);
  m_File.SetI32("S", "negative", INT32_MIN, status);
  m_File.SetU32("S", "max", UINT32_MAX, status);
  m_File.SetI32List("S", "numbers", tI32List{1, -2, 3}, status);
  // The pieces are joined with commas and nothing else, so the blank of " b" stays and the empty
  // last piece leaves only a trailing comma: "a, b,".
  m_File.SetStringList("S", "names", tStringList{"a", " b", ""}, status);
  m_File.SetStringListW("S", "wideNames", tStringListW{u"\u00e4", u"x"}, status);
  m_File.SetI32List("S", "noNumbers", tI32List{}, status);
  m_File.Save(status);
  ASSERT_TRUE(hasStatus(status, 0, 0));
  // Comparing the whole file also fixes the order of the keys, the CR LF line ends and the
  // quoting: SetI32 and SetU32 write bare numbers, whereas hex values, texts and lists are quoted.
  EXPECT_EQ(readBytes(path()),
            "[S]\r\nk = 1\r\npath = \"C:\\\\dir\\\\file\"\r\ntabbed = \"a\\tb \\\"q\\\"\"\r\nnone = \"\"\r\n"
            "wide = \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\"\r\nzero = \"0\"\r\nff = \"0xff\"\r\nnegative = -2147483648\r\n"
            "max = 4294967295\r\nnumbers = \"1,-2,3\"\r\nnames = \"a, b,\"\r\nwideNames = \"\xC3\xA4,x\"\r\n"
            "noNumbers = \"\"\r\n");

  // Escapes are never decoded: what was stored comes back, before and after reopening.
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen);
    cIniFile reread;
    // The first round reads the object that did the storing, the second a fresh one loaded from
    // the saved file; both must give the same values.
    cIniFile& file = reopen ? reread : m_File;
    if (reopen) reread.Open(path().c_str(), 0, status);
    std::string text;
    std::u16string wide;
    file.GetString("S", "path", text, status);
    EXPECT_EQ(text, "C:\\\\dir\\\\file");
    file.GetStringW("S", "wide", wide, status);
    EXPECT_EQ(wide, u"\u00e9t\u00e9 \u20ac");
    uint32_t hex = 0;
    file.GetHex("S", "ff", hex, status);
    EXPECT_EQ(hex, 255u);
    int32_t negative = 0;
    file.GetI32("S", "negative", negative, status);
    EXPECT_EQ(negative, INT32_MIN);
    tI32List numbers;
    file.GetI32List("S", "numbers", numbers, status);
    EXPECT_EQ(numbers, (tI32List{1, -2, 3}));
    tStringListW wideNames;
    file.GetStringListW("S", "wideNames", wideNames, status);
    EXPECT_EQ(wideNames, (tStringListW{u"\u00e4", u"x"}));
    EXPECT_TRUE(hasStatus(status, 0, 0));
  }
}

// An empty piece counts at the start or in the middle but not at the end: ",a" gives an empty
// piece and "a", while "a," gives "a" alone. A list whose last piece is empty therefore comes back
// one piece shorter after being stored.
TEST_F(tIniValuesTest, StringListsSplitAtEveryComma) {
  const struct {
    const char* text;
    tStringList pieces;
  } cases[] = {
      {"a, b", {"a", " b"}}, {"a,", {"a"}},           {",a", {"", "a"}},         {"\"\"", {}},
      {"a,,b", {"a", "", "b"}}, {"\",\"", {""}},      {"\" a , b \"", {" a ", " b "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    openValue(c.text);
    // The seed must still be in front afterwards: the reader appends and does not clear the list
    // for its caller.
    tStringList values = {"kept"};
    tStatus status;
    m_File.GetStringList("S", "k", values, status);
    EXPECT_TRUE(hasStatus(status, 0, 0));
    tStringList expected = c.pieces;
    expected.push_front("kept");
    EXPECT_EQ(values, expected);
  }
  tStringList values = {"kept"};
  tStatus missing;
  m_File.GetStringList("S", "none", values, missing);
  EXPECT_TRUE(hasStatus(missing, kStatusKeyNotFound, 554));
  EXPECT_EQ(values, tStringList{"kept"});
}

// Each piece is read by its leading number, so "7abc" gives 7, which GetI32 would refuse. A piece
// without a number ends the reading, and the numbers before it stay in the list: "1,,2" leaves 1
// and reports an error.
TEST_F(tIniValuesTest, I32ListsStopAtTheFirstBadPiece) {
  const struct {
    const char* text;
    tI32List numbers;
    int32_t code;
  } cases[] = {
      {"1, 2", {1, 2}, 0},
      {"1,,2", {1}, kStatusValueNotAllowed},
      {"7abc,8", {7, 8}, 0},
      {"x,1", {}, kStatusValueNotAllowed},
      {"-5,", {-5}, 0},
      {"\"\"", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    openValue(c.text);
    tI32List values = {99};
    tStatus status;
    m_File.GetI32List("S", "k", values, status);
    EXPECT_TRUE(hasStatus(status, c.code, 1017));
    tI32List expected = c.numbers;
    expected.push_front(99);
    EXPECT_EQ(values, expected);
  }
}

// An allocator whose lists hold at most two elements.
template <class T>
struct tTinyAllocator : std::allocator<T> {
  // A list allocates nodes, not elements, and rebinds its allocator for them. Where std::allocator
  // still has a rebind member, the inherited one would lead back to std::allocator and lose the
  // limit of two.
  template <class U>
  struct rebind {
    using other = tTinyAllocator<U>;
  };
  // Has to be declared, since the converting constructor below suppresses the implicit one.
  tTinyAllocator() = default;
  // Lets the list build its node allocator from the element allocator; there is no state to carry
  // over.
  template <class U>
  tTinyAllocator(const tTinyAllocator<U>&) {}
  size_t max_size() const { return 2; }
};

TEST(appendToList, BeyondTheMaximumSizeRaisesListTooLong) {
  std::list<int, tTinyAllocator<int>> list;
  // Makes sure the library takes its limit from the allocator. Otherwise the third append would
  // simply succeed and the test would say nothing about the limit.
  ASSERT_EQ(list.max_size(), 2u);
  nKqPxiDriverTools_1_0::appendToList(list, 1);
  nKqPxiDriverTools_1_0::appendToList(list, 2);
  try {
    nKqPxiDriverTools_1_0::appendToList(list, 3);
    ADD_FAILURE() << "no exception";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), "list too long");
  }
  // The refused element must not be left in the list.
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(tIniValuesTest, StoresThatTheEngineCannotKeepAreReported) {
  // With allocations failing from each point on, every setter either stores its value or
  // reports -313319 at its own line and leaves the value as it was.
  const struct {
    const char* name;
    uint32_t line;
    void (*set)(cIniFile&, tStatus&);
    const char* stored;
  } setters[] = {
      {"SetString", 610, [](cIniFile& f, tStatus& s) { f.SetString("S", "k5", "new", s); }, "new"},
      {"SetI32", 861, [](cIniFile& f, tStatus& s) { f.SetI32("S", "k5", -4, s); }, "-4"},
      {"SetU32", 956, [](cIniFile& f, tStatus& s) { f.SetU32("S", "k5", 4, s); }, "4"},
      {"SetStringList", 610, [](cIniFile& f, tStatus& s) { f.SetStringList("S", "k5", {"a", "b"}, s); }, "a,b"},
      {"SetI32List", 610, [](cIniFile& f, tStatus& s) { f.SetI32List("S", "k5", {1, 2}, s); }, "1,2"},
  };
  for (const auto& setter : setters) {
    bool stored = false;
    // The limit grows until the setter gets through, so the failure moves one step further each
    // round. The bound of 50 ends the loop for a setter that never succeeds, which the check after
    // the loop then reports.
    for (long limit = 0; !stored && limit < 50; ++limit) {
      SCOPED_TRACE(std::string(setter.name) + " limit " + std::to_string(limit));
      // Four items fill the section's first block, so the fifth must grow it.
      ASSERT_TRUE(hasStatus(open(m_File, "[S]\nk1=1\nk2=2\nk3=3\nk4=4\n"), 0, 0));
      tStatus status;
      {
        // The inner scope ends the limit before the lookup and the checks, which need memory of
        // their own.
        tAllocationLimit failing(limit);
        setter.set(m_File, status);
      }
      std::string value;
      // The lookup has its own status, so the one left by the setter can still be checked.
      tStatus lookup;
      m_File.GetString("S", "k5", value, lookup);
      stored = status.getCode() == 0;
      if (stored) {
        EXPECT_EQ(value, setter.stored);
      } else {
        EXPECT_TRUE(hasStatus(status, kStatusWriteFailed, setter.line));
        // "k5" did not exist before the call, so being left as it was means it is still not found.
        EXPECT_TRUE(hasStatus(lookup, kStatusKeyNotFound, 554));
      }
    }
    EXPECT_TRUE(stored) << setter.name;
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
