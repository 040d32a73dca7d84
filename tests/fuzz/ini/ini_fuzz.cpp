// The INI reader on arbitrary bytes, then the writer and the reader again. Input: one settings
// byte, then the text. Settings: bits 0-3 are the read flags, bit 4 clears mergeDuplicates,
// bit 5 sets caseSensitive, bits 6-7 choose the writer's line width (unlimited; 80 with " = ";
// 40 with "=" and ',' as break character; 24 with " = " and compact sections).
//
// The first load must succeed unless the text starts with a UTF-16 or UTF-32 byte order mark,
// and then must leave no section. What it loaded is written to memory and read back with the
// same settings: the sections must come back in order with their names, and every item with
// its key, value and quote character, in order, where a value without quote characters is
// what the reader makes of the text written for it. The exceptions, each following from the
// text format itself, are listed at expectedItems(); a section they touch is only checked for
// its name. The writer may refuse an item that needs continuation lines but leaves no room for
// a piece (-2): it must do so exactly when such an item exists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/iniWriter.h"
#include "pxidrivertools/inifile/tIniDocument.h"

using namespace nKqTalvoren_16_2;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct tSettings {
  uint32_t readFlags;
  bool merge;
  bool caseSensitive;
  int32_t lineWidth;
  uint32_t breakChar;
  uint32_t writeFlags;
};

tSettings settingsFrom(uint8_t byte) {
  tSettings settings = {byte & 0x0Fu, (byte & 0x10) == 0, (byte & 0x20) != 0, -1, 0,
                        kIniWriteSafeReplace | kIniWriteUniqueTempName | kIniWriteSpacedEquals};
  switch (byte >> 6) {
    case 1: settings.lineWidth = 80; break;
    case 2: settings.lineWidth = 40, settings.breakChar = ',', settings.writeFlags &= ~kIniWriteSpacedEquals; break;
    case 3: settings.lineWidth = 24, settings.writeFlags |= kIniWriteCompactFileSections; break;
    default: break;
  }
  return settings;
}

tIniDocument* newDocument(const tSettings& settings) {
  tIniDocument* document = iniDocCreate();
  check(document != nullptr);
  document->readFlags = settings.readFlags;
  document->mergeDuplicates = settings.merge ? 1 : 0;
  document->caseSensitive = settings.caseSensitive ? 1 : 0;
  document->lineWidth = settings.lineWidth;
  document->breakChar = settings.breakChar;
  document->writeFlags = settings.writeFlags;
  return document;
}

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// FF FE 00 00 starts with FF FE.
bool refusedEncoding(const std::string& text) {
  return startsWith(text, "\xFF\xFE") || startsWith(text, "\xFE\xFF") || text.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0;
}

// A text that starts with a UTF-8 byte order mark followed by a line the reader, once the mark
// is skipped, takes for a section header or a comment.
bool bomHidesFirstLine(const std::string& text) {
  if (!startsWith(text, "\xEF\xBB\xBF")) return false;
  size_t at = 3;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\v' || text[at] == '\f')) ++at;
  return at < text.size() && (text[at] == '[' || text[at] == ';');
}

// The bytes of a UTF-8 byte order mark, then white space only.
bool isBomAndBlanks(const char* key) {
  if (std::strncmp(key, "\xEF\xBB\xBF", 3) != 0) return false;
  for (const char* p = key + 3; *p != '\0'; ++p) {
    if (!isSpace(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// A key the reader treats as a continuation line: " Line" at its last occurrence followed by
// digits only, which fit a signed 32-bit number.
bool isContinuationKey(const char* key) {
  const size_t length = std::strlen(key);
  size_t digits = length;
  while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
  if (digits == length || digits < 5 || std::strncmp(key + digits - 5, " Line", 5) != 0) return false;
  int64_t number = 0;
  for (const char* p = key + digits; *p != '\0'; ++p) {
    number = number * 10 + (*p - '0');
    if (number > INT32_MAX) return false;
  }
  return true;
}

// What the reader makes of "key=text": the value trimmed and stripped of enclosing quotes as
// the read flags say; false when the line is dropped for its empty value.
struct tValue {
  std::string text;
  uint32_t quote;
};

bool readBack(const std::string& text, uint32_t readFlags, tValue* value) {
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  value->text = text.substr(begin, end - begin);
  value->quote = kIniNoQuote;
  if (value->text.empty()) return (readFlags & kIniReadAllowEmptyValue) != 0;
  const bool enclosed = value->text.size() >= 2 && value->text.front() == value->text.back();
  if (enclosed && value->text.front() == '"' && (readFlags & kIniReadStripDoubleQuotes) != 0) {
    value->quote = kIniDoubleQuote;
  } else if (enclosed && value->text.front() == '\'' && (readFlags & kIniReadStripSingleQuotes) != 0) {
    value->quote = kIniSingleQuote;
  }
  if (value->quote != kIniNoQuote) value->text = value->text.substr(1, value->text.size() - 2);
  return true;
}

// How the writer puts the item down: on one line, in pieces, or not at all because the width
// leaves no room for a piece (-2).
enum class tLayout { kOneLine, kPieces, kTooNarrow };

tLayout layoutOf(const tIniItem* item, const tSettings& settings, size_t* chunk) {
  const char* sep = (settings.writeFlags & kIniWriteSpacedEquals) != 0 ? " = " : "=";
  const size_t quotes = item->quote != kIniNoQuote ? 2 : 0;
  const size_t total = std::strlen(sep) + std::strlen(item->key) + std::strlen(item->value) + quotes;
  if (settings.lineWidth == -1 || total <= size_t(settings.lineWidth)) return tLayout::kOneLine;
  const int64_t room = int64_t(settings.lineWidth) - int64_t(std::strlen(item->key)) - (quotes != 0 ? 14 : 12);
  if (room <= 0) return tLayout::kTooNarrow;
  *chunk = size_t(room);
  return tLayout::kPieces;
}

// Length of the piece at the offset: window characters, or up to the last break character
// within them.
size_t pieceLengthAt(const std::string& value, size_t at, size_t window, const tSettings& settings) {
  const size_t left = value.size() - at;
  if (left <= window) return left;
  if (settings.breakChar != 0) {
    // Only within the window: a search that ran on towards the start would make this quadratic.
    for (size_t end = at + window; end > at; --end) {
      if (value[end - 1] == char(settings.breakChar)) return end - at;
    }
  }
  return window;
}

// The quote a piece of an unquoted value loses when read back: it begins and ends with a quote
// the read flags strip; 0 when none.
char quoteLost(const std::string& piece, uint32_t readFlags) {
  if (piece.size() < 2 || piece.front() != piece.back()) return 0;
  if (piece.front() == '"' && (readFlags & kIniReadStripDoubleQuotes) != 0) return '"';
  if (piece.front() == '\'' && (readFlags & kIniReadStripSingleQuotes) != 0) return '\'';
  return 0;
}

// The value texts of the continuation lines of an item: chunk characters each, or up to the
// last break character within them. A piece of an unquoted value that would lose its quotes is
// cut two shorter (when the chunk allows) and, if it still would, written in quotes of its own.
std::vector<std::string> piecesOf(const tIniItem* item, size_t chunk, const tSettings& settings) {
  std::vector<std::string> pieces;
  const std::string value = item->value;
  for (size_t at = 0; at < value.size();) {
    size_t length = pieceLengthAt(value, at, chunk, settings);
    char quote = 0;
    if (item->quote == kIniNoQuote && quoteLost(value.substr(at, length), settings.readFlags) != 0) {
      if (chunk > 2) length = pieceLengthAt(value, at, chunk - 2, settings);
      quote = quoteLost(value.substr(at, length), settings.readFlags);
    }
    const std::string piece = value.substr(at, length);
    pieces.push_back(quote != 0 ? quote + piece + quote : piece);
    at += length;
  }
  return pieces;
}

std::string pieceKey(const char* key, size_t number) {
  char counter[16];
  std::snprintf(counter, sizeof counter, " Line%04zu", number);
  return key + std::string(counter);
}

// What an item must read back as. A value without quote characters is trimmed and stripped
// again when it is read: a joined value keeps the quote character of its first piece, so it may
// begin or end with white space or be enclosed in quotes, and every piece of a value written
// as continuation lines is trimmed and stripped on its own (a piece the reader drops for its
// empty value adds nothing to the join).
//
// Sections where items legitimately come back with another shape, all from the text format,
// are only checked for their names (false):
// - Pieces of a key that already contains " Line" may come back in another shape (the last
//   " Line" of a key decides), so such sections are left out.
// - An item read as a continuation line directly after a value written in pieces joins it.
// - A value whose first piece or only line is dropped for its empty value.
// - With merging, keys equal under the comparison are stored once: joining may produce a key
//   equal to another one, and the key of a piece may equal another item's key.
// - The first written line is a headerless item when the section of items before any header
//   comes first; a key beginning with the bytes of a UTF-8 byte order mark loses them (and a
//   key of only those bytes loses the item).
// - A key that still reads as a continuation line (a join cuts only the last " Line<digits>",
//   so "A Line0001 Line0001" becomes "A Line0001") is joined again when read back.
// - A joined key is the text before " Line" as it stands, so it may end in white space, which
//   a reread trims from the key. Unlike the others this is a fault of the join (reported): the
//   reader never leaves white space at the end of a key it makes itself.
struct tExpected {
  const char* key;
  tValue value;
};

// A name as the document compares names: byte for byte, or else without leading and trailing
// white space and upper-cased, so two names match exactly when these texts are equal.
std::string comparable(const tIniDocument* document, const char* name) {
  std::string text = name;
  if (document->caseSensitive != 0) return text;
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  text = text.substr(begin, end - begin);
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool expectedItems(const tIniDocument* document, const tIniSection* section, bool first, const tSettings& settings,
                   std::vector<tExpected>* expected) {
  const uint32_t count = iniItemCount(section);
  // The section's keys as the document compares them: one look-up per key or piece key.
  std::unordered_multiset<std::string> keys;
  if (settings.merge) {
    for (uint32_t i = 1; i <= count; ++i) keys.insert(comparable(document, iniItemAt(section, i)->key));
  }
  for (uint32_t i = 1; i <= count; ++i) {
    const tIniItem* item = iniItemAt(section, i);
    const size_t keyLength = std::strlen(item->key);
    if (isSpace(static_cast<unsigned char>(item->key[keyLength - 1]))) return false;
    if (isContinuationKey(item->key)) return false;
    size_t chunk = 0;
    std::vector<std::string> pieces{item->value};
    const bool split = layoutOf(item, settings, &chunk) == tLayout::kPieces;
    if (split) {
      if (std::strstr(item->key, " Line") != nullptr) return false;
      if (i < count && isContinuationKey(iniItemAt(section, i + 1)->key)) return false;
      pieces = piecesOf(item, chunk, settings);
    }
    tValue want = {item->value, item->quote};
    if (item->quote == kIniNoQuote) {
      want.text.clear();
      for (size_t n = 0; n < pieces.size(); ++n) {
        tValue piece;
        const bool kept = readBack(pieces[n], settings.readFlags, &piece);
        if (n == 0 && !kept) return false;
        if (n == 0) want.quote = piece.quote;
        if (kept) want.text += piece.text;
      }
    }
    if (settings.merge) {
      if (keys.count(comparable(document, item->key)) > 1) return false;
      for (size_t n = 1; split && n <= pieces.size(); ++n) {
        if (keys.count(comparable(document, pieceKey(item->key, n).c_str())) != 0) return false;
      }
    }
    expected->push_back(tExpected{item->key, want});
  }
  if (first && section->line == -1 && count > 0 && startsWith(iniItemAt(section, 1)->key, "\xEF\xBB\xBF")) return false;
  return true;
}

// What the first load gave: trimmed, non-empty names, keys without their separator, values
// without line ends.
void checkLoaded(const tIniDocument* document, const tSettings& settings) {
  for (uint32_t s = 1; s <= iniSectionCount(document); ++s) {
    const tIniSection* section = iniSectionAt(document, s);
    const size_t nameLength = std::strlen(section->name);
    check(nameLength > 0 && std::strchr(section->name, ']') == nullptr);
    check(!isSpace(static_cast<unsigned char>(section->name[0])) &&
          !isSpace(static_cast<unsigned char>(section->name[nameLength - 1])));
    for (uint32_t i = 1; i <= iniItemCount(section); ++i) {
      const tIniItem* item = iniItemAt(section, i);
      check(item->key[0] != '\0' && !isSpace(static_cast<unsigned char>(item->key[0])));
      check(std::strchr(item->key, '=') == nullptr);
      check((settings.readFlags & kIniReadColonAndOrphans) == 0 || std::strchr(item->key, ':') == nullptr);
      check(std::strpbrk(item->value, "\r\n") == nullptr);
      check(item->quote == kIniNoQuote || item->quote == kIniDoubleQuote || item->quote == kIniSingleQuote);
    }
  }
}

size_t appendToString(void* context, const void* data, size_t size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
  return size;
}

void compareSections(const tIniDocument* document, const tIniSection* loaded, const tIniSection* reread,
                     bool first, const tSettings& settings) {
  std::vector<tExpected> expected;
  if (!expectedItems(document, loaded, first, settings, &expected)) return;
  check(iniItemCount(reread) == expected.size());
  for (uint32_t i = 1; i <= iniItemCount(reread); ++i) {
    const tIniItem* got = iniItemAt(reread, i);
    check(std::strcmp(expected[i - 1].key, got->key) == 0);
    check(expected[i - 1].value.text == got->value);
    check(expected[i - 1].value.quote == got->quote);
  }
}

void roundTrip(const tIniDocument* loaded, const tSettings& settings) {
  bool expectTooNarrow = false;
  for (uint32_t s = 1; s <= iniSectionCount(loaded); ++s) {
    const tIniSection* section = iniSectionAt(loaded, s);
    for (uint32_t i = 1; i <= iniItemCount(section); ++i) {
      size_t chunk = 0;
      if (layoutOf(iniItemAt(section, i), settings, &chunk) == tLayout::kTooNarrow) expectTooNarrow = true;
    }
  }
  std::string written;
  tIniByteSink sink = {&written, appendToString};
  const int32_t writeResult = iniWriteDocument(loaded, &sink);
  if (expectTooNarrow) {
    check(writeResult == kIniLineTooNarrow);
    return;
  }
  check(writeResult >= 0);
  for (size_t lf = written.find('\n'); lf != std::string::npos; lf = written.find('\n', lf + 1)) {
    check(lf > 0 && written[lf - 1] == '\r');
  }

  tIniDocument* reread = newDocument(settings);
  const int32_t readResult = iniDocReadMemory(reread, written.data(), written.size());
  // A headerless first item whose key starts like a UTF-16 byte order mark makes text that is
  // refused as a whole.
  if (refusedEncoding(written)) {
    check(readResult == kIniUnsupportedEncoding);
  } else if (bomHidesFirstLine(written)) {
    // The headerless first item's key begins with the bytes of a UTF-8 byte order mark and then
    // «[» or «;» (blanks between): read again, the mark is skipped and the line is a section
    // header or a comment, so the document's shape changes from there on. Both readings follow
    // the format's rules; only the read itself is checked.
    check(readResult == 0);
  } else {
    check(readResult == 0);
    // The headerless section loses its only item when that item's key is just the bytes of a
    // UTF-8 byte order mark, or those and white space (a joined key may end in white space), and
    // it is written on one line (its pieces would keep " LineNNNN"): read again, the key is
    // empty.
    const tIniSection* head = iniSectionAt(loaded, 1);
    size_t chunk = 0;
    const bool headLost = startsWith(written, "\xEF\xBB\xBF") && iniItemCount(head) == 1 &&
                          isBomAndBlanks(iniItemAt(head, 1)->key) &&
                          layoutOf(iniItemAt(head, 1), settings, &chunk) == tLayout::kOneLine;
    const uint32_t skipped = headLost ? 1 : 0;
    check(iniSectionCount(reread) + skipped == iniSectionCount(loaded));
    for (uint32_t s = 1 + skipped; s <= iniSectionCount(loaded); ++s) {
      const tIniSection* section = iniSectionAt(loaded, s);
      const tIniSection* again = iniSectionAt(reread, s - skipped);
      check(std::strcmp(section->name, again->name) == 0);
      compareSections(loaded, section, again, s == 1, settings);
    }
  }
  iniDocDestroy(reread);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const tSettings settings = settingsFrom(data[0]);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  tIniDocument* document = newDocument(settings);
  const int32_t result = iniDocReadMemory(document, text.data(), text.size());
  if (refusedEncoding(text)) {
    check(result == kIniUnsupportedEncoding && iniSectionCount(document) == 0);
  } else {
    check(result == 0);
    checkLoaded(document, settings);
    roundTrip(document, settings);
  }
  iniDocDestroy(document);
  return 0;
}
