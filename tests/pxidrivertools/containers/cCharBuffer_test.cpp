/*
 * Exercises a growing character buffer: how its capacity rises, how append and erase change its
 * text, and what happens when a request cannot be met. Each test builds its own buffers and passes
 * a tStatus through the calls, since errors come back there. Results are mostly compared through
 * contents(), which needs allocated storage; a buffer that never allocated is checked through
 * data() and text() instead. Capacities count characters without the closing NUL.
 */
#include "pxidrivertools/containers/cCharBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {
namespace {

// Call this only for a buffer that has storage: EXPECT_NE records a null pointer but does not
// return, and strlen would then read it.
std::string contents(const cCharBuffer& buffer) {
  EXPECT_NE(buffer.data(), nullptr);
  EXPECT_EQ(std::strlen(buffer.data()), buffer.length()) << "the characters must be followed by a NUL";
  return std::string(buffer.data(), buffer.length());
}

TEST(cCharBuffer, GrowsToAtLeast127ThenByHalf) {
  static const struct {
    const char* name;
    uint32_t before;  // capacity reached first (0: never allocated)
    uint32_t request;
    uint32_t after;
  } cases[] = {
      {"first allocation, small", 0, 1, 127},
      {"first allocation, zero", 0, 0, 127},
      {"first allocation, large", 0, 500, 500},
      {"fits already", 127, 100, 127},
      {"exactly full", 127, 127, 127},
      {"one more grows by half", 127, 128, 190},
      {"beyond the half", 190, 1000, 1000},
      {"half of an odd capacity rounds down", 1001, 1002, 1501},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cCharBuffer buffer;
    tStatus status;
    // Reserving on an empty buffer yields the larger of 127 and the request, so 190 and 1001 are
    // reached exactly. From there growth takes the larger of the request and one and a half times
    // the capacity: 127 + 63 = 190, 1001 + 500 = 1501.
    if (c.before) {
      buffer.reserve(c.before, status);
      ASSERT_EQ(buffer.capacity(), c.before);
    }
    buffer.reserve(c.request, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(buffer.capacity(), c.after);
    EXPECT_EQ(contents(buffer), "");
  }
}

TEST(cCharBuffer, AppendKeepsContentAcrossGrowth) {
  tStatus status;
  cCharBuffer buffer("MR", status);
  const std::string chunk(100, 'x');
  buffer.append(chunk.data(), chunk.data() + chunk.size(), status);
  // Taken after 2 + 100 = 102 characters, which still fit into 127, so the next append is the one
  // that has to move the text.
  const char* storage = buffer.data();
  buffer.append(chunk.data(), chunk.data() + chunk.size(), status);  // 202 > 127: reallocates
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_NE(buffer.data(), storage);
  EXPECT_EQ(contents(buffer), "MR" + chunk + chunk);
}

TEST(cCharBuffer, AppendOfItsOwnContentSurvivesReallocation) {
  // The source range lies in the storage that the append frees; under AddressSanitizer a copy
  // from the old storage is a use after free.
  tStatus status;
  const std::string start(127, 'a');
  cCharBuffer buffer(start.c_str(), status);
  ASSERT_EQ(buffer.capacity(), 127u);
  // The 27 copied characters make the length 154, which forces growth while both source pointers
  // still refer to the old block.
  buffer.append(buffer.data() + 100, buffer.data() + 127, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(contents(buffer), start + std::string(27, 'a'));

  cCharBuffer small("1C,00", status);
  small.append(small.data(), small.data() + 3, status);  // no reallocation, overlapping end
  EXPECT_EQ(contents(small), "1C,001C,");
}

TEST(cCharBuffer, EraseClipsAndKeepsTheNul) {
  static const struct {
    uint32_t position;
    uint32_t count;
    const char* expected;
  } cases[] = {
      {0, 3, "00"}, {2, 1, "1C00"}, {4, 10, "1C,0"}, {0, 100, ""}, {5, 1, "1C,00"}, {9, 1, "1C,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << "+" << c.count);
    tStatus status;
    cCharBuffer buffer("1C,00", status);
    // The count is cut to what follows the position: 4+10 removes just the last character. A
    // position at the length (5) or beyond it (9) removes nothing.
    buffer.erase(c.position, c.count);
    EXPECT_EQ(contents(buffer), c.expected);
  }
  cCharBuffer never;
  never.erase(0, 5);
  EXPECT_EQ(never.data(), nullptr);
  EXPECT_STREQ(never.text(), "");
}

TEST(cCharBuffer, OverflowReportsMemoryFullAndKeepsContent) {
  tStatus status;
  cCharBuffer buffer("1C,00", status);
  // One more byte for the NUL would wrap a 32-bit size to 0, so this has to fail with the old
  // storage untouched.
  buffer.reserve(0xFFFFFFFFu, status);  // no room left for the NUL
  EXPECT_EQ(status.getCode(), kqveskerr_memoryFull);
  EXPECT_STREQ(status.getFile(), "pxidrivertools/containers/cAllocator");
  EXPECT_EQ(status.getLine(), 44u);
  EXPECT_EQ(buffer.capacity(), 127u);
  EXPECT_EQ(contents(buffer), "1C,00");
}

TEST(cCharBuffer, DoesNothingOnAnErrorStatus) {
  tStatus status;
  // The error is set before construction, so even the constructor must not allocate, and the first
  // error's code and file must survive the later calls.
  status.set(kStatusBadText, "elsewhere", 1);
  cCharBuffer buffer("ignored", status);
  EXPECT_EQ(buffer.data(), nullptr);
  buffer.reserve(10, status);
  const char text[] = "abc";
  buffer.append(text, text + 3, status);
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(status.getCode(), kStatusBadText);
  EXPECT_STREQ(status.getFile(), "elsewhere");
}

}  // namespace
}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
