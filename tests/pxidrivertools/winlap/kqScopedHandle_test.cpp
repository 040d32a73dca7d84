// Ownership of operating-system handles: the scoped handle closes what it holds exactly once,
// and the registry keys and file searches built on it close through their call tables.
#include "pxidrivertools/winlap/kqScopedHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"
#include "pxidrivertools/winlap/registry/kqRegistry.h"
#include "support/callsOverride.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {
namespace {

std::vector<int> g_Closed;

// The scoped handle takes its handle type, empty value and way of closing from here. A close just
// records the number, so closing the empty value -1 would show in the list too.
struct tCountedTraits {
  using tHandle = int;
  static tHandle invalid() { return -1; }
  static void close(tHandle handle) { g_Closed.push_back(handle); }
};

using tCounted = tScopedHandle<tCountedTraits>;

class kqScopedHandle : public ::testing::Test {
 protected:
  void SetUp() override { g_Closed.clear(); }
};

TEST_F(kqScopedHandle, ClosesWhatItHoldsExactlyOnce) {
  {
    tCounted none;
    tCounted held(4);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(held.isValid());
    EXPECT_EQ(held.get(), 4);
  }
  EXPECT_EQ(g_Closed, std::vector<int>{4});

  g_Closed.clear();
  {
    tCounted held(5);
    held.reset(6);
    EXPECT_EQ(g_Closed, std::vector<int>{5});
    held.reset();
    EXPECT_FALSE(held.isValid());
  }
  // 5 went at reset(6) and 6 at the empty reset(), so the destructor has nothing left to add.
  EXPECT_EQ(g_Closed, (std::vector<int>{5, 6}));
}

TEST_F(kqScopedHandle, TakeGivesTheHandleUpWithoutClosing) {
  {
    tCounted held(7);
    const int taken = held.take();
    EXPECT_EQ(taken, 7);
    EXPECT_FALSE(held.isValid());
  }
  EXPECT_TRUE(g_Closed.empty());
}

TEST_F(kqScopedHandle, MovesHandOwnershipOn) {
  {
    tCounted first(1);
    tCounted second(std::move(first));
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(second.get(), 1);

    tCounted third(3);
    third = std::move(second);  // closes what third held
    EXPECT_EQ(g_Closed, std::vector<int>{3});
    EXPECT_FALSE(second.isValid());

    tCounted& alias = third;
    third = std::move(alias);  // a move onto itself keeps the handle
    EXPECT_EQ(third.get(), 1);
    EXPECT_EQ(g_Closed, std::vector<int>{3});
  }
  // Three objects end here, but the moves emptied first and second, so just handle 1 is added.
  EXPECT_EQ(g_Closed, (std::vector<int>{3, 1}));
}

// Fake registry and search calls that hand out numbered handles and note what is closed.
std::vector<uintptr_t> g_ClosedTableHandles;
uintptr_t g_NextHandle = 1;
// While nonzero, both open fakes return it before taking a number, so a failed open yields no
// handle to close.
uint32_t g_OpenError = 0;

uint32_t fakeOpenKey(const char*, tRegistryHandle* key) {
  if (g_OpenError != 0) return g_OpenError;
  *key = reinterpret_cast<tRegistryHandle>(g_NextHandle++);
  return 0;
}
uint32_t fakeQueryValue(tRegistryHandle, const char*, uint32_t*, unsigned char*, uint32_t*) { return 0; }
uint32_t fakeCloseKey(tRegistryHandle key) {
  g_ClosedTableHandles.push_back(reinterpret_cast<uintptr_t>(key));
  return 0;
}

uint32_t fakeFindFirst(const char16_t*, tFindHandle* search, tFindEntry* entry) {
  if (g_OpenError != 0) return g_OpenError;
  *search = reinterpret_cast<tFindHandle>(g_NextHandle++);
  // sizeof counts bytes with the terminating NUL: six char16_t, so 12 bytes.
  std::memcpy(entry->m_Name, u"a.ini", sizeof u"a.ini");
  entry->m_LastWriteTime = 42;
  return 0;
}
uint32_t fakeFindNext(tFindHandle, tFindEntry*) { return kWin32NoMoreFiles; }
bool fakeFindClose(tFindHandle search) {
  g_ClosedTableHandles.push_back(reinterpret_cast<uintptr_t>(search));
  return true;
}

class kqTableHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ClosedTableHandles.clear();
    g_NextHandle = 1;
    g_OpenError = 0;
  }
  // Fakes for the life of each test.
  nTestSupport::tCallsOverride<tRegistryCalls> m_Registry{registryCalls(), {fakeOpenKey, fakeQueryValue, fakeCloseKey}};
  nTestSupport::tCallsOverride<tFileSearchCalls> m_Search{fileSearchCalls(), {fakeFindFirst, fakeFindNext, fakeFindClose}};
};

TEST_F(kqTableHandles, RegistryKeysCloseThroughTheTableOnce) {
  {
    tRegistryKey key;
    EXPECT_FALSE(key.isOpen());
    ASSERT_EQ(key.openLocalMachine("SOFTWARE\\A"), 0u);
    ASSERT_EQ(key.openLocalMachine("SOFTWARE\\B"), 0u);  // closes the first key
    EXPECT_EQ(g_ClosedTableHandles, std::vector<uintptr_t>{1});
    // Handle 2 is closed here; the second call must not reach the table again.
    key.close();
    key.close();
    EXPECT_FALSE(key.isOpen());
    ASSERT_EQ(key.openLocalMachine("SOFTWARE\\C"), 0u);
    g_OpenError = kWin32FileNotFound;
    EXPECT_EQ(key.openLocalMachine("SOFTWARE\\Missing"), kWin32FileNotFound);  // closes C, holds none
    EXPECT_FALSE(key.isOpen());
  }
  EXPECT_EQ(g_ClosedTableHandles, (std::vector<uintptr_t>{1, 2, 3}));
}

TEST_F(kqTableHandles, SearchesCloseThroughTheTableOnce) {
  {
    tFileSearch search;
    EXPECT_FALSE(search.next()) << "a search that never started has no entries";
    ASSERT_EQ(search.first(u"C:\\x\\*.ini"), 0u);
    EXPECT_EQ(std::u16string(search.name()), u"a.ini");
    EXPECT_EQ(search.lastWriteTime(), 42u);
    EXPECT_FALSE(search.next());
    ASSERT_EQ(search.first(u"C:\\y\\*.ini"), 0u);  // closes the first search
    EXPECT_EQ(g_ClosedTableHandles, std::vector<uintptr_t>{1});
    g_OpenError = kWin32PathNotFound;
    EXPECT_EQ(search.first(u"C:\\z\\*.ini"), kWin32PathNotFound);
    EXPECT_FALSE(search.next());
  }
  // The failed search took no number, so 1 and 2 are the handles to account for, once each.
  EXPECT_EQ(g_ClosedTableHandles, (std::vector<uintptr_t>{1, 2}));
}

// The override every test uses for the call tables: the table it found is back when its scope
// ends, however the scope is left, and nested overrides unwind in order.
TEST(tCallsOverride, PutsBackTheTableItFound) {
  const auto native = registryCalls().openKey;
  {
    nTestSupport::tCallsOverride<tRegistryCalls> outer(registryCalls(), {fakeOpenKey, fakeQueryValue, fakeCloseKey});
    EXPECT_EQ(outer.saved().openKey, native);
    [] {
      nTestSupport::tCallsOverride inner(registryCalls());
      inner->openKey = [](const char*, tRegistryHandle*) { return kWin32AccessDenied; };
      return;  // as a failed ASSERT leaves a test
    }();
    EXPECT_EQ(registryCalls().openKey, fakeOpenKey);
  }
  EXPECT_EQ(registryCalls().openKey, native);
}

}  // namespace
}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
