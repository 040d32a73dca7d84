// String lookups of the SMBIOS provider over arbitrary firmware blocks. Input: one byte n, then
// n % 9 item codes of 4 bytes (little-endian), then the raw block (8-byte header, then the
// table) that the provider reads as its firmware. Each item is read through the two-call size
// protocol. A success must return a NUL-terminated string whose bytes lie within the block and
// whose length plus 1 is what the first call demanded; every failure must be one of the
// provider's own codes. A small reference walker reads each string item of a well-formed table
// on its own: where it finds the string the structure's string number names, the provider must
// return exactly that string; where the number is 0, the structure or the field is missing, or
// the string set is too short or its string too long, the provider must say so. Tables the
// walker finds odd (a formatted length below 4, a string set that runs off the table) are only
// checked for the bounds above. The seeds in corpus/ are blocks made with tSmbiosTableBuilder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"
#include "deps/kqsmbios/smbiosFakeFirmware.h"

using namespace nKqTalvoren_16_2;
using nKQSMBIOS_1_1::cKqSmBiosWindowsProvider;

namespace {

constexpr size_t kHeaderSize = 8;
constexpr uint32_t kMaxItems = 8;

void check(bool condition) {
  if (!condition) std::abort();
}

// Codes that a lookup may end with, the size protocol's own -240051 aside.
bool isProviderFailure(int32_t code) {
  switch (code) {
    case kStatusSmbiosStringAbsent:
    case kStatusSmbiosUnknownItem:
    case kStatusSmbiosMalformed:
    case kStatusSmbiosUnreadable:
    case kqveskerr_memoryFull:
      return true;
    default:
      return false;
  }
}

bool occursIn(const std::vector<uint8_t>& haystack, size_t from, const char* bytes, size_t length) {
  if (haystack.size() < from || haystack.size() - from < length) return false;
  for (size_t at = from; at + length <= haystack.size(); ++at) {
    if (std::memcmp(&haystack[at], bytes, length) == 0) return true;
  }
  return false;
}

// The version text is the provider's own value, made from the header; any other string comes
// from the table after the header.
void checkText(const std::vector<uint8_t>& block, uint32_t item, const std::vector<char>& text) {
  if (((item >> 16) & 0xF) == 0xF) {
    check(block.size() >= kHeaderSize);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%u.%u", static_cast<unsigned>(block[1]), static_cast<unsigned>(block[2]));
    check(std::strcmp(text.data(), expected) == 0);
    return;
  }
  check(text.size() >= 2 && text.size() <= 129);  // a non-empty string of at most 128 characters
  check(occursIn(block, kHeaderSize, text.data(), text.size()));
}

// What a string item (class 0) must give, read directly from the structure table.
struct tExpected {
  enum tKind { kUnknown, kString, kAbsent, kMissing, kMalformed } kind = kUnknown;
  std::string text;
};

tExpected expectedString(const std::vector<uint8_t>& block, uint32_t item) {
  tExpected result;
  if (block.size() < kHeaderSize) return result;
  const uint32_t declared = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
  const size_t size = std::min<size_t>(declared, block.size() - kHeaderSize);
  const uint8_t* table = block.data() + kHeaderSize;
  const uint8_t type = uint8_t(item >> 8), offset = uint8_t(item);
  size_t at = 0;
  // Structures before the wanted one: a header of 4 bytes at least and a string set ended by
  // two NULs, all inside the table.
  while (at < size && table[at] != type) {
    if (at + 1 >= size || table[at + 1] < 4 || at + table[at + 1] > size) return result;
    size_t end = at + table[at + 1];
    while (end + 1 < size && !(table[end] == 0 && table[end + 1] == 0)) ++end;
    if (end + 1 >= size) return result;
    at = end + 2;
  }
  if (at >= size) return result.kind = tExpected::kMissing, result;
  if (at + 1 >= size) return result.kind = tExpected::kMalformed, result;
  const size_t length = table[at + 1];
  if (length < 4) return result;
  if (at + length >= size) return result.kind = tExpected::kMalformed, result;
  if (size_t(offset) + 1 > length) return result.kind = tExpected::kMissing, result;
  const uint8_t number = table[at + offset];
  if (number == 0) return result.kind = tExpected::kAbsent, result;
  // String n of the set: n - 1 non-empty strings come before it.
  size_t p = at + length;
  for (uint8_t n = 1;; ++n) {
    if (p >= size || table[p] == 0) return result.kind = tExpected::kMalformed, result;
    size_t nul = p;
    while (nul < size && table[nul] != 0) ++nul;
    if (n == number) {
      if (nul >= size || nul - p > 128) return result.kind = tExpected::kMalformed, result;
      result.kind = tExpected::kString;
      result.text.assign(reinterpret_cast<const char*>(table + p), nul - p);
      return result;
    }
    p = nul + 1;
  }
}

void readItem(cKqSmBiosWindowsProvider& provider, const std::vector<uint8_t>& block, uint32_t item) {
  const tExpected expected = ((item >> 16) & 0xF) == 0 ? expectedString(block, item) : tExpected{};
  tStatus first;
  uint32_t required = 0;
  provider.getString(item, nullptr, &required, first);
  if (first.getCode() != kStatusSmbiosBufferTooSmall) {
    check(isProviderFailure(first.getCode()));
    switch (expected.kind) {
      case tExpected::kString: check(false); break;
      case tExpected::kAbsent: check(first.getCode() == kStatusSmbiosStringAbsent); break;
      case tExpected::kMissing: check(first.getCode() == kStatusSmbiosUnknownItem); break;
      case tExpected::kMalformed: check(first.getCode() == kStatusSmbiosMalformed); break;
      case tExpected::kUnknown: break;
    }
    check(required == 0);
    if (first.getCode() == kStatusSmbiosStringAbsent) {
      // An absent string is handed out as empty wherever a buffer has room.
      char one = 'x';
      uint32_t size = 1;
      tStatus again;
      provider.getString(item, &one, &size, again);
      check(again.getCode() == kStatusSmbiosStringAbsent && one == '\0' && size == 1);
    }
    return;
  }
  check(required >= 1);
  check(expected.kind == tExpected::kString || expected.kind == tExpected::kUnknown);
  if (expected.kind == tExpected::kString) check(required == expected.text.size() + 1);
  std::vector<char> buffer(required, 'x');
  uint32_t size = required;
  tStatus second;
  provider.getString(item, buffer.data(), &size, second);
  // The copy does not change between the calls, so the demanded size must be enough.
  check(second.getCode() == 0);
  check(size == required);
  check(buffer[required - 1] == '\0' && std::strlen(buffer.data()) == required - 1);
  checkText(block, item, buffer);
  if (expected.kind == tExpected::kString) check(expected.text == buffer.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t count = data[0] % (kMaxItems + 1);
  size_t at = 1;
  std::vector<uint32_t> items;
  for (uint32_t i = 0; i < count && at + 4 <= size; ++i, at += 4) {
    items.push_back(static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                    static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24);
  }
  const std::vector<uint8_t> block(data + at, data + size);
  cKqSmBiosWindowsProvider provider(nSmbiosTest::memoryBlockSource(block));
  for (uint32_t item : items) readItem(provider, block, item);
  return 0;
}
