/*
 * These tests cover a fixed-size status record that keeps a code with the component, file and line
 * where it arose. Setting, merging and the conversion of Win32 errors share one rule: the first
 * code stays, except that an error replaces a warning, and texts and line change only together
 * with the code. The size declared at construction decides whether a record has room for more than
 * the code. Clearing makes a record accept a new code again.
 */
#include "err/tStatus.h"
#include "pxidrivertools/win32status/kqWin32Status.h"

#include <gtest/gtest.h>

#include <string>

namespace nKqTalvoren_16_2 {
namespace {

TEST(tStatus, AFreshRecordIsEmptyWithItsDeclaredSize) {
  tStatus status;
  EXPECT_EQ(status.getDeclaredSize(), 164u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_STREQ(status.getComponent(), "");
  EXPECT_STREQ(status.getFile(), "");
  EXPECT_EQ(status.getLine(), 0u);
}

TEST(tStatus, TheFirstCodeIsKeptUnlessAnErrorFollowsAWarning) {
  // Each row: the code held, the code offered, whether it is stored, the code afterwards.
  static const struct {
    int32_t held;
    int32_t offered;
    bool stored;
    int32_t after;
  } cases[] = {
      {0, -52005, true, -52005},        {-52005, -52000, false, -52005}, {-52005, 313300, false, -52005},
      {0, 313300, true, 313300},        {313300, 240050, false, 313300}, {313300, -313331, true, -313331},
      {313300, 0, false, 313300},       {0, 0, false, 0},                {-1, 0, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " <- " + std::to_string(c.offered));
    tStatus status;
    // A held code of 0 means a fresh record, so the set is skipped and the file text stays empty.
    if (c.held != 0) status.set(c.held, "kqtarvol", "first", 1);
    EXPECT_EQ(status.set(c.offered, "kqtarvol", "second", 2), c.stored);
    EXPECT_EQ(status.getCode(), c.after);
    // The text shows which call won. For 313300 followed by -313331 it is "second"; for -1
    // followed by 0 the refused call leaves "first".
    EXPECT_STREQ(status.getFile(), c.stored ? "second" : (c.held ? "first" : ""));
  }
}

TEST(tStatus, SetOfZeroOnFreshRecordLeavesTextsEmpty) {
  tStatus status;
  EXPECT_FALSE(status.set(0, "kqtarvol", "file", 7));
  EXPECT_STREQ(status.getComponent(), "");
  EXPECT_STREQ(status.getFile(), "");
  EXPECT_EQ(status.getLine(), 0u);
}

TEST(tStatus, ShortRecordCarriesCodeOnly) {
  tStatus status(8);
  // The set reports success because the code was stored. The texts are dropped without an error,
  // and the getters answer empty strings and 0, not null.
  EXPECT_TRUE(status.set(-52005, "kqtarvol", "file", 7));
  EXPECT_EQ(status.getCode(), -52005);
  EXPECT_STREQ(status.getComponent(), "");
  EXPECT_STREQ(status.getFile(), "");
  EXPECT_EQ(status.getLine(), 0u);
}

TEST(tStatus, LongTextsAreShortened) {
  tStatus status;
  std::string file;
  // The running alphabet makes positions distinguishable, so a cut at the wrong place would show.
  for (int i = 0; i < 150; ++i) file.push_back(static_cast<char>('A' + i % 26));
  status.set(-1, "component12", file.c_str(), 3);
  EXPECT_STREQ(status.getComponent(), "component");
  const std::string stored = status.getFile();
  ASSERT_EQ(stored.size(), 100u);
  // Of 150 characters the first 49 and the last 49 remain around "..", which makes 100; the 52
  // from index 49 to 100 are lost. A text of exactly 100 is kept whole.
  EXPECT_EQ(stored, file.substr(0, 49) + ".." + file.substr(101));

  tStatus exact;
  const std::string hundred(100, 'x');
  exact.set(-1, "kqtarvol", hundred.c_str(), 3);
  EXPECT_EQ(std::string(exact.getFile()), hundred);
}

TEST(tStatus, ClearAllowsTheNextSet) {
  tStatus status;
  status.set(-313322, "kqtarvol", "pxidrivertools\\inifile\\cinifile", 412);
  status.clear();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_STREQ(status.getComponent(), "");
  EXPECT_STREQ(status.getFile(), "");
  EXPECT_EQ(status.getLine(), 0u);
  // Without the clear this warning would be refused, since an error was held before.
  EXPECT_TRUE(status.set(313300, "kqtarvol", "x", 1));
}

TEST(tStatus, MergeHandsOnTheOtherRecord) {
  tStatus other;
  other.set(-313331, "kqtarvol", "pxihardwaredatabase\\cdevicedbmanager", 900);
  tStatus mine;
  mine.set(313300, "kqtarvol", "mine", 1);
  EXPECT_TRUE(mine.merge(other));
  EXPECT_EQ(mine.getCode(), -313331);
  EXPECT_STREQ(mine.getFile(), "pxihardwaredatabase\\cdevicedbmanager");
  EXPECT_EQ(mine.getLine(), 900u);
  // Merging the same record again stores nothing, because an error is now held.
  EXPECT_FALSE(mine.merge(other));

  // Only the code can be taken from a short record, so the receiver's own texts stay empty
  // although it has room for them.
  tStatus shortOther(8);
  shortOther.set(-52000, "kqtarvol", "ignored", 5);
  tStatus fresh;
  EXPECT_TRUE(fresh.merge(shortOther));
  EXPECT_EQ(fresh.getCode(), -52000);
  EXPECT_STREQ(fresh.getFile(), "");
  EXPECT_EQ(fresh.getLine(), 0u);
}

TEST(tStatus, EachWin32ErrorMapsToItsStatusCodeAndZeroSetsNothing) {
  // Several Win32 errors may share one status code, as 8 and 1450 do. Only 997 yields a positive
  // code, a warning. The row 0xE0000204 lies above the signed 32-bit range, so errors are held
  // unsigned.
  static const struct {
    uint32_t error;
    int32_t code;
  } cases[] = {
      {997, 52011},   {8, -52000},    {1450, -52000}, {50, -52002},  {1, -52002},   {31, -52003},
      {1117, -52003}, {87, -52005},   {2, -52006},    {121, -52007}, {1359, -52008}, {5, -52009},
      {21, -52010},   {1617, -52020}, {38, -52012},   {122, -52019}, {639, -52021}, {183, -52013},
      {0xE0000204u, -52006}, {258, -52007}, {170, -52031}, {6, -52003}, {3, -52003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(statusCodeFromWin32Error(c.error), c.code);
    // Each row needs a fresh record, or the first error stored would block the rows after it.
    tStatus status;
    EXPECT_TRUE(setWin32Error(status, c.error, "site", 9));
    EXPECT_EQ(status.getCode(), c.code);
  }
  tStatus untouched;
  EXPECT_FALSE(setWin32Error(untouched, 0, "site", 9));
  EXPECT_EQ(untouched.getCode(), 0);
  EXPECT_STREQ(untouched.getFile(), "");
}

}  // namespace
}  // namespace nKqTalvoren_16_2
