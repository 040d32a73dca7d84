// The controller driver calls the finder's exported functions from inside discovery, on the
// thread that runs it: those calls get no list and change nothing, and the host's open completes.
#include <gtest/gtest.h>

#include <string>

#include "e2e/host.h"
#include "kqDoubleLog.h"

namespace {

using kqtest::finder;

struct tCallBack {
  bool m_CloseFirst = false;
  int m_Calls = 0;
  int32_t m_Code = 12345;
  uint32_t m_Count = 77;
  kqtarvol_handle m_List = nullptr;
};

void callFinder(void* context) {
  tCallBack& c = *static_cast<tCallBack*>(context);
  ++c.m_Calls;
  if (c.m_CloseFirst) finder().closeList(nullptr);
  c.m_List = &c;
  c.m_Code = finder().openList(&c.m_Count, &c.m_List);
  finder().closeList(c.m_List);
}

TEST(FinderCalledBackByTheDriver, InnerCallsGetNoListAndTheOpenCompletes) {
  static const struct {
    const char* name;
    const char* function;  // the driver function that calls back
    bool closeFirst;
  } cases[] = {
      {"from the session open", "KQCNTDRV_openController", false},
      {"close first, from the session open", "KQCNTDRV_openController", true},
      {"from an attribute read", "KQCNTDRV_getAttributeU32", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kqdouble_reset();
    kqdouble_setCntString(0x10000000, "Brannoc", 0);
    kqdouble_setCntU32(0x20000500, 1);
    kqdouble_setCntString(0x10000100, "KQ-8840", 0);
    kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
    tCallBack callBack;
    callBack.m_CloseFirst = c.closeFirst;
    kqdouble_setHook(c.function, callFinder, &callBack);

    uint32_t count = 77;
    kqtarvol_handle list = nullptr;
    ASSERT_EQ(finder().openList(&count, &list), 0);
    kqdouble_setHook(c.function, nullptr, nullptr);
    EXPECT_EQ(callBack.m_Calls, 1);
    EXPECT_EQ(callBack.m_Code, KQTARVOL_ERR_INTERNAL);
    EXPECT_EQ(callBack.m_Count, 0u);
    EXPECT_EQ(callBack.m_List, nullptr);

    ASSERT_EQ(count, 1u);
    ASSERT_NE(list, nullptr);
    const char* text = nullptr;
    ASSERT_EQ(finder().getStringAttribute(list, 0x1F810, &text), 0);
    EXPECT_STREQ(text, "1C,00");
    ASSERT_EQ(finder().getStringAttribute(list, 1, &text), 0);
    EXPECT_STREQ(text, "KQ-8840");
    // The host holds the only reference: one close ends the list, and the next open discovers.
    finder().closeList(list);
    EXPECT_EQ(finder().getStringAttribute(list, 0, &text), KQTARVOL_ERR_INVALID_PARAMETER);
    const uint32_t loads = kqdouble_loadCount("kqcntdrv.dll");
    ASSERT_EQ(finder().openList(&count, &list), 0);
    EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), loads + 1);
    finder().closeList(list);
  }
}

}  // namespace
