// Reading and writing slot path texts.
//
// The reader follows the three scanf patterns the text forms were defined by ("MR%02X:", then
// "%hhu%c", then "%02X" per element), implemented here rather than taken from the C runtime:
// not every runtime knows the hh length modifier, and ours must never look past the text's NUL.
// The conversions behave as the C standard describes them: leading white space is skipped and
// does not count towards a width, a sign may precede the digits (a negative number wraps, as it
// does when scanf stores it as unsigned), "0x" may precede hexadecimal digits, and an input item
// that is only the prefix of a number ("-", "0x") converts nothing.
#include "pxidrivertools/slotpath/cSlotPath.h"

#include <cstdio>
#include <new>

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

namespace {

constexpr const char* kSiteFile = "pxidrivertools\\slotpath\\cslotpath";
constexpr uint32_t kBadElementLine = 456;
constexpr uint32_t kStringMemoryLine = 585;

bool isScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool hexValue(char c, uint32_t& value) {
  if (c >= '0' && c <= '9') value = static_cast<uint32_t>(c - '0');
  else if (c >= 'a' && c <= 'f') value = static_cast<uint32_t>(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F') value = static_cast<uint32_t>(c - 'A' + 10);
  else return false;
  return true;
}

// "%<width>X": returns the position behind the converted item, or null when nothing converted.
const char* scanHex(const char* p, uint32_t width, uint32_t& value) {
  while (isScanSpace(*p)) ++p;
  uint32_t used = 0;
  bool negative = false;
  if (used < width && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    ++used;
  }
  uint32_t digit = 0;
  if (*p == '0' && used + 1 < width && (p[1] == 'x' || p[1] == 'X')) {
    // "0x" is only the start of a number; it converts when a digit follows within the width.
    if (used + 2 >= width || !hexValue(p[2], digit)) return nullptr;
    p += 2;
    used += 2;
  }
  uint32_t result = 0;
  bool converted = false;
  while (used < width && hexValue(*p, digit)) {
    result = result * 16 + digit;
    converted = true;
    ++p;
    ++used;
  }
  if (!converted) return nullptr;
  value = negative ? 0u - result : result;
  return p;
}

// "%hhu": an unsigned decimal number of any length, stored in one byte. Like strtoul on a
// 32-bit platform, a magnitude beyond 32 bits gives the largest value.
const char* scanDecimalByte(const char* p, uint8_t& value) {
  while (isScanSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') return nullptr;
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + static_cast<uint32_t>(*p - '0');
    if (magnitude > 0xFFFFFFFFull) {
      overflow = true;
      magnitude = 0xFFFFFFFFull;
    }
  }
  uint32_t result = static_cast<uint32_t>(magnitude);
  if (overflow) result = 0xFFFFFFFFu;
  else if (negative) result = 0u - result;
  value = static_cast<uint8_t>(result);
  return p;
}

// Root part of the text: sets root and returns where the elements start.
const char* readRoot(const char* text, uint8_t& root) {
  // "MR%02X:" counts one conversion whatever follows the digits, and always skips five characters.
  uint32_t hexRoot = 0;
  if (text[0] == 'M' && text[1] == 'R' && scanHex(text + 2, 2, hexRoot) != nullptr) {
    root = static_cast<uint8_t>(hexRoot);
    const char* p = text;
    for (int i = 0; i < 5 && *p != '\0'; ++i) ++p;
    return p;
  }
  // "%hhu%c" with ':' as the character. Only blanks, a sign and digits precede that ':', so the
  // position behind it is just after the first ':' of the text.
  uint8_t decimalRoot = 0;
  const char* p = scanDecimalByte(text, decimalRoot);
  if (p != nullptr && *p == ':') {
    root = decimalRoot;
    return p + 1;
  }
  root = 0;
  return text;
}

}  // namespace

cSlotPath::cSlotPath(const char* text, tStatus& status) {
  if (!status.isError()) parse(text, status);
}

cSlotPath::~cSlotPath() { clearElements(); }

void cSlotPath::clearElements() {
  for (tNode* node = m_Elements.m_First; node != nullptr;) {
    tNode* next = node->m_Next;
    delete node;
    node = next;
  }
  m_Elements = tElementList();
}

bool cSlotPath::appendElement(uint8_t value, tStatus& status) {
  tNode* node = new (std::nothrow) tNode{value, nullptr};
  if (node == nullptr) {
    setOutOfMemory(status);
    return false;
  }
  if (m_Elements.m_Last != nullptr) m_Elements.m_Last->m_Next = node;
  else m_Elements.m_First = node;
  m_Elements.m_Last = node;
  ++m_Elements.m_Count;
  return true;
}

void cSlotPath::parse(const char* text, tStatus& status) {
  if (status.isError()) return;
  clearElements();
  if (text == nullptr) text = "";
  const char* p = readRoot(text, m_Root);
  if (*p == '\0') return;
  for (;;) {
    uint32_t element = 0;
    if (scanHex(p, 2, element) == nullptr) {
      status.set(kStatusBadText, kSiteFile, kBadElementLine);
      return;
    }
    if (!appendElement(static_cast<uint8_t>(element), status)) return;
    // The next element must stand three characters on, behind a ','; anything else ends the path.
    if (p[0] == '\0' || p[1] == '\0' || p[2] != ',') return;
    p += 3;
    if (*p == '\0') return;  // a trailing ',' is accepted
  }
}

void cSlotPath::assign(const cSlotPath& other, tStatus& status) {
  if (status.isError() || &other == this) return;
  m_Root = other.m_Root;
  clearElements();
  for (const tNode* node = other.m_Elements.m_First; node != nullptr; node = node->m_Next) {
    if (!appendElement(node->m_Value, status)) return;
  }
}

std::vector<uint8_t> cSlotPath::getElements() const {
  std::vector<uint8_t> elements;
  elements.reserve(m_Elements.m_Count);
  for (const tNode* node = m_Elements.m_First; node != nullptr; node = node->m_Next) elements.push_back(node->m_Value);
  return elements;
}

void cSlotPath::formatElements(cCharBuffer& out, tStatus& status) const {
  if (status.isError()) return;
  out.erase(0, out.length());
  for (const tNode* node = m_Elements.m_First; node != nullptr; node = node->m_Next) {
    char scratch[4];
    std::snprintf(scratch, sizeof scratch, "%02X,", static_cast<unsigned>(node->m_Value));
    out.append(scratch, scratch + 3, status);
  }
  if (out.length() != 0) out.erase(out.length() - 1, 1);  // the final ','
}

void cSlotPath::formatElements(std::string& out, tStatus& status) const {
  if (status.isError()) return;
  cCharBuffer buffer;
  formatElements(buffer, status);
  if (status.isError()) return;
  try {
    out.assign(buffer.text());
  } catch (const std::bad_alloc&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kStringMemoryLine);
  }
}

void cSlotPath::formatFull(cCharBuffer& out, tStatus& status) const {
  if (status.isError()) return;
  out.erase(0, out.length());
  static const char kPrefix[] = "MR";
  out.append(kPrefix, kPrefix + 2, status);
  char root[3];
  std::snprintf(root, sizeof root, "%02X", static_cast<unsigned>(m_Root));
  out.append(root, root + 2, status);
  static const char kSeparator[] = ":";
  out.append(kSeparator, kSeparator + 1, status);
  cCharBuffer elements;
  formatElements(elements, status);
  if (status.isError()) return;
  out.append(elements.text(), elements.text() + elements.length(), status);
}

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
