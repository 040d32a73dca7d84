// The written text: CR LF lines, separators, quotes, blank lines between sections, and long
// values as numbered continuation lines that the reader joins back.
#include <cstring>

#include "iniFileTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// The lines of CR LF text; fails the test on a lone CR or LF.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The search resumes two characters behind each hit, past the CR LF. For "a\r\nb\r\n" it yields
  // a and b and leaves start at 6, the size of the text; anything behind the last CR LF leaves
  // start short of it. An empty text passes with no lines.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    out.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
  for (const std::string& line : out) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  return out;
}

// Writes one item outside any document. With a result pointer the caller judges the code itself;
// without one a negative code fails the test here, so cases that expect an error must pass the
// pointer.
std::string writeItem(const char* key, const std::string& value, uint32_t quote, int32_t width, uint32_t breakChar,
                      uint32_t flags, int32_t* result = nullptr) {
  // The item only borrows key and value, which outlive the call below. The casts are needed
  // because its fields are not const.
  tIniItem item = {const_cast<char*>(key), const_cast<char*>(value.c_str()), -1, quote};
  tStringSink out;
  const int32_t written = iniWriteItem(&item, &out.sink, width, breakChar, flags);
  if (result != nullptr) *result = written;
  else EXPECT_GE(written, 0);
  return out.text;
}

TEST(iniWriteText, WritesEveryLfAsCrLf) {
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {{"a\nb", "a\r\nb"}, {"\n", "\r\n"}, {"x\n\ny\n", "x\r\n\r\ny\r\n"}, {"plain", "plain"}, {"", ""},
               {"a\rb", "a\rb"}};
  for (const auto& c : cases) {
    tStringSink out;
    EXPECT_EQ(iniWriteText(&out.sink, c.text), 0);
    EXPECT_EQ(out.text, c.bytes);
  }
  // A null text is written as nothing and counts as success.
  tStringSink none;
  EXPECT_EQ(iniWriteText(&none.sink, nullptr), 0);
  EXPECT_EQ(none.text, "");
  // The text grows to 8 bytes, as both LFs gain a CR, so each of these limits cuts it off
  // somewhere, also between a CR and its LF.
  for (size_t limit = 0; limit < 7; ++limit) {
    tStringSink shortSink;
    shortSink.limit = limit;
    EXPECT_EQ(iniWriteText(&shortSink.sink, "ab\ncd\n"), kIniWriteFailed) << limit;
  }
}

// The width counts everything on the line but its CR LF: the key, separator and opening quote of
// Key = " take 7 characters and the closing quote 1, so 32 characters of value fill a width of 40
// exactly. A width of -1 never splits, and an LF inside a value turns into CR LF as in any other
// text.
TEST(iniWriteItem, OneLineWithSeparatorAndQuotes) {
  EXPECT_EQ(writeItem("Type", "Embedded", kIniDoubleQuote, 80, 0, kIniWriteSpacedEquals), "Type = \"Embedded\"\r\n");
  EXPECT_EQ(writeItem("Type", "Embedded", kIniSingleQuote, 80, 0, 0), "Type='Embedded'\r\n");
  EXPECT_EQ(writeItem("Key", "", kIniNoQuote, 80, 0, kIniWriteSpacedEquals), "Key = \r\n");
  EXPECT_EQ(writeItem("Key", "a\nb", kIniNoQuote, 80, 0, 0), "Key=a\r\nb\r\n");
  EXPECT_EQ(writeItem("K", std::string(5000, 'v'), kIniDoubleQuote, -1, 0, 0), "K=\"" + std::string(5000, 'v') + "\"\r\n");
  // A line of exactly the width stays whole; one more character splits it.
  EXPECT_EQ(writeItem("Key", std::string(32, 'v'), kIniDoubleQuote, 40, 0, kIniWriteSpacedEquals),
            "Key = \"" + std::string(32, 'v') + "\"\r\n");
  EXPECT_EQ(lines(writeItem("Key", std::string(33, 'v'), kIniDoubleQuote, 40, 0, kIniWriteSpacedEquals)).size(), 2u);
}

TEST(iniWriteItem, SplitsLongValuesIntoContinuationLines) {
  // The running alphabet makes a piece that starts at the wrong place differ from the expected
  // one, which a repeated single letter would hide.
  std::string value;
  for (int i = 0; i < 100; ++i) value += char('a' + i % 26);
  // The start Desc Line0001 = " takes 17 characters and the closing quote 1, leaving 22 of 40 for
  // the value. Hence 100 characters give four lines of 22 and a last one of 12.
  const std::vector<std::string> quoted = lines(writeItem("Desc", value, kIniDoubleQuote, 40, 0, kIniWriteSpacedEquals));
  ASSERT_EQ(quoted.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const size_t pieceLength = i < 4 ? 22 : 12;
    EXPECT_EQ(quoted[i], "Desc Line000" + std::to_string(i + 1) + " = \"" + value.substr(i * 22, pieceLength) + "\"");
    if (i < 4) {
      EXPECT_EQ(quoted[i].size(), 40u);
    }
  }
  // Without quotes 24 characters fit on a line, so four lines hold 96 and the fifth holds the
  // remaining 4.
  const std::vector<std::string> plain = lines(writeItem("Desc", value, kIniNoQuote, 40, 0, kIniWriteSpacedEquals));
  ASSERT_EQ(plain.size(), 5u);
  EXPECT_EQ(plain[0], "Desc Line0001 = " + value.substr(0, 24));
  EXPECT_EQ(plain[4], "Desc Line0005 = " + value.substr(96));
  // The pieces keep their 22 characters although the separator is two shorter: the room is
  // reckoned as if the equals sign had its spaces, and the line ends at 38 instead of 40.
  const std::vector<std::string> tight = lines(writeItem("Desc", value, kIniDoubleQuote, 40, 0, 0));
  EXPECT_EQ(tight[0], "Desc Line0001=\"" + value.substr(0, 22) + "\"");
  EXPECT_EQ(tight[0].size(), 38u);
}

TEST(iniWriteItem, BreakCharacterEndsPieces) {
  // Window of 22 characters: a piece ends just after the last comma within it.
  const std::string value = "alpha,beta,gamma,delta,epsilon,zeta,eta,theta-iota-kappa-lambda-mu,nu";
  // The first window, alpha,beta,gamma,delta, is cut behind its last comma at 17 characters. The
  // fourth, theta-iota-kappa-lambd, has no comma and is cut at the full 22. The rest, a-mu,nu,
  // fits on a line and is not broken at its comma.
  const std::vector<std::string> written = lines(writeItem("Desc", value, kIniDoubleQuote, 40, ',', kIniWriteSpacedEquals));
  const std::vector<std::string> expected = {
      "Desc Line0001 = \"alpha,beta,gamma,\"",      "Desc Line0002 = \"delta,epsilon,zeta,\"",
      "Desc Line0003 = \"eta,\"",                   "Desc Line0004 = \"theta-iota-kappa-lambd\"",
      "Desc Line0005 = \"a-mu,nu\"",
  };
  EXPECT_EQ(written, expected);
}

// The start Type Line0001 = already takes all 16 characters with its trailing space, so no
// character of the value would fit, with or without quotes. This is found out before the first
// byte goes out, so the text stays empty.
TEST(iniWriteItem, WidthTooSmallWritesNothing) {
  int32_t result = 0;
  EXPECT_EQ(writeItem("Type", std::string(20, 'v'), kIniDoubleQuote, 16, 0, kIniWriteSpacedEquals, &result), "");
  EXPECT_EQ(result, kIniLineTooNarrow);
  EXPECT_EQ(writeItem("Type", std::string(20, 'v'), kIniNoQuote, 16, 0, kIniWriteSpacedEquals, &result), "");
  EXPECT_EQ(result, kIniLineTooNarrow);
  // The width is fine for a value that needs no continuation: the whole line takes 10 characters.
  EXPECT_EQ(writeItem("Type", "v", kIniDoubleQuote, 16, 0, kIniWriteSpacedEquals, &result), "Type = \"v\"\r\n");
  // Only -1 was seen to mean unlimited above; -7 is a width like any other and too narrow even for
  // one character.
  EXPECT_EQ(writeItem("Type", "v", kIniNoQuote, -7, 0, 0, &result), "");
  EXPECT_EQ(result, kIniLineTooNarrow);
}

TEST(iniWriteDocument, BlankLinesBetweenSections) {
  tDocument empty = newDocument();
  EXPECT_EQ(written(empty.get()), "");

  tDocument memory = newDocument();
  ASSERT_EQ(iniSetValue(memory.get(), "A", "a", "1", 0), 1);
  ASSERT_EQ(iniSetValue(memory.get(), "B", "b", "2", kIniDoubleQuote), 1);
  // The blank line separates: it stands neither before the first section nor behind the last.
  EXPECT_EQ(written(memory.get()), "[A]\r\na = 1\r\n\r\n[B]\r\nb = \"2\"\r\n");
  memory->writeFlags = 0;
  EXPECT_EQ(written(memory.get()), "[A]\r\na=1\r\n\r\n[B]\r\nb=\"2\"\r\n");

  tDocument compact = newDocument();
  ASSERT_EQ(load(compact.get(), "[F1]\nx=1\n[F2]\ny=2\n"), 0);
  // Sections added after the load did not come from a text. The compact flag drops the blank line
  // only before sections that did, so F2 follows F1 directly while New and Newer each keep theirs.
  ASSERT_EQ(iniSetValue(compact.get(), "New", "z", "3", 0), 1);
  ASSERT_EQ(iniSetValue(compact.get(), "Newer", "w", "4", 0), 1);
  compact->writeFlags = kIniWriteSpacedEquals | kIniWriteCompactFileSections;
  EXPECT_EQ(written(compact.get()), "[F1]\r\nx = 1\r\n[F2]\r\ny = 2\r\n\r\n[New]\r\nz = 3\r\n\r\n[Newer]\r\nw = 4\r\n");
}

TEST(iniWriteDocument, NullSectionFromMemoryHasNoHeader) {
  tDocument orphans = newDocument();
  orphans->readFlags |= kIniReadColonAndOrphans;
  ASSERT_EQ(load(orphans.get(), "x=1\n[S]\ny=2\n"), 0);
  // The orphans' section opens the text, so it can do without a header: its items read back as
  // orphans again.
  EXPECT_EQ(written(orphans.get()), "x = 1\r\n\r\n[S]\r\ny = 2\r\n");
  orphans->writeFlags |= kIniWriteCompactFileSections;
  // The name (null) finds the section the load made for the orphans, so z joins x there and no
  // second section appears.
  ASSERT_EQ(iniSetValue(orphans.get(), "(null)", "z", "3", 0), 1);
  EXPECT_EQ(written(orphans.get()), "x = 1\r\nz = 3\r\n[S]\r\ny = 2\r\n");

  // A file's own "[(null)]" section keeps its header, so its items do not move into the
  // section before it when the file is read back.
  tDocument named = newDocument();
  ASSERT_EQ(load(named.get(), "[A]\nx=1\n[(null)]\ny=2\n"), 0);
  const std::string text = written(named.get());
  EXPECT_EQ(text, "[A]\r\nx = 1\r\n\r\n[(null)]\r\ny = 2\r\n");
  tDocument reread = newDocument();
  ASSERT_EQ(load(reread.get(), text), 0);
  const std::vector<tSectionView> expected = {{"A", 1, {{"x", "1", 2, 0}}}, {"(null)", 4, {{"y", "2", 5, 0}}}};
  EXPECT_EQ(view(reread.get()), expected);
}

// Here the section is made in memory but stands behind A. Leaving out its header, as for one at
// the start, would hand y to A on reading, so the header must be written, in compact form too.
TEST(iniWriteDocument, NullSectionAfterAnotherKeepsItsItemsWhenReadBack) {
  for (const uint32_t flags : {kIniWriteSpacedEquals, kIniWriteSpacedEquals | kIniWriteCompactFileSections}) {
    SCOPED_TRACE(flags);
    tDocument document = newDocument();
    ASSERT_EQ(iniSetValue(document.get(), "A", "x", "1", 0), 1);
    ASSERT_EQ(iniSetValue(document.get(), "(null)", "y", "2", 0), 1);
    ASSERT_EQ(iniSetValue(document.get(), "B", "z", "3", 0), 1);
    document->writeFlags = flags;
    const std::string text = written(document.get());
    EXPECT_NE(text.find("[(null)]\r\ny = 2\r\n"), std::string::npos) << text;
    // The written header must work for readers with and without the orphan flag, as the writer
    // cannot know which will follow.
    for (const uint32_t readFlags : {kIniReadStripDoubleQuotes, kIniReadStripDoubleQuotes | kIniReadColonAndOrphans}) {
      tDocument reread = newDocument();
      reread->readFlags = readFlags;
      ASSERT_EQ(load(reread.get(), text), 0);
      std::vector<std::pair<std::string, std::string>> items;
      // Sections and items are numbered from 1, so both loops include the count itself.
      for (uint32_t i = 1; i <= iniSectionCount(reread.get()); ++i) {
        const tIniSection* section = iniSectionAt(reread.get(), i);
        for (uint32_t j = 1; j <= iniItemCount(section); ++j) items.emplace_back(section->name, iniItemAt(section, j)->key);
      }
      const std::vector<std::pair<std::string, std::string>> expected = {{"A", "x"}, {"(null)", "y"}, {"B", "z"}};
      EXPECT_EQ(items, expected) << readFlags;
    }
  }
}

TEST(iniWriteDocument, StopsAtTheFirstFailure) {
  tDocument document = newDocument();
  ASSERT_EQ(iniSetValue(document.get(), "S", "Type", std::string(30, 'v').c_str(), kIniDoubleQuote), 1);
  ASSERT_EQ(iniSetValue(document.get(), "S", "After", "1", 0), 1);
  ASSERT_EQ(iniSetValue(document.get(), "T", "t", "1", 0), 1);
  // Too narrow for Type, whose value has to be split. The header is out by then and stays in the
  // sink; neither After nor section T may follow it.
  document->lineWidth = 16;
  tStringSink out;
  EXPECT_EQ(iniWriteDocument(document.get(), &out.sink), kIniLineTooNarrow);
  EXPECT_EQ(out.text, "[S]\r\n");

  document->lineWidth = 80;
  const std::string whole = written(document.get());
  // Lets the sink run full at each byte of the text in turn, so a write whose result was ignored
  // would show up as a success.
  for (size_t limit = 0; limit < whole.size(); ++limit) {
    tStringSink shortSink;
    shortSink.limit = limit;
    EXPECT_EQ(iniWriteDocument(document.get(), &shortSink.sink), kIniWriteFailed) << limit;
  }
  bool done = false;
  // One more allocation succeeds on each round, until the document is written. The first success
  // must give the whole text, so a failure cannot pass as a shortened one.
  for (long limit = 0; !done && limit < 50; ++limit) {
    tStringSink outOfMemory;
    int32_t result;
    {
      tAllocationLimit failing(limit);
      result = iniWriteDocument(document.get(), &outOfMemory.sink);
    }
    done = result >= 0;
    if (done) EXPECT_EQ(outOfMemory.text, whole);
    else EXPECT_EQ(result, kIniOutOfMemory);
  }
  EXPECT_TRUE(done);
}

TEST(iniWriteDocument, ReadingBackGivesTheValues) {
  std::string spaced;
  for (int i = 0; i < 40; ++i) spaced += "word " + std::to_string(i) + ",  ";
  spaced += "end";  // stored values are trimmed, so only inner spaces can come back
  // The unquoted case shows why readBack exists: Key Line0001 = leaves 5 of 20 characters, the
  // pieces are "aaaa ", "bbbb ", "cccc " and "dddd", and the reader trims each before joining.
  // Quoted pieces keep such spaces inside their quotes.
  const struct {
    const char* name;
    std::string value;
    uint32_t quote;
    int32_t width;
    uint32_t breakChar;
    std::string readBack;  // empty: the value itself
  } cases[] = {
      {"quoted pieces keep their spaces", spaced, kIniDoubleQuote, 40, 0, ""},
      {"quoted, break at commas", spaced, kIniDoubleQuote, 40, ',', ""},
      {"quoted, break at spaces", spaced, kIniDoubleQuote, 33, ' ', ""},
      {"inner quotes", std::string(30, '"') + "x\"y" + std::string(30, '\''), kIniDoubleQuote, 30, 0, ""},
      {"single quotes", std::string(100, 'q') + " ' q", kIniSingleQuote, 30, 0, ""},
      {"unquoted without spaces", std::string(1000, 'x'), kIniNoQuote, 25, 0, ""},
      {"unquoted pieces lose outer spaces", "aaaa bbbb cccc dddd", kIniNoQuote, 20, 0, "aaaabbbbccccdddd"},
      {"unlimited width", spaced, kIniNoQuote, -1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tDocument document = newDocument();
    ASSERT_EQ(iniSetValue(document.get(), "Section", "Key", c.value.c_str(), c.quote), 1);
    // Stands behind the continuation lines to show that the reader ends the run there.
    ASSERT_EQ(iniSetValue(document.get(), "Section", "After", "end", 0), 1);
    document->lineWidth = c.width;
    document->breakChar = c.breakChar;
    const std::string text = written(document.get());
    // A width of -1 sets no upper bound to check.
    if (c.width > 0) {
      for (const std::string& line : lines(text)) EXPECT_LE(line.size(), size_t(c.width)) << line;
    }
    tDocument reread = newDocument();
    // Both kinds of quote are stripped, so one reader serves every case, and a wrongly written
    // quote would change the value or its quote code.
    reread->readFlags = kIniReadStripDoubleQuotes | kIniReadStripSingleQuotes;
    ASSERT_EQ(load(reread.get(), text), 0);
    const std::string expected = c.readBack.empty() ? c.value : c.readBack;
    const std::vector<tSectionView> sections = view(reread.get());
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].items.size(), 2u);
    EXPECT_EQ(sections[0].items[0].key, "Key");
    EXPECT_EQ(sections[0].items[0].value, expected);
    EXPECT_EQ(sections[0].items[0].quote, c.quote);
    EXPECT_EQ(sections[0].items[1].key, "After");
  }
}

// Pieces of an unquoted value that begin and end with a quote the reader strips would lose it:
// they are cut two shorter, and quoted when that still does not help, so every line fits and
// the value comes back whole with the quote of its first piece.
TEST(iniWriteDocument, PiecesThatWouldLoseTheirQuotesAreQuoted) {
  const struct {
    const char* name;
    std::string value;
    uint32_t readFlags;
  } cases[] = {
      {"a quoted word as a piece", "abcdefg\"12345\"hij\"k\"", kIniReadStripDoubleQuotes},
      {"a run of quotes", "abcdefg" + std::string(20, '"') + "xyz", kIniReadStripDoubleQuotes},
      {"single quotes", "abcdefg'12345'hij" + std::string(9, '\''), kIniReadStripDoubleQuotes | kIniReadStripSingleQuotes},
      {"quotes kept when not stripped", "abcdefg'12345'hij", kIniReadStripDoubleQuotes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tDocument document = newDocument();
    // Set here as well as on the reading document, so the text is written and read under the same
    // rule for which quotes are stripped.
    document->readFlags = c.readFlags;
    ASSERT_EQ(iniSetValue(document.get(), "S", "K", c.value.c_str(), kIniNoQuote), 1);
    // In the first case the second piece would be "12345" with its quotes, which the reader would
    // strip. Cut to 5 characters it is "1234, with a quote at one end only. In the run of quotes
    // the shorter piece still has one at both ends, so it goes into quotes of its own, and the two
    // characters given up make room for them.
    document->lineWidth = 20;  // pieces of 7
    const std::string text = written(document.get());
    for (const std::string& line : lines(text)) EXPECT_LE(line.size(), 20u) << line;
    tDocument reread = newDocument();
    reread->readFlags = c.readFlags;
    ASSERT_EQ(load(reread.get(), text), 0);
    const std::vector<tSectionView> sections = view(reread.get());
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].items.size(), 1u) << text;
    EXPECT_EQ(sections[0].items[0].key, "K");
    EXPECT_EQ(sections[0].items[0].value, c.value) << text;
    // The first piece is the plain abcdefg in every case, and the joined item takes its quote from
    // there, even if later pieces were quoted.
    EXPECT_EQ(sections[0].items[0].quote, kIniNoQuote);
  }
}

TEST(iniWriteDocument, MoreThan9999ContinuationLinesKeepCounting) {
  std::string value;
  for (int i = 0; i < 10002; ++i) value += char('a' + i % 26);
  tDocument document = newDocument();
  ASSERT_EQ(iniSetValue(document.get(), "S", "K", value.c_str(), kIniDoubleQuote), 1);
  // K Line0001 = with its two quotes takes 15 characters. From 10000 on the number has five digits
  // and the line grows to 17, still with one character of the value.
  document->lineWidth = 16;  // one character of the value per line
  const std::string text = written(document.get());
  // From here on the name written means these lines and hides the helper called just above.
  const std::vector<std::string> written = lines(text);
  // One header line and 10002 continuation lines.
  ASSERT_EQ(written.size(), 10003u);
  // The header is at index 0, so index n holds line number n and the character of the value at n -
  // 1.
  EXPECT_EQ(written[9999], "K Line9999 = \"" + value.substr(9998, 1) + "\"");
  EXPECT_EQ(written[10000], "K Line10000 = \"" + value.substr(9999, 1) + "\"");
  EXPECT_EQ(written[10002], "K Line10002 = \"" + value.substr(10001, 1) + "\"");
  tDocument reread = newDocument();
  reread->mergeDuplicates = 0;  // the keys differ anyway; spares 10000 linear key searches
  ASSERT_EQ(load(reread.get(), text), 0);
  // Joining does not depend on merging, which is off here, and goes on past number 9999.
  EXPECT_EQ(view(reread.get()), (std::vector<tSectionView>{{"S", 1, {{"K", value, 2, 34}}}}));
}

}  // namespace
}  // namespace nKqTalvoren_16_2
