// The two calls through which discovery reads an SMBIOS string, checked as it goes: the first
// call with no buffer stores the required size and nothing else, the second fills exactly that.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "deps/kqsmbios/includes/cKqSmBiosProvider.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosTest {

constexpr const char* kProviderSite = "deps\\kqsmbios\\includes\\ckqsmbiosprovider";

struct tReadResult {
  int32_t code;
  uint32_t line;
  std::string text;
};

// Discovery's two calls: ask for the size with no buffer, then read with a buffer of that size.
inline tReadResult readString(nKQSMBIOS_1_1::cKqSmBiosProvider& provider, uint32_t item) {
  tStatus first;
  uint32_t required = 0;
  provider.getString(item, nullptr, &required, first);
  if (first.getCode() != kStatusSmbiosBufferTooSmall) {
    EXPECT_EQ(required, 0u) << "size changed although no required size was reported";
    return {first.getCode(), first.getLine(), ""};
  }
  EXPECT_STREQ(first.getFile(), kProviderSite);
  std::vector<char> buffer(required, 'x');
  uint32_t size = required;
  tStatus second;
  provider.getString(item, buffer.data(), &size, second);
  EXPECT_EQ(size, required);
  if (second.getCode() != 0) return {second.getCode(), second.getLine(), ""};
  EXPECT_EQ(buffer[required - 1], '\0');
  EXPECT_EQ(std::strlen(buffer.data()), required - 1) << "required size is not the length plus 1";
  return {0, 0, buffer.data()};
}

}  // namespace nSmbiosTest
}  // namespace nKqTalvoren_16_2
