// Slot paths running out of memory, natively: each allocation of an operation fails in turn.
// An element that cannot be stored ends the path behind the elements before it; a text that
// cannot be formatted leaves the caller's string as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxidrivertools/slotpath/cSlotPath.h"
#include "support/allocFailure.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {
namespace {

using tBytes = std::vector<uint8_t>;

const char kText[] = "MR0A:1C,00,05,A0";
const tBytes kElements{0x1C, 0x00, 0x05, 0xA0};

void expectAllocatorSite(const tStatus& status) {
  EXPECT_EQ(status.getCode(), kqveskerr_memoryFull);
  EXPECT_STREQ(status.getFile(), "pxidrivertools/containers/cAllocator");
  EXPECT_EQ(status.getLine(), 44u);
}

TEST(cSlotPathMemory, ParseAndAssignKeepTheElementsStoredBeforeTheFailure) {
  tStatus clean;
  const cSlotPath source(kText, clean);
  ASSERT_EQ(clean.getCode(), 0);
  for (size_t k = 0; k < kElements.size(); ++k) {
    SCOPED_TRACE(k);
    const tBytes stored(kElements.begin(), kElements.begin() + static_cast<std::ptrdiff_t>(k));
    {
      tStatus status;
      cSlotPath path;
      kqtest::failAllocationNumber(k);
      path.parse(kText, status);
      kqtest::stopFailingAllocations();
      ASSERT_TRUE(kqtest::injectedFailureHappened());
      expectAllocatorSite(status);
      EXPECT_EQ(path.getRoot(), 0x0A);
      EXPECT_EQ(path.getElements(), stored);
    }
    {
      tStatus status;
      cSlotPath copy;
      kqtest::failAllocationNumber(k);
      copy.assign(source, status);
      kqtest::stopFailingAllocations();
      ASSERT_TRUE(kqtest::injectedFailureHappened());
      expectAllocatorSite(status);
      EXPECT_EQ(copy.getRoot(), 0x0A);
      EXPECT_EQ(copy.getElements(), stored);
    }
  }
}

TEST(cSlotPathMemory, FormattingIntoAStringLeavesItAsItWas) {
  tStatus clean;
  // Long enough that the string must allocate, beyond any small-string storage.
  const cSlotPath path("01,02,03,04,05,06,07,08,09,0A,0B,0C", clean);
  ASSERT_EQ(clean.getCode(), 0);
  std::vector<uint32_t> lines;
  for (size_t k = 0;; ++k) {
    SCOPED_TRACE(k);
    tStatus status;
    std::string out = "seed";
    kqtest::failAllocationNumber(k);
    path.formatElements(out, status);
    kqtest::stopFailingAllocations();
    if (!kqtest::injectedFailureHappened()) {
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(out, "01,02,03,04,05,06,07,08,09,0A,0B,0C");
      break;
    }
    EXPECT_EQ(status.getCode(), kqveskerr_memoryFull);
    EXPECT_EQ(out, "seed");
    lines.push_back(status.getLine());
  }
  // The character buffer first, then the string itself.
  EXPECT_EQ(lines, (std::vector<uint32_t>{44, 585}));
}

}  // namespace
}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
