#include "deps/pciBrdWrapper/includes/cPciBrdWrapper_ex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "err/kqException.h"
#include "kqdynlib/dynload.h"
#include "kqDoubleLog.h"
#include "support/raised.h"

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {
namespace {

using kqtest::doubleLog;
using kqtest::tCallLog;

constexpr int32_t kDriverFailure = -313099;

// Fixes the source file and status name of the expected error, so tests give only code and line.
// The line tells apart two checks within one operation that raise the same code.
void expectRaisedAt(const std::function<void()>& call, int32_t code, int line) {
  kqtest::expectRaisedAt(call, code, "deps\\pciBrdWrapper\\includes\\cpcibrdwrapper_ex", line, "l_MacroStatus");
}

// A wrapper with an open session (the double's session 5), and the log of that much.
struct tOpened {
  // Declared before the wrapper because the wrapper's constructor takes it; members are destroyed
  // in reverse, so it also outlives the wrapper.
  tJsonStatus m_Status;
  cPciBrdWrapper_ex m_Wrapper{m_Status};
  tOpened() { m_Wrapper.OpenSession(0); }
};
// Closing and unloading aren't in here, so a log built on this must be compared while the tOpened
// object is still alive; its destruction adds those entries.
const tCallLog kOpenedLog = {"load kqpcibrd.dll", "KqPciBrd_OpenSession(0,&)"};

tCallLog opened(tCallLog calls) {
  tCallLog log = kOpenedLog;
  log.insert(log.end(), calls.begin(), calls.end());
  return log;
}

class cPciBrdWrapperTest : public testing::Test {
 protected:
  // Tests that loop over cases must also reset for each case, or the log and forced results of the
  // previous one would carry over.
  void SetUp() override { kqdouble_reset(); }
};

TEST_F(cPciBrdWrapperTest, OneSessionAtATimeClosedBeforeTheNextAndAtTheEnd) {
  {
    tJsonStatus status;
    cPciBrdWrapper_ex wrapper(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_FALSE(wrapper.IsSessionOpen());
    EXPECT_EQ(wrapper.getSession(), kNoSession);
    wrapper.OpenSession(3);
    EXPECT_TRUE(wrapper.IsSessionOpen());
    // The double answers 5 whichever number is passed to OpenSession, so the closing entries below
    // all read 5 and only their order shows which session was closed.
    EXPECT_EQ(wrapper.getSession(), 5u);
    wrapper.OpenSession(4);  // the old session is closed first
    wrapper.CloseSession();
    EXPECT_FALSE(wrapper.IsSessionOpen());
    EXPECT_EQ(wrapper.getSession(), kNoSession);
    wrapper.CloseSession();  // nothing left to close
    wrapper.OpenSession(0);
  }  // the destructor closes the last one
  // Compared after the inner scope so that the destructor's close and unload are included. Three
  // opens match three closes: the second CloseSession in a row adds no entry.
  EXPECT_EQ(doubleLog(), (tCallLog{"load kqpcibrd.dll", "KqPciBrd_OpenSession(3,&)", "KqPciBrd_CloseSession(5)",
                                   "KqPciBrd_OpenSession(4,&)", "KqPciBrd_CloseSession(5)",
                                   "KqPciBrd_OpenSession(0,&)", "KqPciBrd_CloseSession(5)", "unload kqpcibrd.dll"}));
}

TEST_F(cPciBrdWrapperTest, FailedOpenSessionLeavesNothingToClose) {
  // The middle argument counts calls from 0, so this makes the first call fail.
  kqdouble_forceResult("KqPciBrd_OpenSession", 0, kDriverFailure);
  {
    tJsonStatus status;
    cPciBrdWrapper_ex wrapper(status);
    expectRaisedAt([&] { wrapper.OpenSession(0); }, kDriverFailure, 67);
    EXPECT_FALSE(wrapper.IsSessionOpen());
    EXPECT_EQ(wrapper.getSession(), kNoSession);
  }
  // No close entry may appear between the failed open and the unload, as there is no session to
  // close.
  EXPECT_EQ(doubleLog(), (tCallLog{"load kqpcibrd.dll", "KqPciBrd_OpenSession(0,&)", "unload kqpcibrd.dll"}));
}

TEST_F(cPciBrdWrapperTest, FindBridgeBySlotPathHandsTheFullForm) {
  kqdouble_addBridge("MR00:1C,00", 0x42);
  tOpened session;
  tStatus parsed;
  // Parsed without a root, yet the driver must receive "MR00:1C,00": root 0 is written out,
  // matching the name registered with the double.
  const cSlotPath path("1C,00", parsed);
  uint32_t bridge = 0;
  session.m_Wrapper.FindBridgeBySlotPath(path, bridge);
  EXPECT_EQ(bridge, 0x42u);
  const cSlotPath elsewhere("MR0A:05", parsed);
  expectRaisedAt([&] { session.m_Wrapper.FindBridgeBySlotPath(elsewhere, bridge); }, kPciBrdNoBridgeAtSlotPath, 173);
  EXPECT_EQ(doubleLog(), opened({"KqPciBrd_FindBridgeBySlotPath(5,\"MR00:1C,00\",&)",
                                 "KqPciBrd_FindBridgeBySlotPath(5,\"MR0A:05\",&)"}));
  // The library layer reports instead of raising.
  EXPECT_EQ(session.m_Wrapper.library().findBridgeBySlotPath(5, elsewhere, &bridge), kPciBrdNoBridgeAtSlotPath);
}

// The double writes garbage into the handle whenever it fails, so a none that comes back is the
// wrapper's own.
TEST_F(cPciBrdWrapperTest, FindBridgeBySlotPathOrNoneTakesNoBridgeAsAnAnswer) {
  kqdouble_addBridge("MR00:1C,00", 0x42);
  tOpened session;
  tStatus parsed;
  const cSlotPath path("1C,00", parsed);
  const cSlotPath elsewhere("MR0A:05", parsed);
  EXPECT_EQ(session.m_Wrapper.FindBridgeBySlotPathOrNone(path), 0x42u);
  EXPECT_EQ(session.m_Wrapper.FindBridgeBySlotPathOrNone(elsewhere), kNoBridge);
  kqdouble_forceResult("KqPciBrd_FindBridgeBySlotPath", 0, kDriverFailure);
  expectRaisedAt([&] { session.m_Wrapper.FindBridgeBySlotPathOrNone(path); }, kDriverFailure, 173);
  EXPECT_EQ(doubleLog(), opened({"KqPciBrd_FindBridgeBySlotPath(5,\"MR00:1C,00\",&)",
                                 "KqPciBrd_FindBridgeBySlotPath(5,\"MR0A:05\",&)",
                                 "KqPciBrd_FindBridgeBySlotPath(5,\"MR00:1C,00\",&)"}));
}

TEST_F(cPciBrdWrapperTest, ListOperationsTwoCallProtocol) {
  static const struct {
    const char* function;
    // In each row the check of the second call reports the lower line, six before that of the
    // first call, so the two must not be swapped.
    int secondCallLine;
    int firstCallLine;
    // Gives operations with different parameters one signature, so that every case runs against
    // every operation.
    std::function<void(cPciBrdWrapper_ex&, tBridgeList&)> call;
    const char* arguments;  // logged before the array and its count
  } operations[] = {
      {"KqPciBrd_FindBridgesByPciIds", 123, 129,
       [](cPciBrdWrapper_ex& w, tBridgeList& out) { w.FindBridgesByPciIds(0xA, 0xB, 0xC, 0xD, out); },
       "5,0xA,0xB,0xC,0xD"},
      {"KqPciBrd_GetBridgeChildren", 253, 259,
       [](cPciBrdWrapper_ex& w, tBridgeList& out) { w.GetBridgeChildren(0x42, out); }, "5,0x42"},
      {"KqPciBrd_GetBusChildren", 291, 297, [](cPciBrdWrapper_ex& w, tBridgeList& out) { w.GetBusChildren(3, out); },
       "5,3"},
      {"KqPciBrd_GetRootBuses", 326, 332, [](cPciBrdWrapper_ex& w, tBridgeList& out) { w.GetRootBuses(out); }, "5"},
  };
  static const struct {
    const char* name;
    tBridgeList answer;
    // Also the index of the call forced to fail: 0 is the size query, 1 the call that fills the
    // buffer. No operation makes a third call, so 2 is never reached.
    uint32_t failAfter;  // calls before kDriverFailure (2: never)
    // The size query normally returns something other than success. Forcing 0 makes the wrapper
    // take it as nothing to fetch: there is no second call and the caller's list stays as it was.
    int32_t firstResult;  // forced result of the first call (1: none)
    tBridgeList expected;
    bool raisesAtSecondCall;
    const char* secondCallCount;  // null: no second call
  } cases[] = {
      {"three entries", {3, 1, 2}, 2, 1, {3, 1, 2}, false, "&3"},
      {"count 0 is the empty list", {}, 2, 1, {}, false, "&0"},
      {"second call fails", {3, 1, 2}, 1, 1, {99}, true, "&3"},
      {"first call fails", {3, 1, 2}, 0, 1, {99}, false, nullptr},
      {"first call succeeds", {3, 1, 2}, 2, 0, {99}, false, nullptr},
  };
  for (const auto& op : operations) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << op.function << ": " << c.name);
      kqdouble_reset();
      kqdouble_setList(op.function, c.answer.data(), static_cast<uint32_t>(c.answer.size()));
      // No row uses both forced results: rows with failAfter below 2 leave firstResult at 1.
      if (c.failAfter < 2) kqdouble_forceResult(op.function, c.failAfter, kDriverFailure);
      if (c.firstResult != 1) kqdouble_forceResult(op.function, 0, c.firstResult);
      tOpened session;
      // The 99 shows whether the list was replaced. A count of 0 must still clear it, while a
      // failure of either call must leave it alone.
      tBridgeList out = {99};
      const bool raises = c.failAfter < 2;
      if (raises) {
        expectRaisedAt([&] { op.call(session.m_Wrapper, out); }, kDriverFailure,
                       c.raisesAtSecondCall ? op.secondCallLine : op.firstCallLine);
      } else {
        op.call(session.m_Wrapper, out);
      }
      EXPECT_EQ(out, c.expected);
      tCallLog calls = {std::string(op.function) + "(" + op.arguments + ",null,&0)"};
      // The count passed on is the one the size query reported: three entries give "buf,&3". Even
      // a count of 0 is followed by a second call, with "&0".
      if (c.secondCallCount) calls.push_back(std::string(op.function) + "(" + op.arguments + ",buf," + c.secondCallCount + ")");
      EXPECT_EQ(doubleLog(), opened(calls));
    }
  }
}

TEST_F(cPciBrdWrapperTest, GetBridgeSlotPathReadsOnlyTheBufferItGave) {
  static const struct {
    const char* name;
    const char* text;
    // The driver then fills the buffer to its last byte with no terminator, so the text's end has
    // to come from the size.
    bool unterminated;
    int32_t code;
    uint8_t root;
    std::vector<uint8_t> elements;
  } cases[] = {
      {"full form", "MR0A:1C,00", false, 0, 0x0A, {0x1C, 0x00}},
      // Under AddressSanitizer a read past the driver's buffer is reported.
      {"buffer filled without NUL", "MR0A:1C,00", true, 0, 0x0A, {0x1C, 0x00}},
      {"empty", "", false, 0, 0x00, {}},
      {"not a slot path", "MRzz", false, kStatusBadText, 0x00, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kqdouble_reset();
    kqdouble_setBridgeSlotPath(0x42, c.text, c.unterminated);
    tOpened session;
    tStatus seeded;
    // Starts with a root and an element, so the empty and the unreadable text must visibly clear
    // both.
    cSlotPath path("MR77:01", seeded);
    if (c.code == 0) {
      session.m_Wrapper.GetBridgeSlotPath(0x42, path);
    } else {
      expectRaisedAt([&] { session.m_Wrapper.GetBridgeSlotPath(0x42, path); }, c.code, 365);
    }
    EXPECT_EQ(path.getRoot(), c.root);
    EXPECT_EQ(path.getElements(), c.elements);
    // "MR0A:1C,00" has 10 characters, so the second call passes 11 with the terminator and 10
    // without; empty text still needs 1.
    const std::string size = std::to_string(std::strlen(c.text) + (c.unterminated ? 0 : 1));
    EXPECT_EQ(doubleLog(), opened({"KqPciBrd_GetBridgeSlotPath(5,0x42,null,&0)",
                                   "KqPciBrd_GetBridgeSlotPath(5,0x42,buf,&" + size + ")"}));
  }

  kqdouble_reset();
  kqdouble_setBridgeSlotPath(0x42, "MR0A:1C,00", false);
  // Index 1 is the call that fills the buffer, so the size query before it still works.
  kqdouble_forceResult("KqPciBrd_GetBridgeSlotPath", 1, kDriverFailure);
  tOpened session;
  tStatus seeded;
  cSlotPath path("MR77:01", seeded);
  expectRaisedAt([&] { session.m_Wrapper.GetBridgeSlotPath(0x42, path); }, kDriverFailure, 365);
  // A driver failure keeps the caller's path, unlike text that can't be parsed, which leaves it
  // empty, though both raise at the same line.
  EXPECT_EQ(path.getRoot(), 0x77);
  EXPECT_EQ(path.getElements(), std::vector<uint8_t>{0x01});
}

TEST_F(cPciBrdWrapperTest, OtherOperationsForwardAndRaiseAtTheirSites) {
  static const struct {
    const char* function;
    int line;  // 0: the result is not checked
    // The checks inside these functions run only when the call returns; if it raises, they are
    // skipped and only the error is examined.
    std::function<void(cPciBrdWrapper_ex&)> call;
    const char* logged;
  } cases[] = {
      {"KqPciBrd_FindBridgeByAddress", 151,
       [](cPciBrdWrapper_ex& w) {
         uint32_t bridge = 0;
         w.FindBridgeByAddress(1, 2, 3, bridge);
         // 0x113 is bus 1, device 2, function 3 packed into one number: 1 * 256 + 2 * 8 + 3 = 275.
         EXPECT_EQ(bridge, 0x113u);
       },
       "KqPciBrd_FindBridgeByAddress(5,1,2,3,&)"},
      {"KqPciBrd_FindParentBridgeForBus", 195,
       [](cPciBrdWrapper_ex& w) {
         uint32_t bridge = 0;
         w.FindParentBridgeForBus(4, bridge);
         EXPECT_EQ(bridge, 0x104u);
       },
       "KqPciBrd_FindParentBridgeForBus(5,4,&)"},
      {"KqPciBrd_GetBridgeParent", 217,
       [](cPciBrdWrapper_ex& w) {
         uint32_t parent = 0;
         w.GetBridgeParent(0x42, parent);
         EXPECT_EQ(parent, 0x242u);
       },
       "KqPciBrd_GetBridgeParent(5,0x42,&)"},
      {"KqPciBrd_GetBridgeAddress", 351,
       [](cPciBrdWrapper_ex& w) {
         uint32_t bus = 0, device = 0, function = 0;
         w.GetBridgeAddress(0x113, bus, device, function);
         // Folds the three outputs into one decimal number, so 1, 2 and 3 must arrive in that
         // order; swapping bus and device would give 213.
         EXPECT_EQ(bus * 100 + device * 10 + function, 123u);
       },
       "KqPciBrd_GetBridgeAddress(5,0x113,&,&,&)"},
      {"KqPciBrd_GetBridgeIds", 385,
       [](cPciBrdWrapper_ex& w) {
         uint32_t ids[4] = {};
         w.GetBridgeIds(0x42, ids[0], ids[1], ids[2], ids[3]);
         EXPECT_EQ(ids[3], 0xDEF0u);
       },
       "KqPciBrd_GetBridgeIds(5,0x42,&,&,&,&)"},
      {"KqPciBrd_SetAttributeU32", 401, [](cPciBrdWrapper_ex& w) { w.SetAttributeU32(0x42, 0x20000300, 8); },
       "KqPciBrd_SetAttributeU32(5,0x42,0x20000300,8)"},
      {"KqPciBrd_GetAttributeU32", 417,
       [](cPciBrdWrapper_ex& w) {
         uint32_t value = 0;
         w.GetAttributeU32(0x42, kPciBrdAttrControllerBridge, value);
         EXPECT_EQ(value, 0x1234u);
       },
       "KqPciBrd_GetAttributeU32(5,0x42,0x20000300,&)"},
      {"KqPciBrd_OpenBridge", 429, [](cPciBrdWrapper_ex& w) { w.OpenBridge(0x42); }, "KqPciBrd_OpenBridge(5,0x42)"},
      {"KqPciBrd_CloseBridge", 0, [](cPciBrdWrapper_ex& w) { w.CloseBridge(0x42); }, "KqPciBrd_CloseBridge(5,0x42)"},
      {"KqPciBrd_EepromUpdate", 463,
       [](cPciBrdWrapper_ex& w) {
         const unsigned char data[4] = {1, 2, 3, 4};
         uint32_t written = 0;
         w.EepromUpdate(0x42, 1, 16, data, 4, 0, &written);
         EXPECT_EQ(written, 4u);
       },
       "KqPciBrd_EepromUpdate(5,0x42,1,16,buf,4,0,&)"},
  };
  for (const auto& c : cases) {
    // Both runs expect the same single log entry: the arguments reach the driver either way, and a
    // failure isn't retried.
    for (bool failing : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.function << (failing ? " failing" : ""));
      kqdouble_reset();
      // Read back by the GetAttributeU32 row; it has to be set again after each reset.
      kqdouble_setBridgeU32(0x42, kPciBrdAttrControllerBridge, 0x1234);
      if (failing) kqdouble_forceResult(c.function, 0, kDriverFailure);
      tOpened session;
      if (failing && c.line != 0) {
        expectRaisedAt([&] { c.call(session.m_Wrapper); }, kDriverFailure, c.line);
      } else if (!failing) {
        c.call(session.m_Wrapper);
      } else {
        EXPECT_NO_THROW(session.m_Wrapper.CloseBridge(0x42));
      }
      EXPECT_EQ(doubleLog(), opened({c.logged}));
    }
  }
}

TEST_F(cPciBrdWrapperTest, FunctionsNotLoadedAreNotCalled) {
  tJsonStatus status;
  const tErrorSite earlier = {"elsewhere", 1, "kqtarvol", "kqveskerr_invalidParameter"};
  // The status already holds a failure when the library object is built, which keeps it from
  // loading the module at all.
  status.setFromSite(kqveskerr_invalidParameter, earlier);
  {
    cPciBrdDynLib library(status);
    EXPECT_FALSE(library.isLoaded());
    uint32_t value = 0;
    tStatus parsed;
    cSlotPath path("1C", parsed);
    EXPECT_EQ(library.openSession(0, &value), kPciBrdFunctionNotLoaded);
    EXPECT_EQ(library.findBridgeBySlotPath(5, path, &value), kPciBrdFunctionNotLoaded);
    EXPECT_EQ(library.getBridgeSlotPath(5, 0x42, path), kPciBrdFunctionNotLoaded);
    EXPECT_EQ(library.getAttributeU32(5, 0x42, 0x20000300, &value), kPciBrdFunctionNotLoaded);
    // These two return nothing, so the empty log below is what shows that they did not reach the
    // driver.
    library.closeSession(5);
    library.closeBridge(5, 0x42);
  }
  // Checked after the object is gone, so an unload entry would be noticed too.
  EXPECT_TRUE(doubleLog().empty());
}

// The rule itself (required, optional, after a failure) is kqdynlib_resolve's, tested there;
// here only that each row's need reaches it.
TEST_F(cPciBrdWrapperTest, ResolvingByNameHonoursWhetherTheFunctionIsRequired) {
  tJsonStatus loading;
  nWinlap::tScopedModule module = kqdynlib_load("kqpcibrd.dll", loading);
  ASSERT_TRUE(module.isValid());
  void* address = nullptr;
  tJsonStatus optional;
  EXPECT_TRUE(resolvePciBrdFunction(address, module.get(), "KqPciBrd_NoSuchFunction", tFunctionNeed::kOptional, optional));
  EXPECT_EQ(optional.getCode(), 0);
  tJsonStatus required;
  EXPECT_FALSE(resolvePciBrdFunction(address, module.get(), "KqPciBrd_NoSuchFunction", tFunctionNeed::kRequired, required));
  EXPECT_EQ(required.getCode(), kqveskerr_invalidParameter);
  EXPECT_TRUE(resolvePciBrdFunction(address, module.get(), "KqPciBrd_GetBridgeIds", tFunctionNeed::kRequired, loading));
  EXPECT_NE(address, nullptr);
}

}  // namespace
}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
