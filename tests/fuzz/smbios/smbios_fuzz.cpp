// String lookups of the SMBIOS provider over arbitrary firmware blocks. Input: one byte n, then
// n % 9 item codes of 4 bytes (little-endian), then the raw block (8-byte header, then the
// table) that the provider reads as its firmware. Each item is read through the two-call size
// protocol. A success must return a NUL-terminated string whose bytes lie within the block and
// whose length plus 1 is what the first call demanded; every failure must be one of the
// provider's own codes. The seeds in corpus/ are blocks made with tSmbiosTableBuilder.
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

void readItem(cKqSmBiosWindowsProvider& provider, const std::vector<uint8_t>& block, uint32_t item) {
  tStatus first;
  uint32_t required = 0;
  provider.getString(item, nullptr, &required, first);
  if (first.getCode() != kStatusSmbiosBufferTooSmall) {
    check(isProviderFailure(first.getCode()));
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
  std::vector<char> buffer(required, 'x');
  uint32_t size = required;
  tStatus second;
  provider.getString(item, buffer.data(), &size, second);
  // The copy does not change between the calls, so the demanded size must be enough.
  check(second.getCode() == 0);
  check(size == required);
  check(buffer[required - 1] == '\0' && std::strlen(buffer.data()) == required - 1);
  checkText(block, item, buffer);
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
