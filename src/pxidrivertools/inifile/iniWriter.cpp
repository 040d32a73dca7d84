// Text of the written file: lines with CR LF, items with continuation lines, sections and the
// blank lines between them.
#include "pxidrivertools/inifile/iniWriter.h"

#include <cstdio>
#include <cstring>

#include "pxidrivertools/inifile/iniLoad.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

namespace {

int32_t writeBytes(tIniByteSink* sink, const char* data, size_t size) {
  if (size == 0) return 0;
  return sink->write(sink->context, data, size) == size ? 0 : kIniWriteFailed;
}

// A line being put together in a heap buffer sized beforehand.
struct tLine {
  char* text;
  size_t length;
};

void add(tLine* line, const char* text, size_t length) {
  std::memcpy(line->text + line->length, text, length);
  line->length += length;
}
void add(tLine* line, const char* text) { add(line, text, std::strlen(text)); }
void addQuote(tLine* line, uint32_t quote) {
  if (quote != kIniNoQuote) line->text[line->length++] = char(quote);
}

// Writes key, separator and the piece between the quote characters (none: 0) as one line
// followed by a LF.
int32_t writeItemLine(tIniByteSink* sink, tLine* line, const tIniItem* item, const char* counter, const char* sep,
                      const char* piece, size_t pieceLength, uint32_t quote) {
  line->length = 0;
  add(line, item->key);
  if (counter != nullptr) add(line, counter);
  add(line, sep);
  addQuote(line, quote);
  add(line, piece, pieceLength);
  addQuote(line, quote);
  add(line, "\n");
  line->text[line->length] = '\0';
  return iniWriteText(sink, line->text);
}

// Length of the next piece of a value written as continuation lines.
size_t pieceLength(const char* rest, size_t restLength, size_t chunk, uint32_t breakChar) {
  if (restLength <= chunk) return restLength;
  if (breakChar == 0) return chunk;
  for (size_t i = chunk; i > 0; --i) {
    if (static_cast<unsigned char>(rest[i - 1]) == (breakChar & 0xFF)) return i;
  }
  return chunk;
}

// The quote character that a piece of an unquoted value would lose when read back: it begins
// and ends with a quote the read flags strip. 0 when it comes back as it is.
uint32_t quoteLost(const char* piece, size_t length, uint32_t readFlags) {
  if (length < 2 || piece[0] != piece[length - 1]) return kIniNoQuote;
  if (piece[0] == '"' && (readFlags & kIniReadStripDoubleQuotes) != 0) return kIniDoubleQuote;
  if (piece[0] == '\'' && (readFlags & kIniReadStripSingleQuotes) != 0) return kIniSingleQuote;
  return kIniNoQuote;
}

int32_t writeContinuations(tIniByteSink* sink, tLine* line, const tIniItem* item, const char* sep, size_t chunk,
                           uint32_t breakChar, uint32_t readFlags) {
  const char* rest = item->value;
  size_t restLength = std::strlen(rest);
  int32_t result = 0;
  for (unsigned long n = 1; restLength > 0 && result >= 0; ++n) {
    char counter[32];
    std::snprintf(counter, sizeof counter, " Line%04lu", n);
    size_t length = pieceLength(rest, restLength, chunk, breakChar);
    uint32_t quote = item->quote;
    if (quote == kIniNoQuote && quoteLost(rest, length, readFlags) != kIniNoQuote) {
      // A piece such as «"ab"» of an unquoted value would come back as «ab». Cut it two shorter
      // so that it still fits the width in quotes, and quote what still needs it («""ab""»
      // reads back as «"ab"»).
      if (chunk > 2) length = pieceLength(rest, restLength, chunk - 2, breakChar);
      quote = quoteLost(rest, length, readFlags);
    }
    result = writeItemLine(sink, line, item, counter, sep, rest, length, quote);
    rest += length;
    restLength -= length;
  }
  return result;
}

int32_t writeItem(const tIniItem* item, tIniByteSink* sink, int32_t lineWidth, uint32_t breakChar,
                  uint32_t writeFlags, uint32_t readFlags) {
  const char* sep = (writeFlags & kIniWriteSpacedEquals) != 0 ? " = " : "=";
  const size_t keyLength = std::strlen(item->key);
  const size_t valueLength = std::strlen(item->value);
  const size_t quotes = item->quote != kIniNoQuote ? 2 : 0;
  const size_t total = std::strlen(sep) + keyLength + valueLength + quotes;
  const bool oneLine = lineWidth == -1 || (lineWidth >= 0 && total <= size_t(lineWidth));
  // Room for " Line" and the counter, which widens beyond four digits on very long values.
  const int64_t chunk = int64_t(lineWidth) - int64_t(keyLength) - (quotes != 0 ? 14 : 12);
  if (!oneLine && chunk <= 0) return kIniLineTooNarrow;
  // Two more for the quotes a piece of an unquoted value may need.
  const size_t lineSize = (oneLine ? total : keyLength + 32 + 2 + quotes + size_t(chunk)) + 2;
  tLine line = {static_cast<char*>(iniMalloc(lineSize)), 0};
  if (line.text == nullptr) return kIniOutOfMemory;
  const int32_t result =
      oneLine ? writeItemLine(sink, &line, item, nullptr, sep, item->value, valueLength, item->quote)
              : writeContinuations(sink, &line, item, sep, size_t(chunk), breakChar, readFlags);
  iniFree(line.text);
  return result;
}

}  // namespace

int32_t iniWriteText(tIniByteSink* sink, const char* text) {
  if (text == nullptr) return 0;
  for (const char* lf = std::strchr(text, '\n'); lf != nullptr; lf = std::strchr(text, '\n')) {
    if (writeBytes(sink, text, size_t(lf - text)) < 0 || writeBytes(sink, "\r\n", 2) < 0) return kIniWriteFailed;
    text = lf + 1;
  }
  return writeBytes(sink, text, std::strlen(text));
}

int32_t iniWriteItem(const tIniItem* item, tIniByteSink* sink, int32_t lineWidth, uint32_t breakChar,
                     uint32_t writeFlags) {
  return writeItem(item, sink, lineWidth, breakChar, writeFlags, kIniReadStripDoubleQuotes);
}

namespace {

// Only the section that collects items before the first header goes without a header: one
// made in memory and written first. A "(null)" section further down, or one that a file named
// so, keeps it, or its items would move into the section before it when the file is read back.
bool writtenWithoutHeader(const tIniSection* section, bool first) {
  return first && section->line == -1 && std::strcmp(section->name, kIniNullSectionName) == 0;
}

int32_t writeSection(const tIniSection* section, tIniByteSink* sink, int32_t lineWidth, uint32_t breakChar,
                     uint32_t writeFlags, uint32_t readFlags, bool first) {
  int32_t result = 0;
  if (!writtenWithoutHeader(section, first)) {
    const size_t length = std::strlen(section->name);
    char* header = static_cast<char*>(iniMalloc(length + 4));
    if (header == nullptr) return kIniOutOfMemory;
    header[0] = '[';
    std::memcpy(header + 1, section->name, length);
    std::memcpy(header + 1 + length, "]\n", 3);
    result = iniWriteText(sink, header);
    iniFree(header);
    if (result < 0) return result;
  }
  for (uint32_t i = 1; i <= iniItemCount(section) && result >= 0; ++i) {
    result = writeItem(iniItemAt(section, i), sink, lineWidth, breakChar, writeFlags, readFlags);
  }
  return result;
}

}  // namespace

// A section written on its own stands at the start of what is written.
int32_t iniWriteSection(const tIniSection* section, tIniByteSink* sink, int32_t lineWidth, uint32_t breakChar,
                        uint32_t writeFlags) {
  return writeSection(section, sink, lineWidth, breakChar, writeFlags, kIniReadStripDoubleQuotes, true);
}

int32_t iniWriteDocument(const tIniDocument* document, tIniByteSink* sink) {
  const bool compact = (document->writeFlags & kIniWriteCompactFileSections) != 0;
  const uint32_t count = iniSectionCount(document);
  int32_t result = 0;
  for (uint32_t i = 1; i <= count; ++i) {
    const tIniSection* section = iniSectionAt(document, i);
    if (compact && i > 1 && section->line == -1 && iniSectionAt(document, i - 1)->line >= 0) {
      if (iniWriteText(sink, "\n") < 0) return kIniWriteFailed;
    }
    result = writeSection(section, sink, document->lineWidth, document->breakChar, document->writeFlags,
                          document->readFlags, i == 1);
    if (result < 0) return result;
    if (i == count) break;
    const bool blank = !compact || (section->line == -1 && std::strcmp(section->name, kIniNullSectionName) != 0);
    if (blank && iniWriteText(sink, "\n") < 0) return kIniWriteFailed;
  }
  return result;
}

namespace {
bool paddedOrEmpty(const char* name) {
  const size_t length = std::strlen(name);
  return length == 0 || iniIsSpace(static_cast<unsigned char>(name[0])) ||
         iniIsSpace(static_cast<unsigned char>(name[length - 1]));
}
}  // namespace

bool iniSectionNameCarried(const tIniDocument* document, const char* name) {
  if (name == nullptr || paddedOrEmpty(name) || std::strpbrk(name, "]\r\n") != nullptr) return false;
  if (std::strcmp(name, kIniNullSectionName) == 0 && (document->readFlags & kIniReadColonAndOrphans) == 0) {
    return iniFindSectionPosition(document, name) != 0;
  }
  return true;
}

bool iniKeyCarried(const tIniDocument* document, const char* key) {
  if (key == nullptr || paddedOrEmpty(key) || key[0] == '[' || key[0] == ';') return false;
  const bool colon = (document->readFlags & kIniReadColonAndOrphans) != 0;
  if (std::strpbrk(key, colon ? "=:\r\n" : "=\r\n") != nullptr) return false;
  size_t prefixLength = 0;
  return iniContinuationNumber(key, &prefixLength) < 0;
}

}  // namespace nKqTalvoren_16_2
