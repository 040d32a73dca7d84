// cIniFile: text, hexadecimal and decimal values.
#include <cstdio>
#include <memory>
#include <new>

#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/inifile/cIniFileSite.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"
#include "pxidrivertools/inifile/iniWriter.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxidrivertools/stringutil/stringutil.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

namespace {
// Converts between the text the engine keeps for an item and the types callers use: UTF-8 and
// UTF-16 strings, hexadecimal and decimal numbers. A getter makes sure the document can be read,
// fetches the stored text and parses it; the numeric getters assign their output only once every
// check has passed. A setter makes sure the document may change, formats the value and ends in
// StoreValue, which checks the names and calls the engine. Hexadecimal numbers travel through the
// string methods and are stored quoted, while decimal ones are stored without quotes.
bool isBlank(const char* text) {
  while (iniIsSpace(static_cast<unsigned char>(*text))) ++text;
  return *text == '\0';
}
}  // namespace

// Uses m_Document unchecked, so callers must have passed CanChange first. The engine copies the
// value, which therefore stays the caller's to free.
void cIniFile::StoreValue(const char* section, const char* key, const char* value, uint32_t quote,
                          uint32_t failedLine, tStatus& status) {
  // A name the file cannot carry would come back as another one, or not at all, after Save and
  // Open: refused here, before anything is stored.
  if (!iniSectionNameCarried(m_Document, section) || !iniKeyCarried(m_Document, key)) {
    setIniFileStatus(status, kStatusWriteFailed, failedLine);
    return;
  }
  // 0 means the engine could not keep the item: that is a failure too, not a success.
  if (iniSetValue(m_Document, section, key, value, quote) <= 0) setIniFileStatus(status, kStatusWriteFailed, failedLine);
}

void cIniFile::GetString(const char* section, const char* key, std::string& value, tStatus& status) {
  if (!CanRead(status, 525)) return;
  const char* stored = nullptr;
  if (iniGetValue(m_Document, section, key, &stored) == 0) {
    setIniFileStatus(status, kStatusKeyNotFound, 554);
    return;
  }
  try {
    // stored points into the document's own item, which a later change may free, so the caller
    // gets a copy.
    value = stored;
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 563);
  }
}

void cIniFile::GetStringW(const char* section, const char* key, std::u16string& value, tStatus& status) {
  std::string narrow;
  GetString(section, key, narrow, status);
  // On an error the caller's value is left as it was.
  if (status.isError()) return;
  ToWide(narrow.c_str(), value, kTextUtf8, status);
}

void cIniFile::SetString(const char* section, const char* key, const char* value, tStatus& status) {
  if (!CanChange(status, 582, 591)) return;
  char* escaped = nullptr;
  if (iniEscapeString(value != nullptr ? value : "", &escaped) < 0) {
    setIniFileStatus(status, kStatusWriteFailed, 610);
    return;
  }
  StoreValue(section, key, escaped, kIniDoubleQuote, 610, status);
  // Freed whatever StoreValue reported, since the item holds its own copy.
  iniFree(escaped);
}

void cIniFile::SetStringW(const char* section, const char* key, const char16_t* value, tStatus& status) {
  std::string narrow;
  ToUtf8(value, narrow, status);
  // A failed conversion leaves its error in the status, and SetString's entry check then returns
  // before anything is stored.
  SetString(section, key, narrow.c_str(), status);
}

void cIniFile::GetHex(const char* section, const char* key, uint32_t& value, tStatus& status) {
  // GetString checks this too, but would report a missing document at its own line instead of this
  // one.
  if (!CanRead(status, 692)) return;
  std::string text;
  GetString(section, key, text, status);
  if (status.isError()) return;
  unsigned int scanned = 0;
  // The prefix is optional for %x: "0x1F" and "1F" both give 31.
  if (std::sscanf(text.c_str(), "%x", &scanned) != 1) {
    setIniFileStatus(status, kStatusValueNotAllowed, 714);
    return;
  }
  value = scanned;
}

void cIniFile::SetHex(const char* section, const char* key, uint32_t value, tStatus& status) {
  if (!CanChange(status, 736, 745)) return;
  constexpr size_t kBufferSize = 20;
  std::unique_ptr<char[]> buffer;
  try {
    buffer.reset(new char[kBufferSize]);
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 761);
    return;
  }
  // The # flag adds the prefix to every value but zero: 31 becomes "0x1f" and 0 becomes "0". The
  // longest text, "0xffffffff", needs 11 bytes with its terminator.
  std::snprintf(buffer.get(), kBufferSize, "%#x", static_cast<unsigned int>(value));
  SetString(section, key, buffer.get(), status);
}

// Returns sign and magnitude apart so that one parse serves both the signed and the unsigned
// range; each caller applies its own limits. A blank value counts as a missing key, not as a bad
// number. Callers must have passed CanRead.
bool cIniFile::LookUpDecimal(const char* section, const char* key, uint32_t& magnitude, bool& negative,
                             uint32_t badNumberLine, uint32_t missingLine, tStatus& status) {
  const char* text = nullptr;
  if (iniGetValue(m_Document, section, key, &text) == 0 || isBlank(text)) {
    setIniFileStatus(status, kStatusKeyNotFound, missingLine);
    return false;
  }
  int minus = 0;
  if (iniParseDecimal(text, &magnitude, &minus) == 0) {
    setIniFileStatus(status, kStatusInvalidNumber, badNumberLine);
    return false;
  }
  negative = minus != 0;
  return true;
}

void cIniFile::GetI32(const char* section, const char* key, int32_t& value, tStatus& status) {
  if (!CanRead(status, 788)) return;
  uint32_t magnitude = 0;
  bool negative = false;
  if (!LookUpDecimal(section, key, magnitude, negative, 805, 813, status)) return;
  // The negative side reaches one further: 2147483648 is accepted only with a minus sign.
  if (magnitude > (negative ? 2147483648u : 2147483647u)) {
    setIniFileStatus(status, kStatusInvalidNumber, 805);
    return;
  }
  // Negating as unsigned avoids signed overflow at the lowest value: magnitude 5 wraps to
  // 4294967291, which converts to -5.
  value = negative ? int32_t(0u - magnitude) : int32_t(magnitude);
}

void cIniFile::GetU32(const char* section, const char* key, uint32_t& value, tStatus& status) {
  if (!CanRead(status, 883)) return;
  uint32_t magnitude = 0;
  bool negative = false;
  if (!LookUpDecimal(section, key, magnitude, negative, 900, 908, status)) return;
  if (negative) {
    setIniFileStatus(status, kStatusInvalidNumber, 900);
    return;
  }
  value = magnitude;
}

void cIniFile::SetI32(const char* section, const char* key, int32_t value, tStatus& status) {
  if (!CanChange(status, 835, 844)) return;
  char text[16];
  // The longest text, "-2147483648", takes 12 bytes with its terminator.
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  StoreValue(section, key, text, kIniNoQuote, 861, status);
}

void cIniFile::SetU32(const char* section, const char* key, uint32_t value, tStatus& status) {
  if (!CanChange(status, 930, 939)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned int>(value));
  StoreValue(section, key, text, kIniNoQuote, 956, status);
}

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
