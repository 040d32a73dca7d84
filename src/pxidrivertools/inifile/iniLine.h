// The line grammar of the library's data files, once: how a text splits into numbered lines and
// what kind each line is. The loader builds its document from these lines, and tools that show
// lines by number (the probe's checks) read them here, so both always see the same lines.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nKqTalvoren_16_2 {

// Kinds of a line.
constexpr int32_t kIniLineComment = 0;
constexpr int32_t kIniLineSection = 1;
constexpr int32_t kIniLineKeyValue = 2;
constexpr int32_t kIniLineMalformed = 3;  // blank lines too
constexpr int32_t kIniLineKeyEmptyValue = 4;

// Bytes of the text itself, not NUL-terminated.
struct tIniRange {
  const char* begin;
  size_t length;
};

struct tIniLine {
  int32_t number;   // from 1; stays at INT32_MAX past it
  tIniRange text;   // without its terminator; holds no LF, CR or NUL
  int32_t kind;     // kIniLine..., set by iniParseLine, as are the two below
  tIniRange name;   // a header's section name, or a key line's key (both trimmed); else empty
  tIniRange value;  // a key line's value, trimmed, quotes not yet stripped; else empty
};

// The state of splitting one text.
struct tIniLineSplitter {
  const char* next;
  const char* end;
  int32_t lines;
  char previousEnd;
  bool wholeText;
};

// Splits length bytes of text (after any byte order mark). A line ends at LF, CR or NUL; its
// first byte is dropped when it is one of these and differs from the byte that ended the line
// before, so CR LF and LF CR pairs end one line while files using a single CR or a single LF
// throughout work too. A last line without a terminator counts only when wholeText is set (a
// text cut short by a failing source leaves out the line it never read whole).
void iniSplitLines(tIniLineSplitter* splitter, const char* text, size_t length, bool wholeText);

// The next line's number and text (kind, name and value are left alone); false when none is left.
bool iniNextLine(tIniLineSplitter* splitter, tIniLine* line);

// Sets the kind, name and value of line->text. colon: ':' separates too, the first of ':' and
// '=' counting (":=" as one separator).
void iniParseLine(tIniLine* line, bool colon);

}  // namespace nKqTalvoren_16_2
