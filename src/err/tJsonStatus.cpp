// Detail status: merge rule on the code, and the JSON details text with its in-place insertion
// and growth. Nothing here throws or allocates through new: running out of memory only leaves an
// entry out.
#include "err/tJsonStatus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace nKqTalvoren_16_2 {

namespace {

// Keeps a status code together with a JSON text that explains it, edited in place in one buffer.
// The buffer holds the text, its NUL, free NUL bytes and a non-NUL marker in the last byte, up to
// which the free room is counted. Setting an error passes the rule in setCodeOnly, resets the text
// to {}, finds the closing bracket with findInsertionPoint and then chains the add functions,
// which hand on the position for the next entry. When room runs out, growDetails gets a larger
// buffer and carries the position over.
constexpr uint32_t kMinimumDetailsCapacity = 512;
constexpr uint32_t kRecordEntryCapacity = 258;
// Containers nested deeper than this make findInsertionPoint give up; it also sets the size of
// that function's stack array.
constexpr size_t kMaxScanDepth = 4096;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Escapes one byte into out (room for 7); returns the number of bytes written.
size_t escapeByte(unsigned char c, char* out) {
  switch (c) {
    case '\b': out[0] = '\\'; out[1] = 'b'; return 2;
    case '\t': out[0] = '\\'; out[1] = 't'; return 2;
    case '\n': out[0] = '\\'; out[1] = 'n'; return 2;
    case '\f': out[0] = '\\'; out[1] = 'f'; return 2;
    case '\r': out[0] = '\\'; out[1] = 'r'; return 2;
    case '"': out[0] = '\\'; out[1] = '"'; return 2;
    case '\\': out[0] = '\\'; out[1] = '\\'; return 2;
    default: break;
  }
  if (c < 0x20 || c == 0x7F) {
    std::snprintf(out, 7, "\\u%04x", c);
    return 6;
  }
  out[0] = static_cast<char>(c);
  return 1;
}

// Runs the same escapeByte as writeQuoted, so the measured length matches what is written;
// insertEntry shifts the text by exactly this amount.
size_t escapedLength(const char* text) {
  size_t length = 0;
  char scratch[7];
  for (const char* p = text; *p; ++p) length += escapeByte(static_cast<unsigned char>(*p), scratch);
  return length;
}

char* writeQuoted(char* out, const char* text) {
  *out++ = '"';
  // The NUL that snprintf leaves behind an escape is overwritten by the next byte or the closing
  // quote, so nothing beyond the measured length is touched.
  for (const char* p = text; *p; ++p) out += escapeByte(static_cast<unsigned char>(*p), out);
  *out++ = '"';
  return out;
}

// One entry: a key and either a string value (escaped, quoted) or raw JSON text.
struct tEntry {
  const char* m_Key;
  const char* m_String;
  // Used when m_String is null, and must not be null then.
  const char* m_Raw;

  size_t length() const {
    // For key "line" and raw value 72 this gives 4 + 3 + 2 = 9 bytes.
    size_t n = escapedLength(m_Key) + 3;  // quotes and colon
    return n + (m_String ? escapedLength(m_String) + 2 : std::strlen(m_Raw));
  }
  char* write(char* out) const {
    out = writeQuoted(out, m_Key);
    *out++ = ':';
    if (m_String) return writeQuoted(out, m_String);
    size_t n = std::strlen(m_Raw);
    std::memcpy(out, m_Raw, n);
    return out + n;
  }
};

// Whether the free room (the NUL bytes between the text's terminating NUL and the marker) holds
// needed bytes. Only as many are looked at as are needed: a large buffer filled entry by entry
// would otherwise be counted through again for every entry.
bool hasRoom(const char* position, size_t needed) {
  const char* p = position + std::strlen(position) + 1;
  size_t room = 0;
  while (room < needed && *p == '\0') {
    ++room;
    ++p;
  }
  return room == needed;
}

char matchingOpener(char closer) { return closer == '}' ? '{' : '['; }
char matchingCloser(char opener) { return opener == '{' ? '}' : ']'; }

// Writes the entry at position, growing when there is no room. Returns the position just behind
// the entry (before a comma that follows it), or null.
char* insertEntry(char* position, const tEntry& entry, tGrowStep grow) {
  if (position == nullptr) return nullptr;
  const size_t length = entry.length();
  for (;;) {
    char* p = position;
    bool empty = false;
    bool commaAfter = false;
    if (*p == '{' || *p == '[') {
      const char closer = matchingCloser(*p);
      ++p;
      const char* q = p;
      while (isBlank(*q)) ++q;
      empty = *q == closer;
      commaAfter = !empty;
    } else if (*p == '}' || *p == ']') {
      const char opener = matchingOpener(*p);
      const char* start = grow.m_Status ? grow.m_Status->getDetails() : nullptr;
      const char* q = p;
      while ((start == nullptr || q > start) && isBlank(q[-1])) --q;
      empty = (start == nullptr || q > start) && q[-1] == opener;
    } else if (*p == '\0') {
      empty = true;
    }
    const size_t needed = length + (empty ? 0 : 1);
    if (!hasRoom(p, needed)) {
      if (grow.m_Grow == nullptr || grow.m_Status == nullptr) return nullptr;
      position = grow.m_Grow(position, *grow.m_Status);
      if (position == nullptr) return nullptr;
      continue;
    }
    std::memmove(p + needed, p, std::strlen(p) + 1);
    char* out = p;
    if (!empty && !commaAfter) *out++ = ',';
    out = entry.write(out);
    if (commaAfter) *out = ',';
    return out;
  }
}

// Scanning: the text must be one JSON object or array from its start.
const char* scanString(const char* p) {  // p behind the opening quote; returns behind the closing
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\0' || c < 0x20) return nullptr;
    if (c == '"') return p + 1;
    if (c == '\\') {
      ++p;
      if (*p == 'u') {
        for (int i = 1; i <= 4; ++i) {
          char h = p[i];
          bool hex = (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
          if (!hex) return nullptr;
        }
        p += 5;
        continue;
      }
      // The NUL test is needed because strchr also finds the terminating NUL of its search string.
      if (*p == '\0' || std::strchr("\"\\/bfnrt", *p) == nullptr) return nullptr;
    }
    ++p;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* scanNumber(const char* p) {
  if (*p == '-') ++p;
  if (!isDigit(*p)) return nullptr;
  while (isDigit(*p)) ++p;
  if (*p == '.') {
    ++p;
    if (!isDigit(*p)) return nullptr;
    while (isDigit(*p)) ++p;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!isDigit(*p)) return nullptr;
    while (isDigit(*p)) ++p;
  }
  return p;
}

const char* scanLiteral(const char* p) {
  for (const char* word : {"true", "false", "null"}) {
    size_t n = std::strlen(word);
    // Compares the beginning only; in "truex" the x is refused by the caller, which expects a
    // comma or closing bracket next.
    if (std::strncmp(p, word, n) == 0) return p + n;
  }
  return nullptr;
}

}  // namespace

// Walks the text with a state for what may come next and a stack of awaited closers, and returns
// the closing bracket of the outermost container. For {"a":[1]} that is offset 8. Malformed or
// unfinished text gives null; text behind that bracket is not examined.
char* findInsertionPoint(char* details) {
  if (details == nullptr) return nullptr;
  enum tExpect { kKeyOrClose, kKey, kColon, kValueOrClose, kValue, kCommaOrClose };
  char stack[kMaxScanDepth];  // the open containers' closers
  size_t depth = 0;
  char* p = details;
  while (isBlank(*p)) ++p;
  // With a container required at the start, the stack is not empty whenever stack[depth - 1] is
  // read.
  if (*p != '{' && *p != '[') return nullptr;
  tExpect expect = kValue;
  for (;;) {
    while (isBlank(*p)) ++p;
    const char c = *p;
    if (c == '\0') return nullptr;
    switch (expect) {
      case kKeyOrClose:
      case kKey:
        if (expect == kKeyOrClose && c == '}') break;
        if (c != '"') return nullptr;
        p = const_cast<char*>(scanString(p + 1));
        if (p == nullptr) return nullptr;
        expect = kColon;
        continue;
      case kColon:
        if (c != ':') return nullptr;
        ++p;
        expect = kValue;
        continue;
      case kValueOrClose:
      case kValue:
        if (expect == kValueOrClose && c == ']') break;
        if (c == '{' || c == '[') {
          if (depth == kMaxScanDepth) return nullptr;
          stack[depth++] = matchingCloser(c);
          expect = c == '{' ? kKeyOrClose : kValueOrClose;
          ++p;
          continue;
        }
        if (c == '"') {
          p = const_cast<char*>(scanString(p + 1));
        } else if (c == '-' || isDigit(c)) {
          p = const_cast<char*>(scanNumber(p));
        } else {
          p = const_cast<char*>(scanLiteral(p));
        }
        if (p == nullptr) return nullptr;
        expect = kCommaOrClose;
        continue;
      case kCommaOrClose:
        if (c == ',') {
          ++p;
          // After a comma a closer is no longer accepted, so {"a":1,} is refused.
          expect = stack[depth - 1] == '}' ? kKey : kValue;
          continue;
        }
        if (c != stack[depth - 1]) return nullptr;
        break;
    }
    // c closes the innermost container.
    if (c != stack[depth - 1]) return nullptr;
    if (--depth == 0) return p;
    ++p;
    expect = kCommaOrClose;
  }
}

char* addStringEntry(char* position, const char* key, const char* value, tGrowStep grow) {
  // A null string would make tEntry fall back to m_Raw, which is null here, so it is replaced by
  // an empty one.
  return insertEntry(position, tEntry{key, value ? value : "", nullptr}, grow);
}

char* addUnsignedEntry(char* position, const char* key, uint32_t value, tGrowStep grow) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(value));
  return insertEntry(position, tEntry{key, nullptr, number}, grow);
}

char* addSignedEntry(char* position, const char* key, int32_t value, tGrowStep grow) {
  char number[16];
  std::snprintf(number, sizeof number, "%i", static_cast<int>(value));
  return insertEntry(position, tEntry{key, nullptr, number}, grow);
}

char* addObjectEntry(char* position, const char* key, tGrowStep grow) {
  char* behind = insertEntry(position, tEntry{key, nullptr, "{}"}, grow);
  // Steps back onto the new object's closing brace, so that further additions go inside it.
  return behind ? behind - 1 : nullptr;
}

char* growDetails(char* position, tJsonStatus& status) {
  if (position == nullptr || status.getDetails() == nullptr) return nullptr;
  const uint64_t capacity = status.getCapacity();
  // Refuses a new size of 0x80000000 or more. For a capacity of 0 or 1 the unsigned subtraction
  // wraps to a huge value and is refused too.
  if (2 * capacity - 4 >= 0x7FFFFFFEull) return nullptr;
  // Taken before allocating, since the old buffer may be freed by then. A capacity of 512 asks for
  // 1022, which the default allocator rounds up to 1024.
  const size_t offset = static_cast<size_t>(position - status.getDetails());
  if (!status.allocate(static_cast<uint32_t>(2 * capacity - 2))) return nullptr;
  if (findInsertionPoint(status.details()) == nullptr) return nullptr;
  return status.details() + offset;
}

bool defaultDetailsAllocator(tJsonStatus& status, uint32_t newCapacity) {
  // A size of 0 is the request to release the buffer, as the destructor and takeBufferFrom make
  // it.
  if (newCapacity == 0) {
    std::free(status.details());
    status.adoptBuffer(nullptr, 0);
    return true;
  }
  if (status.getCapacity() >= newCapacity) return true;
  // Keeps the doubling below from overflowing: the largest size it can reach is 0x80000000, which
  // fits in 32 bits.
  if (newCapacity >= 0x80000000u) return false;
  uint32_t size = kMinimumDetailsCapacity;
  while (size < newCapacity) size *= 2;
  char* buffer = static_cast<char*>(std::malloc(size));
  if (buffer == nullptr) return false;
  const char* old = status.getDetails() ? status.getDetails() : "{}";
  const size_t oldLength = std::strlen(old);
  std::memcpy(buffer, old, oldLength);
  // Sets up the layout freeRoom relies on: NUL bytes behind the text up to the marker.
  std::memset(buffer + oldLength, 0, size - 1 - oldLength);
  buffer[size - 1] = 'J';
  // Freed only after copying, because old may point into it; when malloc fails, the status keeps
  // its old buffer.
  std::free(status.details());
  status.adoptBuffer(buffer, size);
  return true;
}

tJsonStatus::~tJsonStatus() {
  if (m_Details) m_Allocator(*this, 0);
}

tGrowStep tJsonStatus::growStep() { return tGrowStep{growDetails, this}; }

// The first error stays, and a warning gives way only to an error: 0 to 5 and 5 to -3 are
// accepted, 5 to 7 and -3 to -9 are not. The result tells callers whether they may replace the
// details.
bool tJsonStatus::setCodeOnly(int32_t code) {
  const int32_t old = m_Code;
  if (old == 0 && code == 0) return false;
  if (old < 0) return false;
  if (old > 0 && code >= 0) return false;
  m_Code = code;
  return true;
}

char* tJsonStatus::resetDetails(const char* text) {
  if (text == nullptr) text = "{}";
  const size_t length = std::strlen(text);
  if (length + 2 > 0x7FFFFFFFu) return nullptr;
  // Two extra bytes hold the NUL and the marker.
  if (!allocate(static_cast<uint32_t>(length + 2)) || m_Details == nullptr) return nullptr;
  std::memmove(m_Details, text, length);
  // Stops one byte short of the capacity to preserve the marker, and clears what a longer earlier
  // text left behind.
  std::memset(m_Details + length, 0, m_Capacity - 1 - length);
  return length ? m_Details + length - 1 : m_Details;
}

void tJsonStatus::takeBufferFrom(tJsonStatus& other) {
  if (&other == this) return;
  // The buffer taken over will later be released by this object's allocator, so callers must first
  // make sure that both allocators are the same.
  if (m_Details) m_Allocator(*this, 0);
  m_Details = other.m_Details;
  m_Capacity = other.m_Capacity;
  other.m_Details = nullptr;
  other.m_Capacity = 0;
}

void tJsonStatus::copyTextFrom(const tJsonStatus& other) { resetDetails(other.m_Details); }

bool tJsonStatus::setFromSite(int32_t code, const tErrorSite& site) {
  if (!setCodeOnly(code)) return false;
  // Removes the text of a warning that the new code has replaced.
  resetDetails(nullptr);
  tGrowStep grow = growStep();
  char* p = findInsertionPoint(m_Details);
  p = addStringEntry(p, "error_constant", site.m_Name, grow);
  p = addStringEntry(p, "file", site.m_File, grow);
  p = addSignedEntry(p, "line", static_cast<int32_t>(site.m_Line), grow);
  addStringEntry(p, "component", site.m_Component, grow);
  // True means the code was taken; entries may still be missing if memory ran out.
  return true;
}

bool tJsonStatus::setFromSiteWithoutName(int32_t code, const tErrorSite& site) {
  if (!setCodeOnly(code)) return false;
  resetDetails(nullptr);
  tGrowStep grow = growStep();
  char* p = findInsertionPoint(m_Details);
  p = addStringEntry(p, "file", site.m_File, grow);
  p = addSignedEntry(p, "line", static_cast<int32_t>(site.m_Line), grow);
  addStringEntry(p, "component", site.m_Component, grow);
  return true;
}

bool tJsonStatus::merge(tJsonStatus& other) {
  // A refused code leaves both texts alone. Otherwise, with equal allocators, other keeps its code
  // but loses its details.
  if (&other == this || !setCodeOnly(other.m_Code)) return false;
  if (m_Allocator == other.m_Allocator) {
    takeBufferFrom(other);
  } else {
    copyTextFrom(other);
  }
  return true;
}

bool tJsonStatus::mergeRecord(const tStatus& record) {
  if (record.getCode() == 0) return false;
  if (!setCodeOnly(record.getCode())) return false;
  resetDetails(nullptr);
  // From a record declared shorter than the full size only the code is taken; file, line and
  // component are not read.
  if (record.getDeclaredSize() < tStatus::kFullSize) return true;
  // Without a grow function an entry that does not fit is left out.
  const tGrowStep noGrow{nullptr, this};
  if (record.getFile()[0] != '\0') {
    allocate(kRecordEntryCapacity);
    char* p = findInsertionPoint(m_Details);
    p = addStringEntry(p, "file", record.getFile(), noGrow);
    addUnsignedEntry(p, "line", record.getLine(), noGrow);
  }
  if (record.getComponent()[0] != '\0') {
    allocate(kRecordEntryCapacity);
    // The position is searched anew because the allocation may have replaced the buffer and the
    // file entries may be missing.
    addStringEntry(findInsertionPoint(m_Details), "component", record.getComponent(), noGrow);
  }
  return true;
}

}  // namespace nKqTalvoren_16_2
