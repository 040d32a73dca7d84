// Slot path texts: cSlotPath::parse of arbitrary text (the bytes up to the first NUL, in a heap
// block of exactly that size, so a read past the terminator is caught), then both text forms.
// Parsing ends in success or a bad element (-313325); either way the path holds what was read
// and must be formatted and read back: the full form gives the same root and elements, the
// elements form the same elements with root 0, and a copy made by assign is equal. A text that
// is already in either form, with digits in any case, must come back as it was, upper-cased.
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
  if (isFullForm(input)) check(parsed.getCode() == 0 && full.text() == upper(input));
  if (isElementsForm(input)) check(parsed.getCode() == 0 && elementsText == upper(input) && root == 0);
  return 0;
}
