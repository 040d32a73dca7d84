#include "deps/kqControllerDriverWrapper/includes/cCntDrvWrapper_ex.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "err/kqException.h"
#include "kqdynlib/dynload.h"
#include "kqDoubleLog.h"
#include "support/raised.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {
namespace {

using kqtest::doubleLog;
using kqtest::tCallLog;

// Forced as a driver result and expected back as the code of the raised error, which shows that
// the wrapper hands the driver's code on unchanged.
constexpr int32_t kDriverFailure = -26999;

// Runs call, which must raise, and checks the code and the site of the raise.
void expectRaisedAt(const std::function<void()>& call, int32_t code, int line) {
  kqtest::expectRaisedAt(call, code, "deps\\kqControllerDriverWrapper\\includes\\ccntdrvwrapper_ex", line, "l_MacroStatus");
}

class cCntDrvWrapperTest : public testing::Test {
 protected:
  // The log and the forced results live in the double, not in the fixture, so they would otherwise
  // carry over from one test to the next.
  void SetUp() override { kqdouble_reset(); }
};

TEST_F(cCntDrvWrapperTest, WithoutOpenOnlyLoadsAndReleases) {
  {
    // Declared before the wrapper so that it outlives it; the braces destroy the wrapper, which
    // logs the unload, before the log is read.
    tJsonStatus status;
    cCntDrvWrapper_ex wrapper(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_FALSE(wrapper.IsOpen());
  }
  EXPECT_EQ(doubleLog(), (tCallLog{"load kqcntdrv.dll", "unload kqcntdrv.dll"}));
}

TEST_F(cCntDrvWrapperTest, SessionIsClosedOnceAndByTheDestructor) {
  kqdouble_setCntSession(42);
  {
    tJsonStatus status;
    cCntDrvWrapper_ex wrapper(status);
    wrapper.Open();
    EXPECT_TRUE(wrapper.IsOpen());
    EXPECT_EQ(wrapper.getSession(), 42u);
    wrapper.Close();
    wrapper.Close();
    EXPECT_FALSE(wrapper.IsOpen());
    wrapper.Open();
    wrapper.Open();  // the open session is closed first, not leaked
  }
  // Three opens meet three closes: the first close comes from Close (its repetition logs nothing),
  // the second from Open on an open session, the third from the destructor, which must come before
  // the unload.
  EXPECT_EQ(doubleLog(), (tCallLog{"load kqcntdrv.dll", "KQCNTDRV_openController(&)", "KQCNTDRV_closeController(42)",
                                   "KQCNTDRV_openController(&)", "KQCNTDRV_closeController(42)",
                                   "KQCNTDRV_openController(&)", "KQCNTDRV_closeController(42)",
                                   "unload kqcntdrv.dll"}));
}

TEST_F(cCntDrvWrapperTest, FailedOpenLeavesNoSessionWhateverTheDriverWrote) {
  kqdouble_forceResult("KQCNTDRV_openController", 0, kDriverFailure);  // writes 0xDEAD first
  {
    tJsonStatus status;
    cCntDrvWrapper_ex wrapper(status);
    expectRaisedAt([&] { wrapper.Open(); }, kDriverFailure, 58);
    EXPECT_FALSE(wrapper.IsOpen());
    // Zero shows that the 0xDEAD left by the failed call was dropped; had it been kept, the
    // destructor would close a session that was never opened, and the log below would show it.
    EXPECT_EQ(wrapper.getSession(), 0u);
  }
  EXPECT_EQ(doubleLog(), (tCallLog{"load kqcntdrv.dll", "KQCNTDRV_openController(&)", "unload kqcntdrv.dll"}));
}

// A first call with a null buffer and size 0 returns the size needed, and a second fills a buffer
// of that size: "Brannoc" takes 7 characters and a NUL, so 8. The output string is assigned only
// after the second call succeeds and otherwise keeps its old text.
TEST_F(cCntDrvWrapperTest, StringAttributeTwoCallProtocol) {
  static const struct {
    const char* name;
    const char* text;  // null: the attribute is unknown to the driver
    bool unterminated;
    uint32_t failAfter;  // calls before kDriverFailure is forced (2: never)
    int32_t firstResult;  // forced result of the first call (1: none)
    const char* expected;
    int32_t code;
    tCallLog calls;
  } cases[] = {
      {"text", "Brannoc", false, 2, 1, "Brannoc", 0,
       {"KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)", "KQCNTDRV_getAttributeUTF8(7,0x10000000,buf,&8)"}},
      {"size 1 is the empty text", "", false, 2, 1, "", 0,
       {"KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)", "KQCNTDRV_getAttributeUTF8(7,0x10000000,buf,&1)"}},
      // Under AddressSanitizer a read past the buffer is reported.
      {"buffer filled without NUL", "KQ-8840", true, 2, 1, "KQ-8840", 0,
       {"KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)", "KQCNTDRV_getAttributeUTF8(7,0x10000000,buf,&7)"}},
      {"second call fails", "Brannoc", false, 1, 1, "seed", kDriverFailure,
       {"KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)", "KQCNTDRV_getAttributeUTF8(7,0x10000000,buf,&8)"}},
      {"first call fails", "Brannoc", false, 0, 1, "seed", kDriverFailure,
       {"KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)"}},
      {"first call succeeds", "Brannoc", false, 2, 0, "seed", 0, {"KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)"}},
      {"unknown attribute", nullptr, false, 2, 1, "seed", KQDOUBLE_CNT_UNKNOWN_ATTRIBUTE,
       {"KQCNTDRV_getAttributeUTF8(7,0x10000000,null,&0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, so each row clears the double itself.
    kqdouble_reset();
    // An unterminated text is reported without room for a NUL: "KQ-8840" gives size 7, and the
    // wrapper has to end the string at the buffer's end.
    if (c.text) kqdouble_setCntString(kCntDrvAttrVendor, c.text, c.unterminated);
    if (c.failAfter < 2) kqdouble_forceResult("KQCNTDRV_getAttributeUTF8", c.failAfter, kDriverFailure);
    // A forced 0 means success but names no size, so the wrapper makes no second call, raises
    // nothing and leaves out at "seed".
    if (c.firstResult != 1) kqdouble_forceResult("KQCNTDRV_getAttributeUTF8", 0, c.firstResult);
    tJsonStatus status;
    cCntDrvWrapper_ex wrapper(status);
    wrapper.Open();
    std::string out = "seed";
    if (c.code == 0) {
      wrapper.GetAttributeString(kCntDrvAttrVendor, out);
    } else {
      expectRaisedAt([&] { wrapper.GetAttributeString(kCntDrvAttrVendor, out); }, c.code, 117);
    }
    EXPECT_EQ(out, c.expected);
    // The wrapper is still alive when the log is compared, so neither a close nor an unload stands
    // in it. The 7 in the logged calls is the session the double gives out when no test has set
    // one.
    tCallLog expected{"load kqcntdrv.dll", "KQCNTDRV_openController(&)"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(doubleLog(), expected);
  }
}

TEST_F(cCntDrvWrapperTest, OtherOperationsForwardAndRaiseAtTheirSites) {
  static const struct {
    const char* function;
    int line;
    std::function<void(cCntDrvWrapper_ex&)> call;
    const char* logged;
  } cases[] = {
      {"KQCNTDRV_getAttributeU32", 131,
       [](cCntDrvWrapper_ex& w) {
         uint32_t value = 0;
         // In the failing run the raise leaves the lambda here, so the value is checked in the
         // succeeding run alone.
         w.GetAttributeU32(kCntDrvAttrSupported, value);
         EXPECT_EQ(value, 1u);
       },
       "KQCNTDRV_getAttributeU32(7,0x20000500,&)"},
      {"KQCNTDRV_getAttributeI32", 145,
       [](cCntDrvWrapper_ex& w) {
         int32_t value = 0;
         w.GetAttributeI32(0x30, value);
         EXPECT_EQ(value, -2);
       },
       "KQCNTDRV_getAttributeI32(7,0x00000030,&)"},
      {"KQCNTDRV_getAttributeDBL", 159,
       [](cCntDrvWrapper_ex& w) {
         double value = 0;
         // 0x31 holds 3, and 3.5 is a value none of the integer getters could give.
         w.GetAttributeDouble(0x31, value);
         EXPECT_EQ(value, 3.5);
       },
       "KQCNTDRV_getAttributeDBL(7,0x00000031,&)"},
      {"KQCNTDRV_setAttributeUTF8", 173, [](cCntDrvWrapper_ex& w) { w.SetAttributeString(0x40, "label"); },
       "KQCNTDRV_setAttributeUTF8(7,0x00000040,\"label\")"},
      {"KQCNTDRV_setAttributeU32", 187, [](cCntDrvWrapper_ex& w) { w.SetAttributeU32(0x41, 9); },
       "KQCNTDRV_setAttributeU32(7,0x00000041,9)"},
      {"KQCNTDRV_updateFirmware2", 203,
       [](cCntDrvWrapper_ex& w) {
         uint32_t progress = 0;
         w.UpdateFirmware("image.bin", 2, &progress);
         EXPECT_EQ(progress, 100u);
       },
       "KQCNTDRV_updateFirmware2(7,\"image.bin\",2,&)"},
      {"KQCNTDRV_performSelfTest", 215,
       [](cCntDrvWrapper_ex& w) {
         int32_t result = -1;
         w.PerformSelfTest(&result);
         EXPECT_EQ(result, 0);
       },
       "KQCNTDRV_performSelfTest(7,&)"},
  };
  for (const auto& c : cases) {
    for (bool failing : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.function << (failing ? " failing" : ""));
      kqdouble_reset();
      kqdouble_setCntU32(kCntDrvAttrSupported, 1);
      kqdouble_setCntU32(0x30, 0xFFFFFFFEu);
      kqdouble_setCntU32(0x31, 3);
      if (failing) kqdouble_forceResult(c.function, 0, kDriverFailure);
      tJsonStatus status;
      cCntDrvWrapper_ex wrapper(status);
      wrapper.Open();
      if (failing) {
        expectRaisedAt([&] { c.call(wrapper); }, kDriverFailure, c.line);
      } else {
        c.call(wrapper);
      }
      // The log is the same for both runs: a failing call reaches the driver once and is not
      // repeated.
      EXPECT_EQ(doubleLog(), (tCallLog{"load kqcntdrv.dll", "KQCNTDRV_openController(&)", c.logged}));
    }
  }
}

TEST_F(cCntDrvWrapperTest, NothingIsCalledWhenLoadingDidNotHappen) {
  tJsonStatus status;
  const tErrorSite earlier = {"elsewhere", 1, "kqtarvol", "kqveskerr_invalidParameter"};
  // An error placed before construction keeps the library from being loaded. Later calls then
  // raise kCntDrvFunctionMissing but leave this first error in the status.
  status.setFromSite(kqveskerr_invalidParameter, earlier);
  {
    cCntDrvWrapper_ex wrapper(status);
    expectRaisedAt([&] { wrapper.Open(); }, kCntDrvFunctionMissing, 58);
    std::string out = "seed";
    expectRaisedAt([&] { wrapper.GetAttributeString(kCntDrvAttrVendor, out); }, kCntDrvFunctionMissing, 117);
    EXPECT_EQ(out, "seed");
  }
  EXPECT_TRUE(doubleLog().empty());
  EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
}

// The rule itself (required, optional, after a failure) is kqdynlib_resolve's, tested there;
// here only that each row's need reaches it.
TEST_F(cCntDrvWrapperTest, ResolvingByNameHonoursWhetherTheFunctionIsRequired) {
  tJsonStatus loading;
  nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", loading);
  ASSERT_TRUE(module.isValid());
  void* address = nullptr;
  tJsonStatus optional;
  EXPECT_TRUE(resolveCntDrvFunction(address, module.get(), "KQCNTDRV_noSuchFunction", tFunctionNeed::kOptional, optional));
  EXPECT_EQ(optional.getCode(), 0);
  tJsonStatus required;
  EXPECT_FALSE(resolveCntDrvFunction(address, module.get(), "KQCNTDRV_noSuchFunction", tFunctionNeed::kRequired, required));
  EXPECT_EQ(required.getCode(), kqveskerr_invalidParameter);
  EXPECT_TRUE(resolveCntDrvFunction(address, module.get(), "KQCNTDRV_getAttributeDBL", tFunctionNeed::kRequired, loading));
  EXPECT_NE(address, nullptr);
}

}  // namespace
}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
