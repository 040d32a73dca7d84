// The finder's list lifecycle, argument checks and attribute dispatch, with discovery replaced
// by small stand-ins so that each outcome of a first open can be chosen.
#include "source/cPxi1EmbeddedController.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "err/kqException.h"

namespace nKqTalvoren_16_2 {
namespace {

int gDiscoveries = 0;
const tErrorSite kTestSite = {"tests\\finder", 1, "kqtarvol", "kqveskerr_featureUnsupported"};

// The successful outcome. The manager check requires the finder to have created its device manager
// before it calls discovery, and the three strings are the ones the attribute tests expect back.
void discoverController(tControllerList& list, cDeviceDbManager* manager) {
  ++gDiscoveries;
  EXPECT_NE(manager, nullptr);
  list.m_Vendor = "Brannoc";
  list.m_Model = "KQ-8840";
  list.m_SlotPath = "1C,00";
}
// Raises the one code that openList is expected to turn into success: FailedFirstOpens wants 0
// with an empty result for it.
void discoverNothing(tControllerList&, cDeviceDbManager*) {
  ++gDiscoveries;
  raiseAtSite(kqveskerr_featureUnsupported, kTestSite);
}
// An ordinary error code, which openList must hand on unchanged.
void discoverFailure(tControllerList&, cDeviceDbManager*) {
  ++gDiscoveries;
  raiseAtSite(-313325, kTestSite);
}
void discoverStdException(tControllerList&, cDeviceDbManager*) {
  ++gDiscoveries;
  throw std::bad_alloc();
}
// An int does not derive from std::exception, so only a catch-all handler stops it; the expected
// code is the same as for bad_alloc.
void discoverUnknown(tControllerList&, cDeviceDbManager*) {
  ++gDiscoveries;
  throw 42;
}

class FinderTest : public ::testing::Test {
 protected:
  // The counter is shared by the whole test program, so without this reset the counts would depend
  // on which tests ran before.
  void SetUp() override { gDiscoveries = 0; }
};

// Follows the open count through 1, 2, 1, 0 and 0 again: only the first open discovers, and only
// the close that reaches 0 drops the list.
TEST_F(FinderTest, TwoOpensThenThreeCloses) {
  cControllerFinder finder(discoverController);
  uint32_t count = 7;
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(finder.openList(&count, &first), 0);
  EXPECT_EQ(count, 1u);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(finder.openList(&count, &second), 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(gDiscoveries, 1);
  EXPECT_EQ(finder.getOpenCount(), 2u);

  const char* vendor = nullptr;
  ASSERT_EQ(finder.getStringAttribute(first, 0, &vendor), 0);
  finder.closeList(first);
  // The list and its strings survive while one open remains.
  EXPECT_STREQ(vendor, "Brannoc");
  const char* again = nullptr;
  EXPECT_EQ(finder.getStringAttribute(first, 0, &again), 0);
  // Compares addresses, not text: the string must still be the same storage after the first of two
  // closes.
  EXPECT_EQ(again, vendor);

  // A null handle still releases the last reference, so the count does not depend on which handle
  // the caller passes.
  finder.closeList(nullptr);
  EXPECT_EQ(finder.getOpenCount(), 0u);
  EXPECT_EQ(finder.getDeviceDbManager(), nullptr);
  // The variable still holds the old address, which must now be refused.
  EXPECT_EQ(finder.getStringAttribute(first, 0, &again), kqveskerr_invalidParameter);
  finder.closeList(first);  // the third close does nothing
  EXPECT_EQ(finder.getOpenCount(), 0u);

  // Back in Absent, the next open discovers again.
  ASSERT_EQ(finder.openList(&count, &first), 0);
  EXPECT_EQ(gDiscoveries, 2);
  finder.closeList(first);
}

// A close with nothing open must not be remembered either: the open that follows has to bring the
// count to exactly 1.
TEST_F(FinderTest, CloseBeforeOpenDoesNothing) {
  cControllerFinder finder(discoverController);
  finder.closeList(nullptr);
  EXPECT_EQ(finder.getOpenCount(), 0u);
  uint32_t count = 0;
  void* list = nullptr;
  ASSERT_EQ(finder.openList(&count, &list), 0);
  EXPECT_EQ(finder.getOpenCount(), 1u);
  finder.closeList(nullptr);
}

TEST_F(FinderTest, FailedFirstOpens) {
  static const struct {
    cControllerFinder::tDiscovery discovery;
    int32_t code;
  } cases[] = {
      {discoverNothing, 0},
      {discoverFailure, -313325},
      {discoverStdException, kqveskerr_softwareFaultVESKInternalUseOnly},
      {discoverUnknown, kqveskerr_softwareFaultVESKInternalUseOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // SetUp runs once per test, not once per table row, so each row clears the counter itself.
    gDiscoveries = 0;
    cControllerFinder finder(c.discovery);
    for (int attempt = 0; attempt < 2; ++attempt) {
      uint32_t count = 9;
      // A non-null start value shows that a failed open writes null here, just as it turns the 9
      // in count into 0.
      void* list = reinterpret_cast<void*>(0x1234);
      EXPECT_EQ(finder.openList(&count, &list), c.code);
      EXPECT_EQ(count, 0u);
      EXPECT_EQ(list, nullptr);
      EXPECT_EQ(finder.getOpenCount(), 0u);
      EXPECT_EQ(finder.getDeviceDbManager(), nullptr);
    }
    // Two attempts on one finder must run discovery twice; a list kept from the first would have
    // answered the second and left the counter at 1.
    EXPECT_EQ(gDiscoveries, 2) << "a failed open must leave no list behind";
  }
}

// The failed status goes in through the constructor, and openList must return its code, -52000,
// with the outputs cleared and before any discovery.
TEST_F(FinderTest, AFailedLockMakesOpenListFailWithoutDiscovery) {
  tStatus failed;
  failed.set(-52000, "kqtarvol", "pxidrivertools\\winlap\\sync", 1);
  cControllerFinder finder(discoverController, failed);
  uint32_t count = 5;
  void* list = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(finder.openList(&count, &list), -52000);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(gDiscoveries, 0);
  finder.closeList(nullptr);  // must not touch the lock that was never created
}

TEST_F(FinderTest, OpenListArgumentChecks) {
  cControllerFinder finder(discoverController);
  uint32_t count = 5;
  void* list = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(finder.openList(nullptr, &list), kqveskerr_invalidParameter);
  EXPECT_EQ(finder.openList(&count, nullptr), kqveskerr_invalidParameter);
  // With one output pointer null, the other output keeps its value, unlike after a failed
  // discovery, which clears both.
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(list, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(gDiscoveries, 0);
}

// No list is ever opened here: index 0 hands back any non-null handle unchecked, so a stale one is
// only refused later, by the attribute calls.
TEST_F(FinderTest, GetNthItemGivesTheListItselfAndRejectsOtherIndexesAndNulls) {
  cControllerFinder finder(discoverController);
  void* stale = reinterpret_cast<void*>(0x5678);
  void* item = nullptr;
  EXPECT_EQ(finder.getNthItem(stale, 0, &item), 0);
  EXPECT_EQ(item, stale);
  item = reinterpret_cast<void*>(1);
  EXPECT_EQ(finder.getNthItem(stale, 1, &item), kqveskerr_invalidParameter);
  EXPECT_EQ(finder.getNthItem(nullptr, 0, &item), kqveskerr_invalidParameter);
  EXPECT_EQ(finder.getNthItem(stale, 0, nullptr), kqveskerr_invalidParameter);
  // The preset 1 has survived all three refusals, so a refused call leaves the output alone.
  EXPECT_EQ(item, reinterpret_cast<void*>(1));
}

TEST_F(FinderTest, EachAttributeIdGivesItsValueAndOtherIdsLeaveTheOutput) {
  cControllerFinder finder(discoverController);
  uint32_t count = 0;
  void* list = nullptr;
  ASSERT_EQ(finder.openList(&count, &list), 0);

  // The ids 0x1F810, 0x1F815 and 0x1F81F share one value, the slot path. 0x10000 is refused here
  // although the numeric table below accepts it, so each getter has its own set of ids.
  static const struct {
    uint32_t id;
    int32_t code;
    const char* text;
  } strings[] = {
      {0x00000, 0, "Brannoc"},  {0x00001, 0, "KQ-8840"}, {0x1F810, 0, "1C,00"},
      {0x1F81F, 0, "1C,00"},    {0x1F815, 0, "1C,00"},   {0x00002, -52005, nullptr},
      {0x0000F, -52005, nullptr}, {0x0F001, -52005, nullptr}, {0x10000, -52005, nullptr},
  };
  for (const auto& s : strings) {
    SCOPED_TRACE(s.id);
    const char* text = "untouched";
    EXPECT_EQ(finder.getStringAttribute(list, s.id, &text), s.code);
    EXPECT_STREQ(text, s.text ? s.text : "untouched");
  }

  static const struct {
    uint32_t id;
    int32_t code;
  } numbers[] = {{0x00000, 0}, {0x10000, 0}, {0x1000F, -52005}, {0x00001, -52005}, {0x1F810, -52005}};
  // 0x1000F is refused although 0x10000 works: numeric ids are not folded into ranges as the slot
  // path ids are. A refused id must leave the 77 in place.
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.id);
    uint32_t value = 77;
    EXPECT_EQ(finder.getU32Attribute(list, n.id, &value), n.code);
    EXPECT_EQ(value, n.code == 0 ? 1u : 77u);
  }

  const char* text = nullptr;
  uint32_t value = 0;
  // A made-up address that must be refused by comparison alone, since following it would crash the
  // test.
  void* foreign = reinterpret_cast<void*>(0x5678);
  EXPECT_EQ(finder.getStringAttribute(foreign, 0, &text), -52005);
  EXPECT_EQ(finder.getStringAttribute(nullptr, 0, &text), -52005);
  EXPECT_EQ(finder.getStringAttribute(list, 0, nullptr), -52005);
  EXPECT_EQ(finder.getU32Attribute(foreign, 0, &value), -52005);
  EXPECT_EQ(finder.getU32Attribute(list, 0, nullptr), -52005);
  finder.closeList(list);
}

TEST_F(FinderTest, IdselMapIsGivenForAnOpenListOnly) {
  cControllerFinder finder(discoverController);
  const uint8_t* map = nullptr;
  EXPECT_EQ(finder.getControllerIDSELMap(reinterpret_cast<void*>(0x5678), &map), -52005);
  EXPECT_EQ(map, nullptr);
  uint32_t count = 0;
  void* list = nullptr;
  ASSERT_EQ(finder.openList(&count, &list), 0);
  EXPECT_EQ(finder.getControllerIDSELMap(list, nullptr), -52005);
  ASSERT_EQ(finder.getControllerIDSELMap(list, &map), 0);
  // Entries 0 to 24 are 0xFF, and entries 25 to 31 hold the index less 16, so 9 to 15.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(map[i], i < 25 ? 0xFF : i - 16) << i;
  finder.closeList(list);
  EXPECT_EQ(finder.getControllerIDSELMap(list, &map), -52005);
}

// Discovery that calls back into its own finder from the discovering thread, as a driver
// library or a host hook might: what the inner calls saw, and whether discovery then fails.
struct tReentry {
  cControllerFinder* m_Finder = nullptr;
  bool m_CloseFirst = false;
  bool m_FailAfterwards = false;
  // This and the other preset results are values no expected outcome has, so a callback that never
  // ran would show up.
  int32_t m_InnerCode = 12345;
  uint32_t m_InnerCount = 77;
  void* m_InnerList = nullptr;
  uint32_t m_OpenCountInside = 99;
};
// Discovery receives only the list and the manager, so the finder to call back reaches it through
// this global, which must be set before the open.
tReentry gReentry;

void discoverCallingBack(tControllerList& list, cDeviceDbManager* manager) {
  tReentry& r = gReentry;
  // Tries to release the list while it is still being filled; this must neither destroy it nor
  // disturb the count.
  if (r.m_CloseFirst) r.m_Finder->closeList(&list);
  // Starts as a non-null address, so that the null expected later proves the inner open wrote it.
  r.m_InnerList = &r;
  r.m_InnerCode = r.m_Finder->openList(&r.m_InnerCount, &r.m_InnerList);
  r.m_Finder->closeList(r.m_InnerList);
  r.m_OpenCountInside = r.m_Finder->getOpenCount();
  if (r.m_FailAfterwards) {
    // The failing path never reaches discoverController, so it counts itself; either way one outer
    // open adds exactly 1.
    ++gDiscoveries;
    raiseAtSite(-313325, kTestSite);
  }
  discoverController(list, manager);  // counts the discovery
}

// The inner open must fail with a null list and the count must read 0 inside discovery, whatever
// the outer open then returns.
TEST_F(FinderTest, CallsBackFromDiscoveryGetNoListAndChangeNothing) {
  static const struct {
    const char* name;
    bool closeFirst;
    bool failAfterwards;
    int32_t outerCode;
  } cases[] = {
      {"open and close inside, discovery succeeds", false, false, 0},
      {"close, open and close inside, discovery succeeds", true, false, 0},
      // The half-built list must not stay reachable through the inner handle.
      {"open and close inside, discovery fails", false, true, -313325},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gDiscoveries = 0;
    cControllerFinder finder(discoverCallingBack);
    gReentry = tReentry();
    gReentry.m_Finder = &finder;
    gReentry.m_CloseFirst = c.closeFirst;
    gReentry.m_FailAfterwards = c.failAfterwards;

    uint32_t count = 77;
    void* list = &count;
    EXPECT_EQ(finder.openList(&count, &list), c.outerCode);
    EXPECT_EQ(gReentry.m_InnerCode, kqveskerr_softwareFaultVESKInternalUseOnly);
    EXPECT_EQ(gReentry.m_InnerCount, 0u);
    EXPECT_EQ(gReentry.m_InnerList, nullptr);
    EXPECT_EQ(gReentry.m_OpenCountInside, 0u);
    EXPECT_EQ(gDiscoveries, 1);
    if (c.outerCode != 0) {
      EXPECT_EQ(list, nullptr);
      EXPECT_EQ(finder.getOpenCount(), 0u);
      // A failed outer open leaves no reference to close.
      continue;
    }
    // The outer open completed normally and holds the only reference.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(finder.getOpenCount(), 1u);
    const char* slotPath = nullptr;
    ASSERT_EQ(finder.getStringAttribute(list, kAttrSlotPath, &slotPath), 0);
    EXPECT_STREQ(slotPath, "1C,00");
    finder.closeList(list);
    EXPECT_EQ(finder.getOpenCount(), 0u);
    EXPECT_EQ(finder.getStringAttribute(list, kAttrVendor, &slotPath), kqveskerr_invalidParameter);
  }
}

// After discovery, the same thread opens and closes as usual.
TEST_F(FinderTest, CallsBackAreRefusedOnlyDuringDiscovery) {
  cControllerFinder finder(discoverCallingBack);
  gReentry = tReentry();
  gReentry.m_Finder = &finder;
  uint32_t count = 0;
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(finder.openList(&count, &first), 0);
  // The list exists by now, so this open runs no discovery and therefore no callback; it simply
  // adds a reference.
  ASSERT_EQ(finder.openList(&count, &second), 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(finder.getOpenCount(), 2u);
  finder.closeList(first);
  finder.closeList(second);
  EXPECT_EQ(finder.getOpenCount(), 0u);
  // The count fell to 0, so discovery runs a second time and its callback must be refused again,
  // which shows that the refusal is renewed for each discovery.
  ASSERT_EQ(finder.openList(&count, &first), 0);
  EXPECT_EQ(gDiscoveries, 2);
  EXPECT_EQ(gReentry.m_InnerCode, kqveskerr_softwareFaultVESKInternalUseOnly);
  finder.closeList(first);
}

// The low four bits are cleared for 0x1F81F and 0x0F001 but kept for 0x0000F and 0x10001. Folding
// an id does not make it valid: the string table above still refuses 0x0F001.
TEST(AttributeIds, SlotPathIdsMapToTheFirstOfTheirRange) {
  EXPECT_EQ(normaliseAttributeId(0x1F81F), 0x1F810u);
  EXPECT_EQ(normaliseAttributeId(0x0F001), 0x0F000u);
  EXPECT_EQ(normaliseAttributeId(0x0000F), 0x0000Fu);
  EXPECT_EQ(normaliseAttributeId(0x10001), 0x10001u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
