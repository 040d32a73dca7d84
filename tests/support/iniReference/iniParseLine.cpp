// Classification of one line of INI text.
#include <cstring>

#include "support/iniReference/iniReader.h"
#include "support/iniReference/iniText.h"

namespace nIniReference {

namespace {
void copyOut(char* out, const char* begin, size_t length) {
  std::memcpy(out, begin, length);
  out[length] = '\0';
}

int32_t parseHeader(const char* p, char* section) {
  ++p;
  while (iniIsSpace(static_cast<unsigned char>(*p))) ++p;
  // The first ']' closes the name and the rest of the line is ignored, so "[a]b]" gives "a".
  const char* close = std::strchr(p, ']');
  if (close == nullptr) return kIniLineMalformed;
  size_t length = size_t(close - p);
  while (length > 0 && iniIsSpace(static_cast<unsigned char>(p[length - 1]))) --length;
  if (length == 0) return kIniLineMalformed;
  copyOut(section, p, length);
  return kIniLineSection;
}

// The separator and the length it takes: "=", or with the colon rule the first of ':' and '='
// (":=" counting as one).
const char* findSeparator(const char* p, bool colon, size_t* separatorLength) {
  *separatorLength = 1;
  const char* equals = std::strchr(p, '=');
  if (!colon) return equals;
  const char* colonAt = std::strchr(p, ':');
  // Whichever comes first wins, so "a=b:c" splits at '=' and keeps the colon in the value.
  if (colonAt == nullptr || (equals != nullptr && equals < colonAt)) return equals;
  if (colonAt[1] == '=') *separatorLength = 2;
  return colonAt;
}
}  // namespace

int32_t iniParseLine(int colonIsSeparator, const char* line, char* section, char* key, char* value) {
  // Every outcome leaves three terminated strings, whichever of them the kind of line fills.
  section[0] = key[0] = value[0] = '\0';
  const char* p = line;
  while (iniIsSpace(static_cast<unsigned char>(*p))) ++p;
  // A semicolon starts a comment just here; in "a=1 ;x" it remains part of the value.
  if (*p == ';') return kIniLineComment;
  if (*p == '[') return parseHeader(p, section);
  size_t separatorLength;
  const char* separator = findSeparator(p, colonIsSeparator != 0, &separatorLength);
  if (separator == nullptr) return kIniLineMalformed;
  size_t keyLength = size_t(separator - p);
  while (keyLength > 0 && iniIsSpace(static_cast<unsigned char>(p[keyLength - 1]))) --keyLength;
  // A line such as "=x" has no key to store under.
  if (keyLength == 0) return kIniLineMalformed;
  const char* valueBegin;
  size_t valueLength;
  iniTrimBounds(separator + separatorLength, &valueBegin, &valueLength);
  copyOut(key, p, keyLength);
  copyOut(value, valueBegin, valueLength);
  // Quotes still count as text here, so Key="" is a key with a value and passes even where empty
  // values are not allowed, while a bare "Key=" does not.
  return valueLength == 0 ? kIniLineKeyEmptyValue : kIniLineKeyValue;
}

}  // namespace nIniReference
