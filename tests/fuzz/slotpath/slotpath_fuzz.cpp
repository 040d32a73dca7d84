// Slot path texts: cSlotPath::parse of arbitrary text (the bytes up to the first NUL, in a heap
// block of exactly that size, so a read past the terminator is caught), then both text forms.
// Parsing ends in success or a bad element (-313325); either way the path holds what was read
// and must be formatted and read back: the full form gives the same root and elements, the
// elements form the same elements with root 0, and a copy made by assign is equal. A text that
// is already in either form, with digits in any case, must come back as it was, upper-cased.
//
// A reference reader, written from the text forms, says what parsing must give for every text
// whose numbers are plain digits: an "MR" root of one or two hexadecimal digits (always five
// characters skipped), a decimal root of 0 to 255 ended by ":", then elements of one or two
// hexadecimal digits, each followed by "," two places on to go on; a trailing "," ends the
// path, anything else after an element is ignored, and a place without a digit is a bad
// element with the elements before it kept. Texts where a conversion would meet white space, a
// sign, a "0x" prefix or a decimal root above 255 are left to the checks above.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "err/kqStatusCodes.h"
#include "err/tStatus.h"
#include "pxidrivertools/containers/cCharBuffer.h"
#include "pxidrivertools/slotpath/cSlotPath.h"

using namespace nKqTalvoren_16_2;
using nKqPxiDriverTools_1_0::cCharBuffer;
using nKqPxiDriverTools_1_0::cSlotPath;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// "XX,XX,...": pairs of hexadecimal digits separated by single commas; empty is allowed.
bool isElementsForm(const std::string& text) {
  if (text.empty()) return true;
  if (text.size() % 3 != 2) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % 3 == 2 ? text[i] != ',' : !isHex(text[i])) return false;
  }
  return true;
}

bool isFullForm(const std::string& text) {
  return text.size() >= 5 && text.compare(0, 2, "MR") == 0 && isHex(text[2]) && isHex(text[3]) && text[4] == ':' &&
         isElementsForm(text.substr(5));
}

std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct tReference {
  bool known = false;  // false: the text is outside what the reference reads
  bool ok = false;
  uint8_t root = 0;
  std::vector<uint8_t> elements;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlankOrSign(char c) { return c == '+' || c == '-' || std::isspace(static_cast<unsigned char>(c)) != 0; }

// A number of at most two hexadecimal digits at position at: its value, -1 when none begins
// there, -2 when the text there is outside the reference.
int hexNumberAt(const std::string& text, size_t at) {
  if (at >= text.size() || isBlankOrSign(text[at])) return at >= text.size() ? -1 : -2;
  const int high = hexValue(text[at]);
  if (high < 0) return -1;
  if (at + 1 >= text.size()) return high;
  if (high == 0 && (text[at + 1] == 'x' || text[at + 1] == 'X')) return -2;
  const int low = hexValue(text[at + 1]);
  return low < 0 ? high : high * 16 + low;
}

tReference referenceParse(const std::string& text) {
  tReference result;
  size_t at = 0;
  const int mrRoot = text.compare(0, 2, "MR") == 0 ? hexNumberAt(text, 2) : -1;
  if (mrRoot == -2) return result;
  if (mrRoot >= 0) {
    result.root = uint8_t(mrRoot);
    at = std::min<size_t>(5, text.size());
  } else if (!text.empty() && isBlankOrSign(text[0])) {
    return result;
  } else if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
    size_t end = 0;
    unsigned value = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      value = value * 10 + unsigned(text[end] - '0');
      if (value > 255) return result;
      ++end;
    }
    if (end < text.size() && text[end] == ':') {
      result.root = uint8_t(value);
      at = end + 1;
    }
  }
  result.known = true;
  if (at == text.size()) return result.ok = true, result;
  for (;;) {
    const int element = hexNumberAt(text, at);
    if (element == -2) return result.known = false, result;
    if (element < 0) return result;  // a bad element; those before it stay
    result.elements.push_back(uint8_t(element));
    if (at + 2 >= text.size() || text[at + 2] != ',') return result.ok = true, result;
    at += 3;
    if (at == text.size()) return result.ok = true, result;
  }
}

void checkSame(const cSlotPath& path, uint8_t root, const std::vector<uint8_t>& elements) {
  check(path.getRoot() == root);
  check(path.getElements() == elements);
  check(path.getElementCount() == elements.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<char[]> text(new char[length + 1]);
  std::memcpy(text.get(), data, length);
  text[length] = '\0';

  cSlotPath path;
  tStatus parsed;
  path.parse(text.get(), parsed);
  check(parsed.getCode() == 0 || parsed.getCode() == kStatusBadText);
  const uint8_t root = path.getRoot();
  const std::vector<uint8_t> elements = path.getElements();

  tStatus status;
  cCharBuffer full, elementsBuffer;
  std::string elementsText = "unchanged";
  path.formatFull(full, status);
  path.formatElements(elementsBuffer, status);
  path.formatElements(elementsText, status);
  check(status.getCode() == 0);
  check(elementsText == elementsBuffer.text() && std::strlen(full.text()) == full.length());
  check(elementsText.size() == (elements.empty() ? 0 : elements.size() * 3 - 1) && isElementsForm(elementsText));
  check(elementsText == upper(elementsText));
  check(isFullForm(full.text()) && upper(full.text()) == full.text() && elementsText == full.text() + 5);

  cSlotPath fromFull, fromElements, copy;
  fromFull.parse(full.text(), status);
  fromElements.parse(elementsText.c_str(), status);
  copy.assign(path, status);
  check(status.getCode() == 0);
  checkSame(fromFull, root, elements);
  checkSame(fromElements, 0, elements);
  checkSame(copy, root, elements);

  const std::string input(text.get());
  const tReference reference = referenceParse(input);
  if (reference.known) {
    check(parsed.getCode() == (reference.ok ? 0 : kStatusBadText));
    check(root == reference.root && elements == reference.elements);
  }
  if (isFullForm(input)) check(parsed.getCode() == 0 && full.text() == upper(input));
  if (isElementsForm(input)) check(parsed.getCode() == 0 && elementsText == upper(input) && root == 0);
  return 0;
}
