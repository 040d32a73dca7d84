// The finder end to end, through the product's exported functions, with the driver doubles in
// the host's program directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "e2e/host.h"
#include "kqDoubleLog.h"

namespace {

using kqtest::doubleLog;
using kqtest::finder;
using kqtest::tCallLog;

// The first four ids are asked of the controller driver and the last one of the bridge driver. The
// expected logs below spell the same ids out as text, so a changed value has to be changed there
// too.
constexpr uint32_t kVendor = 0x10000000;
constexpr uint32_t kModel = 0x10000100;
constexpr uint32_t kSlotPath = 0x1001F400;
constexpr uint32_t kSupported = 0x20000500;
constexpr uint32_t kBridgeAttribute = 0x20000300;

// The calls of a discovery that reads every attribute of the controller.
const tCallLog kFullDiscovery = {
    "load kqcntdrv.dll",
    "KQCNTDRV_openController(&)",
    "KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)",
    "KQCNTDRV_getAttributeUTF8(7,0x10000000,buf,&8)",
    "KQCNTDRV_getAttributeU32(7,0x20000500,&)",
    "KQCNTDRV_getAttributeUTF8(7,0x10000100,null,&0)",
    "KQCNTDRV_getAttributeUTF8(7,0x10000100,buf,&8)",
    "KQCNTDRV_getAttributeUTF8(7,0x1001F400,null,&0)",
    "KQCNTDRV_getAttributeUTF8(7,0x1001F400,buf,&9)",
    "KQCNTDRV_closeController(7)",
    "unload kqcntdrv.dll",
};

// The starting values are ones a correct open does not leave behind, so an output that was not
// written shows up as 77 or as a non-null handle.
struct tOpened {
  int32_t m_Code = 12345;
  uint32_t m_Count = 77;
  kqtarvol_handle m_List = &m_Count;  // seeded: a failed open must store a null handle
};

// Each test starts from a complete, supported controller and changes single answers before it
// opens the list. Answers set after the open do not reach the list, because discovery has already
// run.
class FinderE2E : public testing::Test {
 protected:
  // Tests with case tables also call this at the start of each case. The reset clears forced
  // results, the log and the load counts, so no case sees what an earlier one left.
  void SetUp() override {
    kqdouble_reset();
    kqdouble_setCntString(kVendor, "Brannoc", 0);
    kqdouble_setCntU32(kSupported, 1);
    kqdouble_setCntString(kModel, "KQ-8840", 0);
    // The sizes in kFullDiscovery come from these texts plus their NUL: "Brannoc" and "KQ-8840"
    // need 8 bytes and "0A:1C,00" needs 9.
    kqdouble_setCntString(kSlotPath, "0A:1C,00", 0);
  }

  // A successful open must be paired with closeList. While one open remains, the next returns the
  // same list without discovery, and the answers set for a later case would go unused.
  static tOpened open() {
    tOpened opened;
    opened.m_Code = finder().openList(&opened.m_Count, &opened.m_List);
    return opened;
  }
  // With the default code this describes a machine without a supported controller: the open
  // succeeds, but with count 0 and a null handle.
  static void expectNoController(const tOpened& opened, int32_t code = 0) {
    EXPECT_EQ(opened.m_Code, code);
    EXPECT_EQ(opened.m_Count, 0u);
    EXPECT_EQ(opened.m_List, nullptr);
  }
  // A failure is turned into text such as "error -52005", so one comparison covers both the code
  // and the value. A null string with code 0 gives "error 0".
  static std::string text(kqtarvol_handle item, uint32_t id) {
    const char* value = nullptr;
    const int32_t code = finder().getStringAttribute(item, id, &value);
    return code == 0 && value ? value : "error " + std::to_string(code);
  }
  // The log from the given entry on.
  static tCallLog logFrom(size_t first) {
    const tCallLog all = doubleLog();
    // A start at or past the end gives an empty log instead of an invalid iterator range.
    return first < all.size() ? tCallLog(all.begin() + first, all.end()) : tCallLog();
  }
};

TEST_F(FinderE2E, ControllerFoundThroughTheDriver) {
  const tOpened opened = open();
  ASSERT_EQ(opened.m_Code, 0);
  EXPECT_EQ(opened.m_Count, 1u);
  ASSERT_NE(opened.m_List, nullptr);
  kqtarvol_handle item = nullptr;
  EXPECT_EQ(finder().getNthItem(opened.m_List, 0, &item), 0);
  // The only item has the same handle as the list.
  EXPECT_EQ(item, opened.m_List);
  EXPECT_EQ(text(item, KQTARVOL_ATTR_VENDOR), "Brannoc");
  EXPECT_EQ(text(item, KQTARVOL_ATTR_MODEL), "KQ-8840");
  EXPECT_EQ(text(item, KQTARVOL_ATTR_SLOT_PATH), "1C,00");
  // The driver is released before the open returns.
  EXPECT_EQ(doubleLog(), kFullDiscovery);
  finder().closeList(opened.m_List);
}

// The opens are counted: two opens give 2, the first close leaves 1, the second ends the list and
// the third must change nothing.
TEST_F(FinderE2E, TwoOpensThenThreeCloses) {
  const tOpened first = open();
  const tOpened second = open();
  ASSERT_EQ(first.m_Code, 0);
  ASSERT_EQ(second.m_Code, 0);
  EXPECT_EQ(second.m_List, first.m_List);
  EXPECT_EQ(second.m_Count, 1u);
  EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), 1u) << "the second open must not discover again";

  finder().closeList(first.m_List);
  EXPECT_EQ(text(first.m_List, KQTARVOL_ATTR_VENDOR), "Brannoc") << "one open remains";
  finder().closeList(first.m_List);
  // The old handle is used on purpose, since the library has to refuse it with a code.
  EXPECT_EQ(text(first.m_List, KQTARVOL_ATTR_VENDOR), "error -52005") << "the list is gone";
  finder().closeList(first.m_List);  // nothing left to close

  const tOpened again = open();
  EXPECT_EQ(again.m_Code, 0);
  // Had the surplus close been counted, this open would not have started a fresh list. The second
  // load shows that it did.
  EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), 2u) << "a new list discovers again";
  finder().closeList(again.m_List);
}

// The open count runs 1, 2, 1, 2, 1, so it never reaches 0 while the two pointers are in use. It
// does not matter which of the equal handles is closed.
TEST_F(FinderE2E, StringsStayValidWhileAnOpenRemains) {
  const tOpened first = open();
  ASSERT_EQ(first.m_Code, 0);
  const char* vendor = nullptr;
  const char* slotPath = nullptr;
  ASSERT_EQ(finder().getStringAttribute(first.m_List, KQTARVOL_ATTR_VENDOR, &vendor), 0);
  ASSERT_EQ(finder().getStringAttribute(first.m_List, 0x1F81F, &slotPath), 0);
  const tOpened second = open();
  finder().closeList(second.m_List);
  const tOpened third = open();
  finder().closeList(first.m_List);
  // Under AddressSanitizer a freed string is reported here.
  EXPECT_STREQ(vendor, "Brannoc");
  EXPECT_STREQ(slotPath, "1C,00");
  const char* again = nullptr;
  EXPECT_EQ(finder().getStringAttribute(third.m_List, KQTARVOL_ATTR_VENDOR, &again), 0);
  // The pointers are compared, not the texts: a repeated read must hand out the stored string, not
  // a new copy.
  EXPECT_EQ(again, vendor);
  finder().closeList(third.m_List);
}

// The near misses cover letter case, a space at either end, a missing letter, an extra letter and
// the empty text, so a prefix or case-blind comparison would fail here.
TEST_F(FinderE2E, VendorMustBeExactlyTheMakersName) {
  static const struct {
    const char* vendor;
    bool accepted;
  } cases[] = {
      {"Brannoc", true}, {"brannoc", false}, {"BRANNOC", false}, {"Brannoc ", false},
      {" Brannoc", false}, {"Branno", false}, {"Brannocx", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("vendor \"") + c.vendor + "\"");
    SetUp();
    kqdouble_setCntString(kVendor, c.vendor, 0);
    const tOpened opened = open();
    if (c.accepted) {
      EXPECT_EQ(opened.m_Code, 0);
      EXPECT_EQ(opened.m_Count, 1u);
      finder().closeList(opened.m_List);
      continue;
    }
    expectNoController(opened);
    // Rejected right after the vendor read: the session is closed, nothing else is asked.
    const std::string size = std::to_string(std::strlen(c.vendor) + 1);
    // The size is the text length plus the NUL: "Brannoc " is read with 9 bytes, and the empty
    // vendor is still read, with 1.
    EXPECT_EQ(doubleLog(), (tCallLog{"load kqcntdrv.dll", "KQCNTDRV_openController(&)",
                                     "KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)",
                                     "KQCNTDRV_getAttributeUTF8(7,0x10000000,buf,&" + size + ")",
                                     "KQCNTDRV_closeController(7)", "unload kqcntdrv.dll"}));
    // No list was kept: the next open discovers again.
    expectNoController(open());
    EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), 2u);
  }
}

TEST_F(FinderE2E, SupportFlagMustBeOne) {
  // The values catch looser checks: 2 and 0xFFFFFFFF are nonzero, and 0x101 has 1 in its lowest
  // byte.
  for (uint32_t flag : {0u, 2u, 0xFFFFFFFFu, 0x101u}) {
    SCOPED_TRACE(flag);
    SetUp();
    kqdouble_setCntU32(kSupported, flag);
    expectNoController(open());
    const tCallLog log = doubleLog();
    // The seven entries are load, open, two vendor calls, the flag, close and unload. A model or
    // slot path read after the rejected flag would make the log longer.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[4], "KQCNTDRV_getAttributeU32(7,0x20000500,&)");
    EXPECT_EQ(log[5], "KQCNTDRV_closeController(7)");
  }
}

// The finder puts "MR" before the driver's text and drops the first five characters. "0A:1C,00"
// becomes "MR0A:1C,00" and then "1C,00". The elements come out in upper case and without a
// trailing comma, as "0a:1c,0f," shows.
TEST_F(FinderE2E, SlotPathOfTheDriverBecomesTheElementsForm) {
  static const struct {
    const char* driver;
    int32_t code;
    const char* slotPath;
  } cases[] = {
      {"0A:1C,00", 0, "1C,00"},
      {"00:05", 0, "05"},
      // No root part: "MR1C,00" takes 1C as the root and skips five characters.
      {"1C,00", 0, "00"},
      {"0a:1c,0f,", 0, "1C,0F"},
      {"0A:", 0, ""},
      // The bare prefix "MR" is no slot path.
      {"", KQTARVOL_ERR_BAD_TEXT, nullptr},
      {"0A:zz", KQTARVOL_ERR_BAD_TEXT, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("driver slot path \"") + c.driver + "\"");
    SetUp();
    kqdouble_setCntString(kSlotPath, c.driver, 0);
    const tOpened opened = open();
    if (c.code != 0) {
      expectNoController(opened, c.code);
      EXPECT_EQ(doubleLog().back(), "unload kqcntdrv.dll");
      continue;
    }
    ASSERT_EQ(opened.m_Code, 0);
    EXPECT_EQ(text(opened.m_List, KQTARVOL_ATTR_SLOT_PATH), c.slotPath);
    finder().closeList(opened.m_List);
  }
}

// The skip counts calls of the named function alone. The text reads run vendor size, vendor text,
// model size, model text, slot path size, so skip 3 fails the model text and skip 4 the slot path
// size. The flag has its own function and needs no skip.
TEST_F(FinderE2E, AFailingAttributeReadEndsTheOpenWithItsCode) {
  static const struct {
    const char* name;
    const char* function;
    uint32_t skip;
    int32_t code;
  } cases[] = {
      {"vendor size", "KQCNTDRV_getAttributeUTF8", 0, -26940},
      {"vendor text", "KQCNTDRV_getAttributeUTF8", 1, -26941},
      {"model text", "KQCNTDRV_getAttributeUTF8", 3, -26942},
      {"slot path size", "KQCNTDRV_getAttributeUTF8", 4, -26943},
      {"support flag", "KQCNTDRV_getAttributeU32", 0, -26944},
      // On open the finder takes featureUnsupported as "no supported controller", whoever says it.
      {"support flag unsupported", "KQCNTDRV_getAttributeU32", 0, KQTARVOL_ERR_FEATURE_UNSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    kqdouble_forceResult(c.function, c.skip, c.code);
    const tOpened opened = open();
    expectNoController(opened, c.code == KQTARVOL_ERR_FEATURE_UNSUPPORTED ? 0 : c.code);
    const tCallLog log = doubleLog();
    ASSERT_GE(log.size(), 2u);
    // Whichever read fails, the session is closed before the library is unloaded.
    EXPECT_EQ(log[log.size() - 2], "KQCNTDRV_closeController(7)");
    EXPECT_EQ(log.back(), "unload kqcntdrv.dll");
  }
}

TEST_F(FinderE2E, ADriverThatCannotOpenASessionLeadsToSmbios) {
  kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);
  // SMBIOS discovery decides what the open returns (on this machine); the driver's failure to
  // open a session is never the answer.
  const tOpened opened = open();
  EXPECT_NE(opened.m_Code, -26950);
  // The result depends on the machine, so the list is closed only if one was returned.
  if (opened.m_Code == 0 && opened.m_Count == 1) finder().closeList(opened.m_List);
  // Nothing was read, no session was closed, and the driver library was released.
  EXPECT_EQ(doubleLog(), (tCallLog{"load kqcntdrv.dll", "KQCNTDRV_openController(&)", "unload kqcntdrv.dll"}));
}

class BridgeAttributeE2E : public FinderE2E {
 protected:
  void SetUp() override {
    FinderE2E::SetUp();
    // The finder drops the driver's root "0A" and asks with root "00": "0A:1C,00" is kept as
    // "1C,00" and searched as "MR00:1C,00". The bridge must be registered under that form.
    kqdouble_addBridge("MR00:1C,00", 0x42);
    kqdouble_setBridgeU32(0x42, kBridgeAttribute, 0x1234);
  }
  // Opens the list, reads attribute 0x10001 and closes; returns the code, the value (seeded) and
  // the bridge driver's part of the log.
  struct tRead {
    int32_t m_Code;
    uint32_t m_Value;
    tCallLog m_Log;
  };
  // The log position is taken after the open and the log is copied before the close, so m_Log
  // holds only what the attribute request caused.
  tRead read() {
    const tOpened opened = open();
    EXPECT_EQ(opened.m_Code, 0);
    const size_t before = doubleLog().size();
    tRead result{0, 0x5EED, {}};
    result.m_Code = finder().getU32Attribute(opened.m_List, KQTARVOL_ATTR_BRIDGE, &result.m_Value);
    result.m_Log = logFrom(before);
    finder().closeList(opened.m_List);
    return result;
  }
  // The bridge is passed as text in the log's own form, such as "0x42". Session 5 is the one the
  // reset sets.
  static tCallLog bridgeRead(const std::string& slotPath, const std::string& bridge) {
    return {"load kqpcibrd.dll",
            "KqPciBrd_OpenSession(0,&)",
            "KqPciBrd_FindBridgeBySlotPath(5,\"" + slotPath + "\",&)",
            "KqPciBrd_GetAttributeU32(5," + bridge + ",0x20000300,&)",
            "KqPciBrd_CloseSession(5)",
            "unload kqpcibrd.dll"};
  }
};

TEST_F(BridgeAttributeE2E, ReadLiveAtTheControllersSlotPath) {
  const tRead result = read();
  EXPECT_EQ(result.m_Code, 0);
  EXPECT_EQ(result.m_Value, 0x1234u);
  EXPECT_EQ(result.m_Log, bridgeRead("MR00:1C,00", "0x42"));
}

TEST_F(BridgeAttributeE2E, EveryRequestLoadsAndReleasesTheDriver) {
  const tOpened opened = open();
  ASSERT_EQ(opened.m_Code, 0);
  const size_t before = doubleLog().size();
  uint32_t first = 0, second = 0;
  EXPECT_EQ(finder().getU32Attribute(opened.m_List, KQTARVOL_ATTR_BRIDGE, &first), 0);
  // The answer changes while the list stays open, so only a second driver call can return 0x5678.
  kqdouble_setBridgeU32(0x42, kBridgeAttribute, 0x5678);  // live: nothing is cached
  EXPECT_EQ(finder().getU32Attribute(opened.m_List, KQTARVOL_ATTR_BRIDGE, &second), 0);
  EXPECT_EQ(first, 0x1234u);
  EXPECT_EQ(second, 0x5678u);
  tCallLog twice = bridgeRead("MR00:1C,00", "0x42");
  const tCallLog once = twice;
  // The range comes from a separate copy, because inserting a vector's own elements into itself
  // through its iterators is not allowed.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(logFrom(before), twice);
  EXPECT_EQ(kqdouble_loadCount("kqpcibrd.dll"), 2u);
  EXPECT_EQ(kqdouble_unloadCount("kqpcibrd.dll"), 2u);
  finder().closeList(opened.m_List);
}

TEST_F(BridgeAttributeE2E, NoBridgeAtThePathStillReadsWithoutAHandle) {
  kqdouble_setCntString(kSlotPath, "0A:05", 0);  // no bridge sits at MR00:05
  // When the search finds nothing, the finder still asks for the attribute, with handle
  // 0xFFFFFFFF. An answer for that handle makes the call visible as value 9.
  kqdouble_setBridgeU32(0xFFFFFFFFu, kBridgeAttribute, 9);
  tRead result = read();
  EXPECT_EQ(result.m_Code, 0);
  EXPECT_EQ(result.m_Value, 9u);
  EXPECT_EQ(result.m_Log, bridgeRead("MR00:05", "0xFFFFFFFF"));

  // The driver's answer to that read decides.
  FinderE2E::SetUp();
  kqdouble_setCntString(kSlotPath, "0A:05", 0);
  result = read();
  // The base SetUp registered no bridge answers, so the same read now fails with the double's own
  // code.
  EXPECT_EQ(result.m_Code, KQDOUBLE_BRD_UNKNOWN);
  // The failing driver call wrote KQDOUBLE_GARBAGE to its out value; the seed shows that this did
  // not reach the caller.
  EXPECT_EQ(result.m_Value, 0x5EEDu);
}

TEST_F(BridgeAttributeE2E, AnEmptySlotPathAsksForTheRootItself) {
  // The finder keeps an empty slot path from "0A:", and the search text is then the bare root
  // "MR00:".
  kqdouble_setCntString(kSlotPath, "0A:", 0);
  kqdouble_addBridge("MR00:", 0x7);
  kqdouble_setBridgeU32(0x7, kBridgeAttribute, 1);
  const tRead result = read();
  EXPECT_EQ(result.m_Code, 0);
  EXPECT_EQ(result.m_Value, 1u);
  EXPECT_EQ(result.m_Log, bridgeRead("MR00:", "0x7"));
}

TEST_F(BridgeAttributeE2E, FailuresReturnTheirCodeAndLeaveTheValueAlone) {
  static const struct {
    const char* name;
    const char* function;
    int32_t code;
    size_t calls;  // driver calls up to the failing one
  } cases[] = {
      // featureUnsupported from the driver is a failure here, never "0 with no value".
      {"read unsupported", "KqPciBrd_GetAttributeU32", KQTARVOL_ERR_FEATURE_UNSUPPORTED, 3},
      {"read fails", "KqPciBrd_GetAttributeU32", -313099, 3},
      {"search fails", "KqPciBrd_FindBridgeBySlotPath", -313098, 2},
      {"session fails", "KqPciBrd_OpenSession", -313097, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // This has to follow SetUp, whose reset forgets forced results. Only bridge functions are
    // forced, so opening the list still succeeds.
    kqdouble_forceResult(c.function, 0, c.code);
    const tRead result = read();
    EXPECT_EQ(result.m_Code, c.code);
    EXPECT_EQ(result.m_Value, 0x5EEDu);
    // An opened session is closed on the way out; the library is released in every case.
    const bool sessionOpened = c.calls > 1;
    // Load and unload add two entries and a closed session a third: a failed read gives 3 + 3 = 6,
    // a failed session 1 + 2 = 3.
    ASSERT_EQ(result.m_Log.size(), c.calls + (sessionOpened ? 3 : 2));
    if (sessionOpened) {
      // Entry 0 is the load and the calls fill 1 to c.calls, so the close comes next, at index 4
      // for a failed read.
      EXPECT_EQ(result.m_Log[c.calls + 1], "KqPciBrd_CloseSession(5)");
    }
    EXPECT_EQ(result.m_Log.back(), "unload kqpcibrd.dll");
  }
}

}  // namespace
