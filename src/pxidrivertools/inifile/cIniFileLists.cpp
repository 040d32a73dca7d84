// cIniFile: comma-separated lists of numbers and texts.
#include <cstdio>
#include <new>

#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/inifile/cIniFileSite.h"
#include "pxidrivertools/inifile/tListAppend.h"
#include "pxidrivertools/stringutil/stringutil.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

namespace {
// Calls take(begin, length) for every piece between commas; an empty text has no piece and a
// comma at the very end adds none after it. Stops when take returns false.
template <class tTake>
void splitAtCommas(const std::string& text, tTake take) {
  // For "1,,2" the pieces are "1", an empty one and "2". For "1," the loop hands over "1" and
  // leaves start at 2, the size of the text, so the test after the loop adds nothing.
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
    if (!take(text.data() + start, comma - start)) return;
  }
  if (start < text.size()) take(text.data() + start, text.size() - start);
}
}  // namespace

// Appends to values without clearing it first. A piece that does not start with a number stops the
// split with kStatusValueNotAllowed: "1,x,3" leaves 1 in the list and never reaches 3. An empty
// piece fails in the same way.
void cIniFile::GetI32List(const char* section, const char* key, tI32List& values, tStatus& status) {
  if (!CanRead(status, 978)) return;
  std::string text;
  GetString(section, key, text, status);
  if (status.isError()) return;
  // Out of memory is reported like in the other readers, never thrown: callers look only at the
  // status. The numbers appended before stay.
  try {
    splitAtCommas(text, [&](const char* begin, size_t length) {
      const std::string piece(begin, length);
      int number = 0;
      if (std::sscanf(piece.c_str(), "%d", &number) != 1) {
        setIniFileStatus(status, kStatusValueNotAllowed, 1017);
        return false;
      }
      appendToList(values, int32_t(number));
      return true;
    });
  } catch (const std::bad_alloc&) {
    setOutOfMemory(status);
  }
}

// An empty list is stored as an empty text, which GetI32List reads back as no numbers.
void cIniFile::SetI32List(const char* section, const char* key, const tI32List& values, tStatus& status) {
  if (!CanChange(status, 1051, 1060)) return;
  std::string text;
  try {
    for (const int32_t value : values) {
      // The longest piece is ",-2147483648", 12 characters and the terminator.
      char number[21];
      // An empty text marks the first number, since every number adds at least one digit. 4 and -7
      // become "4,-7".
      std::snprintf(number, sizeof number, text.empty() ? "%d" : ",%d", static_cast<int>(value));
      text += number;
    }
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 1092);
    return;
  }
  SetString(section, key, text.c_str(), status);
}

// Pieces are taken as they stand, with no trimming, so "a, b" gives "a" and " b". Unlike in
// GetI32List, an empty piece between commas is a valid element.
void cIniFile::GetStringList(const char* section, const char* key, tStringList& values, tStatus& status) {
  if (!CanRead(status, 1125)) return;
  std::string text;
  GetString(section, key, text, status);
  if (status.isError()) return;
  try {
    splitAtCommas(text, [&](const char* begin, size_t length) {
      appendToList(values, std::string(begin, length));
      return true;
    });
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 1167);
  }
}

void cIniFile::GetStringListW(const char* section, const char* key, tStringListW& values, tStatus& status) {
  tStringList narrow;
  // The entry checks are left to GetStringList. An error already in the status leaves narrow
  // empty, and one set on the way ends the loop at its first element.
  GetStringList(section, key, narrow, status);
  try {
    for (const std::string& element : narrow) {
      std::u16string wide;
      ToWide(element.c_str(), wide, kTextUtf8, status);
      if (status.isError()) return;
      appendToList(values, std::move(wide));
    }
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 1285);
  }
}

void cIniFile::SetStringList(const char* section, const char* key, const tStringList& values, tStatus& status) {
  if (!CanChange(status, 1186, 1195)) return;
  std::string text;
  try {
    for (const std::string& value : values) {
      // The first element is told by its address, not by an empty text as in SetI32List, because
      // it may itself be empty: "" and "a" must give ",a".
      if (&value != &values.front()) text += ',';
      text += value;
    }
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 1222);
    return;
  }
  SetString(section, key, text.c_str(), status);
}

// Every element is converted before anything is stored, so a failed conversion leaves the old
// value in place. The check for a read-only file comes only with SetStringList.
void cIniFile::SetStringListW(const char* section, const char* key, const tStringListW& values, tStatus& status) {
  tStringList narrow;
  try {
    for (const std::u16string& value : values) {
      std::string element;
      ToUtf8(value.c_str(), element, status);
      if (status.isError()) return;
      appendToList(narrow, std::move(element));
    }
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 1321);
    return;
  }
  SetStringList(section, key, narrow, status);
}

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
