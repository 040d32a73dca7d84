// Many threads opening, reading, reading the IDSEL map and closing in random interleavings.
// Discovery must run once per return from no list to an open list, never while a handle is
// held, and every handle must read the discovered strings until it is closed.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "source/cPxi1EmbeddedController.h"

namespace nKqTalvoren_16_2 {
namespace {

std::atomic<int> gHeldHandles{0};
std::atomic<int> gDiscoveriesInFlight{0};
std::atomic<int> gDiscoveries{0};
std::atomic<int> gViolations{0};

void countingDiscovery(tControllerList& list, cDeviceDbManager*) {
  if (gDiscoveriesInFlight.fetch_add(1) != 0) ++gViolations;
  if (gHeldHandles.load() != 0) ++gViolations;
  ++gDiscoveries;
  std::this_thread::yield();
  list.m_Vendor = "Brannoc";
  list.m_Model = "KQ-8840";
  list.m_SlotPath = "1C,00";
  gDiscoveriesInFlight.fetch_sub(1);
}

TEST(FinderConcurrency, RandomInterleavingsStayConsistent) {
  cControllerFinder finder(countingDiscovery);
  constexpr int kThreads = 4;
  constexpr int kRounds = 3000;
  std::atomic<int> successfulOpens{0};
  std::atomic<int> readFailures{0};

  auto open = [&](std::vector<void*>& held) {
    uint32_t count = 0;
    void* list = nullptr;
    if (finder.openList(&count, &list) != 0 || count != 1 || list == nullptr) {
      ++readFailures;
      return;
    }
    ++gHeldHandles;
    ++successfulOpens;
    held.push_back(list);
  };
  auto read = [&](void* list) {
    const char* vendor = nullptr;
    const char* path = nullptr;
    const uint8_t* map = nullptr;
    uint32_t value = 0;
    if (finder.getStringAttribute(list, 0, &vendor) != 0 || std::string(vendor) != "Brannoc" ||
        finder.getStringAttribute(list, 0x1F81A, &path) != 0 || std::string(path) != "1C,00" ||
        finder.getU32Attribute(list, 0x10000, &value) != 0 || value != 1 ||
        finder.getControllerIDSELMap(list, &map) != 0 || map[31] != 15) {
      ++readFailures;
    }
  };
  // Each round opens once or twice, reads a few times and closes everything it holds, so that
  // the list often returns to absent while other threads are about to open.
  auto worker = [&](unsigned seed) {
    std::mt19937 random(seed);
    std::vector<void*> held;
    for (int round = 0; round < kRounds; ++round) {
      open(held);
      if (random() % 3 == 0) open(held);
      for (unsigned reads = random() % 4; reads > 0 && !held.empty(); --reads) read(held.back());
      if (random() % 2) std::this_thread::yield();
      while (!held.empty()) {
        --gHeldHandles;
        finder.closeList(random() % 2 ? held.back() : nullptr);
        held.pop_back();
      }
    }
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, 1000u + t);
  for (auto& t : threads) t.join();

  EXPECT_EQ(readFailures.load(), 0);
  EXPECT_EQ(gViolations.load(), 0);
  EXPECT_EQ(finder.getOpenCount(), 0u);
  EXPECT_EQ(finder.getDeviceDbManager(), nullptr);
  RecordProperty("discoveries", gDiscoveries.load());
  EXPECT_GE(gDiscoveries.load(), 1);
  EXPECT_LE(gDiscoveries.load(), successfulOpens.load());
  // A final open after everything closed discovers again.
  const int before = gDiscoveries.load();
  uint32_t count = 0;
  void* list = nullptr;
  ASSERT_EQ(finder.openList(&count, &list), 0);
  EXPECT_EQ(gDiscoveries.load(), before + 1);
  finder.closeList(list);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
