// A first open that runs out of memory before discovery: each allocation of the finder's own
// steps fails in turn. Every failure must end with no list, no manager and no open count, report
// the code of the step that failed, and let the next open succeed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "err/kqException.h"
#include "source/cPxi1EmbeddedController.h"
#include "support/allocFailure.h"
#include "support/raised.h"

namespace nKqTalvoren_16_2 {
namespace {

int gDiscoveries = 0;

// Allocates nothing, so that only the finder's own allocations are counted.
void discoverWithoutAllocating(tControllerList&, cDeviceDbManager*) { ++gDiscoveries; }

TEST(FinderMemory, EachAllocationOfTheFirstOpenFailsInTurn) {
  cControllerFinder finder(discoverWithoutAllocating);
  std::vector<int32_t> codes;
  for (size_t k = 0; k < 50; ++k) {
    SCOPED_TRACE(k);
    gDiscoveries = 0;
    uint32_t count = 9;
    void* list = &count;
    kqtest::failAllocationNumber(k);
    const int32_t code = finder.openList(&count, &list);
    kqtest::stopFailingAllocations();
    if (!kqtest::injectedFailureHappened()) {
      EXPECT_EQ(code, 0);
      finder.closeList(list);
      break;
    }
    codes.push_back(code);
    EXPECT_LT(code, 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(gDiscoveries, 0);
    EXPECT_EQ(finder.getOpenCount(), 0u);
    EXPECT_EQ(finder.getDeviceDbManager(), nullptr);
    ASSERT_EQ(finder.openList(&count, &list), 0) << "the next open must start over";
    EXPECT_EQ(gDiscoveries, 1);
    finder.closeList(list);
  }
  // The list comes first (the platform's out-of-memory exception), then the manager, which is
  // allocated without throwing and reported as memory full, then what its construction needs.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[0], kqveskerr_softwareFaultVESKInternalUseOnly);
  EXPECT_EQ(codes[1], kqveskerr_memoryFull);
  EXPECT_EQ(codes[2], kStatusObjectNotCreated);
}

TEST(FinderMemory, ManagerAllocationFailureNamesTheAllocatorSite) {
  cControllerFinder finder(discoverWithoutAllocating);
  gDiscoveries = 0;
  kqtest::failAllocationNumber(1);  // behind the list
  const kqtest::tRaised raised = kqtest::raisedBy([&] { finder.acquireControllerList(); });
  kqtest::stopFailingAllocations();
  ASSERT_TRUE(kqtest::injectedFailureHappened());
  EXPECT_EQ(raised.m_Code, kqveskerr_memoryFull);
  EXPECT_EQ(raised.m_Details, "{\"file\":\"pxidrivertools/containers/cAllocator\",\"line\":44,\"component\":\"kqtarvol\"}");
  EXPECT_EQ(gDiscoveries, 0);
  EXPECT_EQ(finder.getDeviceDbManager(), nullptr);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
