// The UTF-16 to UTF-8 codec that the codepage, files and library areas share: every length of
// UTF-8 form, surrogate pairs at the edges of their range, and unpaired surrogates refused
// wherever they stand, with the text before them kept.
#include "pxidrivertools/winlap/codepage/kqUtf.h"

#include <gtest/gtest.h>

namespace nKqTalvoren_16_2 {
namespace nWinlap {
namespace {

TEST(Utf16ToUtf8, WellFormedTextGetsItsUtf8Form) {
  struct tCase {
    const char* name;
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {"empty", u"", ""},
      {"one byte, last of them", u"a\x7F", "a\x7F"},
      {"two bytes, first and last", u"\x80\x7FF", "\xC2\x80\xDF\xBF"},
      {"three bytes, first, last below and above the surrogates", u"\x800\xD7FF\xE000\xFFFF",
       "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
      {"lowest pair", u"\xD800\xDC00", "\xF0\x90\x80\x80"},
      {"highest pair", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
      {"pair between text", u"x\xD83D\xDE00y", "x\xF0\x9F\x98\x80y"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "kept:";
    EXPECT_TRUE(appendUtf8(c.text.c_str(), out));
    EXPECT_EQ(out, "kept:" + c.utf8);
  }
}

TEST(Utf16ToUtf8, UnpairedSurrogatesAreRefused) {
  struct tCase {
    const char* name;
    std::u16string text;
    std::string before;  // what was converted ahead of the surrogate
  } cases[] = {
      {"high at the end", u"ab\xD800", "ab"},
      {"high before text", u"a\xDBFFz", "a"},
      {"high before high", u"\xD800\xD800\xDC00", ""},
      {"low alone", u"\xC3\xA9\xDC00", "\xC3\x83\xC2\xA9"},
      {"swapped pair", u"\xDE00\xD83D", ""},
      {"low after a pair", u"\xD83D\xDE00\xDE00", "\xF0\x9F\x98\x80"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    EXPECT_FALSE(appendUtf8(c.text.c_str(), out));
    EXPECT_EQ(out, c.before);
  }
}

TEST(Utf16ToUtf8, DecodeStopsAtTheNul) {
  uint32_t codePoint = 7;
  const char16_t nul[] = {0, u'x'};
  EXPECT_EQ(decodeUtf16(nul, codePoint), 1u);
  EXPECT_EQ(codePoint, 0u);
  // The high surrogate's NUL is read, nothing after it.
  const char16_t cut[] = {0xD800, 0, 0xDC00};
  EXPECT_EQ(decodeUtf16(cut, codePoint), 0u);
}

}  // namespace
}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
