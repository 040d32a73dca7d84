// Loading whole texts: read flags, merging, orphans, encodings, line ends, long lines,
// continuation runs, and the failures of sources and files.
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "iniFileTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;
using namespace std::string_literals;

// Only double quotes are taken off under these flags: 'x' keeps its single quotes, a colon
// separates nothing, and keys ahead of the first header are dropped.
constexpr uint32_t kDefaultFlags = kIniReadStripDoubleQuotes;

// One text with the settings to load it under and the result to compare. Texts that hold a NUL
// need the s suffix, because a plain literal would end at its first NUL when it becomes a
// std::string.
struct tLoadCase {
  const char* name;
  std::string text;
  uint32_t readFlags;
  uint32_t merge;
  // Each section is its name, the line of its header and its items; each item is key, value, line
  // and the code of the quote taken off: 34 for a double quote, 39 for a single one, 0 for none.
  std::vector<tSectionView> sections;
  // Counted from 1; -1 says that no line was bad. Only the first bad line is kept, so a case with
  // several of them shows the earliest.
  int32_t firstBadLine;
};

// Every case gets a document of its own, because names or a bad line left over from an earlier
// text would change the result. The flags have to be set before the load that uses them. A failed
// ASSERT leaves only this helper, so the cases after it still run.
void expectLoads(const tLoadCase& c) {
  SCOPED_TRACE(c.name);
  tDocument document = newDocument();
  document->readFlags = c.readFlags;
  document->mergeDuplicates = c.merge;
  ASSERT_EQ(load(document.get(), c.text), 0);
  EXPECT_EQ(view(document.get()), c.sections);
  EXPECT_EQ(document->firstBadLine, c.firstBadLine);
  // Checked for every case: whichever sections a load has created or merged, it must end with no
  // section cached.
  EXPECT_EQ(document->cachedSection, nullptr);
}

TEST(iniDocReadStream, SectionsKeysAndMalformedLines) {
  const tLoadCase cases[] = {
      {"example", "[Controller]\nType = \"Embedded\"\nIsUnknownController=No", kDefaultFlags, 1,
       {{"Controller", 1, {{"Type", "Embedded", 2, 34}, {"IsUnknownController", "No", 3, 0}}}}, -1},
      {"empty file", "", kDefaultFlags, 1, {}, -1},
      {"comments and blank lines", "; a\n\n  ; b\n\n", kDefaultFlags, 1, {}, 2},
      {"headers", "[ Foo ]\nx=1\n[Bar] junk\ny=2\n[]\n[ ]\n[Baz\nz=3\n", kDefaultFlags, 1,
       {{"Foo", 1, {{"x", "1", 2, 0}}}, {"Bar", 3, {{"y", "2", 4, 0}, {"z", "3", 8, 0}}}}, 5},
      {"comment after a value is value", "[S]\nKey = 1 ; note\n", kDefaultFlags, 1,
       {{"S", 1, {{"Key", "1 ; note", 2, 0}}}}, -1},
      {"no separator, empty key", "[S]\njust text\n=5\nk=v", kDefaultFlags, 1, {{"S", 1, {{"k", "v", 4, 0}}}}, 2},
      {"empty values refused", "[S]\nKey=\nq=\"\"\n", kDefaultFlags, 1, {{"S", 1, {{"q", "", 3, 34}}}}, 2},
      {"empty values allowed", "[S]\nKey=\nq=\"\"\n", kDefaultFlags | kIniReadAllowEmptyValue, 1,
       {{"S", 1, {{"Key", "", 2, 0}, {"q", "", 3, 34}}}}, -1},
      {"no colon separator by default", "[S]\nName: value\n", kDefaultFlags, 1, {{"S", 1, {}}}, 2},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF[S]\nk=v", kDefaultFlags, 1, {{"S", 1, {{"k", "v", 2, 0}}}}, -1},
      {"three bytes of a UTF-32 mark are text", "\x00\x00\xFE"s, kDefaultFlags, 1, {}, 1},
      {"bytes above 0x7F", "[\xC3\x84]\n\xC3\xA4=\xE2\x82\xAC", kDefaultFlags, 1,
       {{"\xC3\x84", 1, {{"\xC3\xA4", "\xE2\x82\xAC", 2, 0}}}}, -1},
  };
  for (const tLoadCase& c : cases) expectLoads(c);
}

// Quotes go only as a matching outer pair, and only one pair. The single character of a is too
// short to be a pair, d opens and closes with different quotes, and f loses its double quotes but
// keeps the single ones inside even when both flags are set. Spaces inside the quotes of e
// survive, since trimming applies outside them.
TEST(iniDocReadStream, QuotesAsTheReadFlagsSay) {
  const std::string text = "[S]\na = \"\nb = \"a\"b\"\nc='x'\nd=\"x'\ne=\" spaced \"\nf=\"'q'\"\n";
  const tLoadCase cases[] = {
      {"double quotes", text, kIniReadStripDoubleQuotes, 1,
       {{"S", 1, {{"a", "\"", 2, 0}, {"b", "a\"b", 3, 34}, {"c", "'x'", 4, 0}, {"d", "\"x'", 5, 0},
                  {"e", " spaced ", 6, 34}, {"f", "'q'", 7, 34}}}}, -1},
      {"both quotes", text, kIniReadStripDoubleQuotes | kIniReadStripSingleQuotes, 1,
       {{"S", 1, {{"a", "\"", 2, 0}, {"b", "a\"b", 3, 34}, {"c", "x", 4, 39}, {"d", "\"x'", 5, 0},
                  {"e", " spaced ", 6, 34}, {"f", "'q'", 7, 34}}}}, -1},
      {"no quotes stripped", text, 0, 1,
       {{"S", 1, {{"a", "\"", 2, 0}, {"b", "\"a\"b\"", 3, 0}, {"c", "'x'", 4, 0}, {"d", "\"x'", 5, 0},
                  {"e", "\" spaced \"", 6, 0}, {"f", "\"'q'\"", 7, 0}}}}, -1},
  };
  for (const tLoadCase& c : cases) expectLoads(c);
}

TEST(iniDocReadStream, OrphansAndColons) {
  const std::string text = "x=1\nName: v\nN2 := w\n[S]\ny=2\n";
  const tLoadCase cases[] = {
      {"orphans dropped", text, kDefaultFlags, 1, {{"S", 4, {{"y", "2", 5, 0}}}}, 2},
      {"orphans kept", text, kDefaultFlags | kIniReadColonAndOrphans, 1,
       {{"(null)", -1, {{"x", "1", 1, 0}, {"Name", "v", 2, 0}, {"N2", "w", 3, 0}}}, {"S", 4, {{"y", "2", 5, 0}}}},
       -1},
  };
  for (const tLoadCase& c : cases) expectLoads(c);
}

TEST(iniDocReadStream, DuplicatesWithAndWithoutMerging) {
  const tLoadCase cases[] = {
      {"merged", "[A]\nx=1\n[A]\nx=2\n", kDefaultFlags, 1, {{"A", 3, {{"x", "2", 4, 0}}}}, -1},
      {"kept apart", "[A]\nx=1\n[A]\nx=2\n", kDefaultFlags, 0,
       {{"A", 1, {{"x", "1", 2, 0}}}, {"A", 3, {{"x", "2", 4, 0}}}}, -1},
      {"merged key keeps its place, quote redone", "[A]\nx=\"1\"\ny=2\nX=3\n", kDefaultFlags, 1,
       {{"A", 1, {{"x", "3", 4, 0}, {"y", "2", 3, 0}}}}, -1},
      {"keys kept apart", "[A]\nx=1\nx=\"2\"\n", kDefaultFlags, 0, {{"A", 1, {{"x", "1", 2, 0}, {"x", "2", 3, 34}}}}, -1},
      {"names match ignoring case and spaces", "[Abc]\nk=1\n[ aBC ]\nK=2\n", kDefaultFlags, 1,
       {{"Abc", 3, {{"k", "2", 4, 0}}}}, -1},
      {"later section continues", "[A]\na=1\n[B]\nb=1\n[A]\nc=1\n", kDefaultFlags, 1,
       {{"A", 5, {{"a", "1", 2, 0}, {"c", "1", 6, 0}}}, {"B", 3, {{"b", "1", 4, 0}}}}, -1},
  };
  for (const tLoadCase& c : cases) expectLoads(c);

  tDocument sensitive = newDocument();
  sensitive->caseSensitive = 1;
  ASSERT_EQ(load(sensitive.get(), "[A]\nk=1\n[a]\nK=2\nk=3\n[A]\nk=4\n"), 0);
  const std::vector<tSectionView> expected = {{"A", 6, {{"k", "4", 7, 0}}}, {"a", 3, {{"K", "2", 4, 0}, {"k", "3", 5, 0}}}};
  EXPECT_EQ(view(sensitive.get()), expected);
}

TEST(iniDocReadStream, LineEndsAndTheirPairing) {
  const std::vector<tSectionView> three = {{"S", 1, {{"a", "1", 2, 0}, {"b", "2", 3, 0}}}};
  const tLoadCase cases[] = {
      {"CR LF", "[S]\r\na=1\r\nb=2\r\n", kDefaultFlags, 1, three, -1},
      {"CR", "[S]\ra=1\rb=2", kDefaultFlags, 1, three, -1},
      {"LF", "[S]\na=1\nb=2\n", kDefaultFlags, 1, three, -1},
      {"LF CR", "[S]\n\ra=1\n\rb=2\n\r", kDefaultFlags, 1, three, -1},
      {"NUL", "[S]\0a=1\0b=2"s, kDefaultFlags, 1, three, -1},
      {"NUL inside a line", "[S]\na=1\0b=2\n"s, kDefaultFlags, 1, three, -1},
      {"LF then NUL pair", "[S]\n\0a=1\n\0b=2"s, kDefaultFlags, 1, three, -1},
      {"two CRs are an empty line", "[S]\r\ra=1", kDefaultFlags, 1, {{"S", 1, {{"a", "1", 3, 0}}}}, 2},
      {"CR LF LF", "[S]\r\na=1\n\nb=2", kDefaultFlags, 1, {{"S", 1, {{"a", "1", 2, 0}, {"b", "2", 4, 0}}}}, 3},
      {"leading LF is skipped", "\n[S]\na=1\nb=2", kDefaultFlags, 1, three, -1},
      {"leading CR LF leaves an empty line", "\r\n[S]\na=1", kDefaultFlags, 1, {{"S", 2, {{"a", "1", 3, 0}}}}, 1},
      {"leading NUL ends an empty line", "\0[S]\na=1"s, kDefaultFlags, 1, {{"S", 2, {{"a", "1", 3, 0}}}}, 1},
  };
  for (const tLoadCase& c : cases) expectLoads(c);
}

TEST(iniDocReadStream, LinesOfAnyLengthLoadWhole) {
  // A key line "k=<value>" of each total length, with and without a terminator, followed by
  // another line or ending the file.
  for (const size_t lineLength : {3u, 254u, 255u, 256u, 257u, 511u, 512u, 513u, 2083u, 2084u, 2085u, 7000u}) {
    // Two characters go to the k and the equals sign. The shortest length, 3, leaves a value of
    // one character; a length of 2 would give an empty value, which is refused without quotes.
    const std::string value(lineLength - 2, 'v');
    for (const char* end : {"", "\n", "\r\n"}) {
      for (const bool more : {false, true}) {
        // Without a line end in between, j=2 would become part of the value.
        if (more && *end == '\0') continue;
        SCOPED_TRACE("length " + std::to_string(lineLength) + " end " + std::to_string(std::strlen(end)) + " more " +
                     std::to_string(more));
        tDocument document = newDocument();
        ASSERT_EQ(load(document.get(), "[S]\r\nk=" + value + end + (more ? "j=2" : "")), 0);
        std::vector<tSectionView> expected = {{"S", 1, {{"k", value, 2, 0}}}};
        if (more) expected[0].items.push_back({"j", "2", 3, 0});
        EXPECT_EQ(view(document.get()), expected);
        EXPECT_EQ(document->firstBadLine, -1);
      }
    }
  }
  // A long section name and a long run of spaces before a key must not be split either: were the
  // 5008 characters of the second line taken in parts, a part made only of spaces would count as a
  // bad line or shift the line numbers.
  tDocument document = newDocument();
  const std::string name(3000, 'n');
  ASSERT_EQ(load(document.get(), "[" + name + "]\n" + std::string(5000, ' ') + "k = v\n"), 0);
  EXPECT_EQ(view(document.get()), (std::vector<tSectionView>{{name, 1, {{"k", "v", 2, 0}}}}));
}

TEST(iniDocReadStream, PairsLineEndsAcrossReadBuffers) {
  // The CR of a CR LF pair falls on every position around the end of the 2084-byte buffer.
  for (size_t length = 2075; length <= 2090; ++length) {
    SCOPED_TRACE(length);
    // The 7 bytes in front make the CR fall at offset length, counted from 0. At 2083 it is the
    // last byte of the first 2084 and its LF comes just behind them; at 2084 both lie behind.
    const std::string value(length - 7, 'v');  // "[S]\r\n" and "k=" come first
    tDocument document = newDocument();
    ASSERT_EQ(load(document.get(), "[S]\r\nk=" + value + "\r\nj=2\r\n"), 0);
    EXPECT_EQ(view(document.get()), (std::vector<tSectionView>{{"S", 1, {{"k", value, 2, 0}, {"j", "2", 3, 0}}}}));
    EXPECT_EQ(document->firstBadLine, -1);
  }
}

// A key takes part in a run when its last " Line" is followed by digits only. Number 1 starts a
// run, and the items right behind it are appended while they carry a number that fits in 31 bits,
// whatever their name, order or gaps. The joined item keeps the line and quote of its first piece
// and the name ahead of the marker. So A Line1, A Line7, A Line0, A Line3 give A = abcd, while C
// Line5 without a first line keeps its full name.
TEST(iniDocReadStream, JoinsContinuationRuns) {
  const std::string longKey(300, 'k');
  const tLoadCase cases[] = {
      {"run", "[S]\nDesc Line0001=ab\nDesc Line0002=\"cd\"\n", kDefaultFlags, 1, {{"S", 1, {{"Desc", "abcd", 2, 0}}}}, -1},
      {"first quote stays", "[S]\nD Line0001=\"a b \"\nD Line0002= cd\n", kDefaultFlags, 1,
       {{"S", 1, {{"D", "a b cd", 2, 34}}}}, -1},
      {"run of one", "[S]\nDesc Line1=ab\n", kDefaultFlags, 1, {{"S", 1, {{"Desc", "ab", 2, 0}}}}, -1},
      {"no first line", "[S]\nDesc Line0002=cd\n", kDefaultFlags, 1, {{"S", 1, {{"Desc Line0002", "cd", 2, 0}}}}, -1},
      {"names not compared", "[S]\nA Line0001=x\nB Line0002=y\n", kDefaultFlags, 1, {{"S", 1, {{"A", "xy", 2, 0}}}}, -1},
      {"digits then text", "[S]\nDesc Line0001x=1\n", kDefaultFlags, 1, {{"S", 1, {{"Desc Line0001x", "1", 2, 0}}}}, -1},
      {"marker is case-sensitive", "[S]\nA line1=x\n", kDefaultFlags, 1, {{"S", 1, {{"A line1", "x", 2, 0}}}}, -1},
      {"last marker decides", "[S]\nA Linear Line1=x\n", kDefaultFlags, 1, {{"S", 1, {{"A Linear", "x", 2, 0}}}}, -1},
      {"marker inside the name", "[S]\nPower Line Freq Line0001=5\nPower Line Freq Line0002=0\n", kDefaultFlags, 1,
       {{"S", 1, {{"Power Line Freq", "50", 2, 0}}}}, -1},
      {"earlier marker with digits is name", "[S]\nA Line1 B Line1=x\nA Line1 B Line2=y\n", kDefaultFlags, 1,
       {{"S", 1, {{"A Line1 B", "xy", 2, 0}}}}, -1},
      {"no digits after last marker", "[S]\nA Line1 Line=x\n", kDefaultFlags, 1,
       {{"S", 1, {{"A Line1 Line", "x", 2, 0}}}}, -1},
      {"order and gaps unchecked", "[S]\nA Line1=a\nA Line7=b\nA Line0=c\nA Line3=d\n", kDefaultFlags, 1,
       {{"S", 1, {{"A", "abcd", 2, 0}}}}, -1},
      {"several runs", "[S]\nA Line1=a\nA Line2=b\nB Line1=c\nB Line2=d\nplain=p\nC Line5=e\n", kDefaultFlags, 1,
       {{"S", 1, {{"A", "ab", 2, 0}, {"B", "cd", 4, 0}, {"plain", "p", 6, 0}, {"C Line5", "e", 7, 0}}}}, -1},
      {"run ends at other item", "[S]\nA Line1=a\nx=1\nA Line2=b\n", kDefaultFlags, 1,
       {{"S", 1, {{"A", "a", 2, 0}, {"x", "1", 3, 0}, {"A Line2", "b", 4, 0}}}}, -1},
      {"number overflow ends run", "[S]\nA Line1=a\nA Line2147483648=b\nA Line2147483647=c\n", kDefaultFlags, 1,
       {{"S", 1, {{"A", "a", 2, 0}, {"A Line2147483648", "b", 3, 0}, {"A Line2147483647", "c", 4, 0}}}}, -1},
      {"runs stay in their section", "[S]\nA Line1=a\n[T]\nA Line2=b\n", kDefaultFlags, 1,
       {{"S", 1, {{"A", "a", 2, 0}}}, {"T", 3, {{"A Line2", "b", 4, 0}}}}, -1},
      {"long name kept whole", "[S]\n" + longKey + " Line0001=a\n" + longKey + " Line0002=b\n", kDefaultFlags, 1,
       {{"S", 1, {{longKey, "ab", 2, 0}}}}, -1},
      {"counter beyond four digits", "[S]\nK Line9999=a\nK Line10000=b\nK Line1=c\nK Line12345=d\n", kDefaultFlags, 1,
       {{"S", 1, {{"K Line9999", "a", 2, 0}, {"K Line10000", "b", 3, 0}, {"K", "cd", 4, 0}}}}, -1},
  };
  // Where a run is cut short, the pieces behind it stay items of their own: after A Line2147483648
  // ends the run, A Line2147483647 fits in range but has no run to join.
  for (const tLoadCase& c : cases) expectLoads(c);
}

// The writer adds its own marker behind the key, so the reader must cut at the last one. At width
// 60 the start "Power Line Freq Line0001 = " takes 27 characters, which leaves 33 per line and
// makes 7 lines of the 200 characters. Cutting at the first marker would find no digits behind it
// and join nothing.
TEST(iniDocReadStream, WrittenContinuationsOfKeysContainingTheMarkerReadBackWhole) {
  for (const char* key : {"Power Line Freq", "Line", "A Line7 B"}) {
    SCOPED_TRACE(key);
    const std::string value(200, 'v');
    tDocument document = newDocument();
    ASSERT_EQ(iniSetValue(document.get(), "S", key, value.c_str(), kIniNoQuote), 1);
    // An item behind the run shows that joining stops there and swallows nothing that follows.
    ASSERT_EQ(iniSetValue(document.get(), "S", "After", "1", kIniNoQuote), 1);
    document->lineWidth = 60;
    const std::string text = written(document.get());
    // Makes sure the value really was split; a value written on one line would read back whole
    // without testing the joining.
    ASSERT_NE(text.find(std::string(key) + " Line0002"), std::string::npos) << text;
    tDocument reread = newDocument();
    ASSERT_EQ(load(reread.get(), text), 0);
    const std::vector<tSectionView> sections = view(reread.get());
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].items.size(), 2u);
    EXPECT_EQ(sections[0].items[0].key, key);
    EXPECT_EQ(sections[0].items[0].value, value);
    EXPECT_EQ(sections[0].items[1].key, "After");
  }
}

// Not a constant, so that the compiler cannot fold the locale-dependent call.
volatile int g_SmallAUmlaut = 0xE4;

// Sets a single-byte Latin-1 locale if the machine has one; the classic locale is back at the
// end of the test.
struct tHostLocale {
  // Stays null when no candidate fits, which is the test's sign to skip.
  const char* name = nullptr;
  // That setlocale accepts a name is not enough: the locale counts only if it also maps byte 0xE4
  // to 0xC4, as Latin-1 does for its small and capital a umlaut. A locale with another encoding
  // would leave these bytes alone and the test would prove nothing.
  tHostLocale() {
    for (const char* candidate : {".1252", "de_DE.ISO-8859-1", "en_US.ISO-8859-1"}) {
      if (std::setlocale(LC_ALL, candidate) != nullptr && std::toupper(g_SmallAUmlaut) == 0xC4) {
        name = candidate;
        return;
      }
    }
    // A candidate that was accepted but failed the letter test is still set at this point, so the
    // classic locale has to be put back.
    std::setlocale(LC_ALL, "C");
  }
  // Also runs when the test leaves early through a skip or a failed ASSERT, so no later test sees
  // the changed locale.
  ~tHostLocale() { std::setlocale(LC_ALL, "C"); }
};

TEST(iniDocReadStream, HostLocaleDoesNotChangeTheFormat) {
  // A host program may set a locale in which bytes from 0x80 on are letters, spaces or control
  // characters; files must read and names compare the same on every machine.
  tHostLocale locale;
  if (locale.name == nullptr) GTEST_SKIP() << "no single-byte Latin-1 locale on this machine";
  // The two bytes are one letter in two cases under this locale. Only ASCII letters may be folded,
  // so the names must differ.
  EXPECT_NE(iniCompareNames("\xE4", "\xC4"), 0) << locale.name;
  tDocument document = newDocument();
  // Folding by the locale would merge the two sections into one. Byte 0xA0 is the no-break space
  // of Latin-1; trimming that asked the locale could strip it from both ends of the value.
  ASSERT_EQ(load(document.get(), "[\xE4]\nk=\xA0v\xA0\n[\xC4]\nk=2\n"), 0);
  const std::vector<tSectionView> expected = {{"\xE4", 1, {{"k", "\xA0v\xA0", 2, 0}}}, {"\xC4", 3, {{"k", "2", 4, 0}}}};
  EXPECT_EQ(view(document.get()), expected);
  char* escaped = nullptr;
  // Neither byte may be escaped, although the locale can class 0x81 as a control character.
  ASSERT_EQ(iniEscapeString("\x81\xA0", &escaped), 0);
  EXPECT_STREQ(escaped, "\x81\xA0");
  iniFree(escaped);
}

// A byte source over text that reports an error once its bytes are used up, or at once.
struct tFailingSource {
  // All bytes that can be read before the error; the end of this text is reported as a failure and
  // not as a normal end.
  std::string text;
  // Fails the very first read, so not even the bytes that would show the encoding arrive.
  bool failAtOnce = false;
  bool seekFails = false;
  size_t position = 0;
  // Points back at this object, so a tFailingSource must stay where it was made: a copy would
  // carry a source that still reads from the original.
  tIniByteSource source{this, read, seek};
  // Hands out at most size bytes from position on. Once nothing is left it sets failed and returns
  // 0; failed is not touched while bytes remain, so the last part of the text arrives as a good
  // read and the error follows on the next call.
  static size_t read(void* context, void* buffer, size_t size, int* failed) {
    tFailingSource* self = static_cast<tFailingSource*>(context);
    const size_t count = self->failAtOnce ? 0 : std::min(size, self->text.size() - self->position);
    if (count == 0) {
      *failed = 1;
      return 0;
    }
    std::memcpy(buffer, self->text.data() + self->position, count);
    self->position += count;
    return count;
  }
  // The offset counts from the start of the text and must not lie beyond its end, because read
  // subtracts position from the text's size without a sign.
  static int seek(void* context, long offset) {
    tFailingSource* self = static_cast<tFailingSource*>(context);
    if (self->seekFails) return -1;
    self->position = size_t(offset);
    return 0;
  }
};

TEST(iniDocReadStream, FailuresBeforeTheLoadLeaveTheDocumentUntouched) {
  tDocument document = newDocument();
  ASSERT_EQ(load(document.get(), "[Old]\n\nk=v\n"), 0);
  const std::vector<tSectionView> before = view(document.get());
  // The marks of UTF-16 in both byte orders, one of them with no text behind it, and of UTF-32 in
  // both byte orders. All are refused before the old sections are cleared.
  for (const std::string& text : {"\xFF\xFE[S]\nk=1"s, "\xFE\xFF[S]"s, "\xFF\xFE"s, "\xFF\xFE\x00\x00[S]"s,
                                  "\x00\x00\xFE\xFF[S]"s}) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(load(document.get(), text), kIniUnsupportedEncoding);
    EXPECT_EQ(view(document.get()), before);
    EXPECT_EQ(document->firstBadLine, 2);
  }
  // The text is plain and has no mark, so the load depends on seek even for ordinary input.
  tFailingSource seekFails;
  seekFails.text = "[S]\nk=1\n";
  seekFails.seekFails = true;
  EXPECT_EQ(iniDocReadStream(document.get(), &seekFails.source), kIniSeekFailed);
  tFailingSource readFails;
  readFails.failAtOnce = true;
  EXPECT_EQ(iniDocReadStream(document.get(), &readFails.source), kIniStreamError);
  // Covers both failing sources above: neither the failed seek nor the failed first read may clear
  // the old section.
  EXPECT_EQ(view(document.get()), before);
}

// Joining comes after the last line has been read, so an error on the way leaves A Line1 and A
// Line2 as two items. A complete load of the same text would give one item, A = xy.
TEST(iniDocReadStream, StreamErrorKeepsWhatWasReadUnjoined) {
  tDocument document = newDocument();
  tFailingSource failing;
  failing.text = "[S]\na=1\nA Line1=x\nA Line2=y\n";
  EXPECT_EQ(iniDocReadStream(document.get(), &failing.source), kIniStreamError);
  const std::vector<tSectionView> expected = {
      {"S", 1, {{"a", "1", 2, 0}, {"A Line1", "x", 3, 0}, {"A Line2", "y", 4, 0}}}};
  EXPECT_EQ(view(document.get()), expected);
}

TEST(iniDocReadStream, RunningOutOfMemoryStopsTheLoad) {
  // Takes the load through many of its paths at once: orphans, a repeated section and key, a
  // quoted value, a run to join and a key of 600 characters.
  const std::string text = "x=1\n[A]\na=1\n[B]\nb=\"2\"\n[A]\na=3\nL Line1=p\nL Line2=q\n" + std::string(600, 'c') + "=1\n";
  tDocument reference = newDocument();
  reference->readFlags |= kIniReadColonAndOrphans;
  ASSERT_EQ(load(reference.get(), text), 0);
  bool loaded = false;
  // The limit is the number of allocations that succeed. Raising it by one each time makes every
  // allocation of the load fail once, until the load gets through; 200 merely ends the loop if it
  // never does.
  for (long limit = 0; !loaded && limit < 200; ++limit) {
    SCOPED_TRACE(limit);
    tDocument document = newDocument();
    document->readFlags |= kIniReadColonAndOrphans;
    int32_t result;
    {
      // The limit covers the load alone; the document is made before it and the results are
      // compared after it ends.
      tAllocationLimit failing(limit);
      result = load(document.get(), text);
    }
    loaded = result == 0;
    // The first load that succeeds must match the unlimited one, so an allocation failure that was
    // swallowed would show up as missing data.
    if (loaded) EXPECT_EQ(view(document.get()), view(reference.get()));
    else EXPECT_EQ(result, kIniOutOfMemory);
  }
  // Without a success the comparison above would never have run.
  EXPECT_TRUE(loaded);
}

TEST(iniDocReadFile, ReadsFilesByUtf16Path) {
  tScratchDirectory directory("read_file");
  // Holds a two-byte and a three-byte UTF-8 character, the second outside Latin-1, so a path
  // forced through a single-byte encoding would not find the file.
  const std::string name = "d\xC3\xA9vice \xE2\x82\xAC.ini";
  writeBytes(directory.file(name), "[S]\r\nk = \"v\"\r\n");
  const std::u16string path = directory.fileW(name);
  tDocument document = newDocument();
  ASSERT_EQ(iniDocReadFile(document.get(), path.c_str()), 0);
  EXPECT_EQ(view(document.get()), (std::vector<tSectionView>{{"S", 1, {{"k", "v", 2, 34}}}}));
  ASSERT_NE(document->pathW, nullptr);
  EXPECT_EQ(std::u16string(document->pathW), path);
  uint64_t fileTime = 0;
  ASSERT_TRUE(nWinlap::findFileW(path.c_str(), &fileTime));
  // Rules out that the comparison below passes because both times are 0.
  EXPECT_NE(fileTime, 0u);
  EXPECT_EQ(document->fileTime, fileTime);
  EXPECT_EQ(document->path, nullptr) << "only a write sets the narrow path";
}

TEST(iniDocReadFile, FailuresLeaveTheDocumentUnchanged) {
  tScratchDirectory directory("read_file_failures");
  tDocument document = newDocument();
  // Loaded from text and not from a file, so path and time start out unset; the checks at the end
  // would notice a failed read that filled them in.
  ASSERT_EQ(load(document.get(), "[Old]\nk=v\n"), 0);
  const std::vector<tSectionView> before = view(document.get());
  EXPECT_EQ(iniDocReadFile(document.get(), nullptr), kIniNotFound);
  EXPECT_EQ(iniDocReadFile(document.get(), u""), kIniNotFound);
  EXPECT_EQ(iniDocReadFile(document.get(), directory.fileW("missing.ini").c_str()), kIniNotFound);
  // A directory exists but cannot be read as a file, on every platform.
  std::filesystem::create_directory(std::filesystem::u8path(directory.file("folder.ini")));
  EXPECT_EQ(iniDocReadFile(document.get(), directory.fileW("folder.ini").c_str()), kIniCannotOpenForReading);

  writeBytes(directory.file("utf16.ini"), "\xFF\xFE[\0S\0]\0"s);
  EXPECT_EQ(iniDocReadFile(document.get(), directory.fileW("utf16.ini").c_str()), kIniUnsupportedEncoding);

  // This file exists and only its opening is made to fail, which tells a file that cannot be
  // opened from one that is missing.
  writeBytes(directory.file("locked.ini"), "[S]\nk=1\n");
  {
    tFileCallsOverride override;
    override.calls().openReadW = [](const char16_t*) -> nWinlap::tReadHandle { return nullptr; };
    EXPECT_EQ(iniDocReadFile(document.get(), directory.fileW("locked.ini").c_str()), kIniCannotOpenForReading);
    // Running out of memory while opening says nothing about the file: neither missing nor locked.
    override.calls().openReadW = [](const char16_t*) -> nWinlap::tReadHandle {
      // ENOMEM alone changes the result. It even outranks the file being absent, as the call with
      // missing.ini shows, so a caller is not told that a file is missing when memory ran out.
      errno = ENOMEM;
      return nullptr;
    };
    EXPECT_EQ(iniDocReadFile(document.get(), directory.fileW("locked.ini").c_str()), kIniOutOfMemory);
    EXPECT_EQ(iniDocReadFile(document.get(), directory.fileW("missing.ini").c_str()), kIniOutOfMemory);
  }
  // One check for all the failures above: none of them may have replaced the old section, set the
  // path or set the time.
  EXPECT_EQ(view(document.get()), before);
  EXPECT_EQ(document->pathW, nullptr);
  EXPECT_EQ(document->fileTime, 0u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
