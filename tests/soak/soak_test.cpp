// A soak through the exported functions: 64 host threads open, read every attribute and the
// IDSEL map, and close, in random interleavings, round after round, with the real discovery
// through the controller driver double and live bridge reads through the bridge double.
//
// Every round starts from no list with all threads opening at once. Within a round opens and
// closes are counted under a lock of the test, so that it knows each time the list goes from
// absent to open (the library serialises them anyway); reads run unserialised beside them.
// At the end of each round, with every reference closed: discovery ran exactly once per
// absent-to-open, the list is gone, each driver double was unloaded as often as it was loaded,
// and after the last round the process holds as many handles, and about as many live heap bytes
// and private bytes, as after the first: nothing leaks per operation, and nothing per load of a
// driver double either (they are built as the shipped drivers' stand-ins are, to keep nothing
// when freed). Allowed beside that are a few handles created once, late.
//
// KQ_SOAK_ROUNDS sets the number of rounds for a longer soak (64 threads x 50 steps each); no
// limit of the process bounds it (see docs/reliability.md for a run of minutes).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_concurrency/productModule.h"
#include "kqDoubleState.h"
#include "support/controllerAnswers.h"
#include "soak/processFigures.h"
#include "support/threadedHosts.h"

namespace {

using kqtest::tFinder;
using kqtest::tLoadedProduct;
using kqtest::tProcessFigures;

constexpr int kThreads = 64;
constexpr int kStepsPerRound = 50;
#if defined(__SANITIZE_THREAD__)
constexpr int kDefaultRounds = 16;  // ThreadSanitizer makes each step many times dearer
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kDefaultRounds = 16;
#else
constexpr int kDefaultRounds = 32;
#endif
#else
constexpr int kDefaultRounds = 32;
#endif
using kqtest::answerAsController;
using kqtest::kBridge;
using kqtest::kBridgeValue;
const char* const kDriver = "kqcntdrv.dll";
const char* const kBridgeDriver = "kqpcibrd.dll";

int rounds() {
  const char* text = std::getenv("KQ_SOAK_ROUNDS");
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value >= 2 ? value : kDefaultRounds;
}

// Lets the doubles' call log reach the size of the largest round before the first figures are
// taken, so that its storage, which a reset keeps, does not grow afterwards.
void growDoubleLog(uint32_t entries) {
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t value = 0;
    kqdouble_getAttributeU32(7, 0x20000500, &value);
  }
  answerAsController();
}

struct tRoundFigures {
  tProcessFigures m_AfterFirst;
  tProcessFigures m_AfterLast;
  uint64_t m_OperationsAfterFirst = 0;
  uint64_t m_DriverLoadsAfterFirst = 0;
  uint64_t m_BridgeLoadsAfterFirst = 0;
};

class tSoak {
 public:
  tSoak(const tFinder& finder, int rounds) : m_Finder(finder), m_Rounds(rounds), m_Barrier(kThreads) {}

  void run() {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([this, t] { worker(t); });
    for (auto& thread : threads) thread.join();
  }

  kqtest::tFailures m_Failures;
  std::atomic<uint64_t> m_Operations{0};
  uint64_t m_Discoveries = 0;
  uint64_t m_AbsentToOpen = 0;
  uint64_t m_BridgeReads = 0;
  tRoundFigures m_Figures;

 private:
  // Opens and counts the reference; false when the open failed (recorded).
  bool open(kqtarvol_handle* list, bool counted) {
    uint32_t count = 77;
    kqtarvol_handle got = nullptr;
    int32_t code = 0;
    if (counted) {
      std::lock_guard<std::mutex> guard(m_CountLock);
      code = m_Finder.openList(&count, &got);
      if (code == 0 && count == 1 && got != nullptr) {
        if (m_Held == 0) ++m_RoundAbsentToOpen;
        if (m_Held > 0 && got != m_Current) m_Failures.add("an open gave another list while one was open");
        m_Current = got;
        ++m_Held;
      }
    } else {
      code = m_Finder.openList(&count, &got);
    }
    ++m_Operations;
    if (code != 0 || count != 1 || got == nullptr) {
      m_Failures.add("open: code " + std::to_string(code) + ", count " + std::to_string(count));
      return false;
    }
    *list = got;
    return true;
  }

  void close(kqtarvol_handle list) {
    {
      std::lock_guard<std::mutex> guard(m_CountLock);
      m_Finder.closeList(list);
      --m_Held;
    }
    ++m_Operations;
  }

  void readStrings(kqtarvol_handle list, uint32_t slotPathId) {
    const char* vendor = nullptr;
    const char* model = nullptr;
    const char* slotPath = nullptr;
    kqtarvol_handle item = nullptr;
    if (m_Finder.getNthItem(list, 0, &item) != 0 || item != list ||
        m_Finder.getStringAttribute(item, KQTARVOL_ATTR_VENDOR, &vendor) != 0 ||
        m_Finder.getStringAttribute(item, KQTARVOL_ATTR_MODEL, &model) != 0 ||
        m_Finder.getStringAttribute(item, slotPathId, &slotPath) != 0) {
      m_Failures.add("a string attribute of a held list cannot be read");
    } else if (std::strcmp(vendor, "Brannoc") != 0 || std::strcmp(model, "KQ-8840") != 0 ||
               std::strcmp(slotPath, "1C,00") != 0) {
      m_Failures.add(std::string("strings ") + vendor + "/" + model + "/" + slotPath);
    }
    ++m_Operations;
  }

  void readU32(kqtarvol_handle list, bool bridge) {
    for (uint32_t id : {KQTARVOL_ATTR_U32_0, KQTARVOL_ATTR_U32_10000}) {
      uint32_t value = 0;
      if (m_Finder.getU32Attribute(list, id, &value) != 0 || value != 1) {
        m_Failures.add("U32 attribute " + std::to_string(id) + " gives " + std::to_string(value));
      }
    }
    if (bridge) {
      uint32_t value = 0;
      const int32_t code = m_Finder.getU32Attribute(list, KQTARVOL_ATTR_BRIDGE, &value);
      if (code != 0 || value != kBridgeValue) {
        m_Failures.add("bridge attribute: code " + std::to_string(code) + ", value " + std::to_string(value));
      }
    }
    ++m_Operations;
  }

  void readMap(kqtarvol_handle list) {
    const uint8_t* map = nullptr;
    if (m_Finder.getControllerIDSELMap(list, &map) != 0 || map == nullptr || !kqtest::isExpectedIdselMap(map)) {
      m_Failures.add("IDSEL map");
    }
    ++m_Operations;
  }

  // Run by the last thread to arrive after round `finished`, when every reference is closed.
  void betweenRounds(int finished) {
    const std::string round = "round " + std::to_string(finished) + ": ";
    const uint32_t discoveries = kqdouble_loadCount(kDriver);
    if (discoveries != m_RoundAbsentToOpen) {
      m_Failures.add(round + std::to_string(discoveries) + " discoveries for " + std::to_string(m_RoundAbsentToOpen) +
                     " opens from no list");
    }
    for (const char* driver : {kDriver, kBridgeDriver}) {
      if (kqdouble_loadCount(driver) != kqdouble_unloadCount(driver) || kqtest::isLibraryLoaded(driver)) {
        m_Failures.add(round + driver + " loaded " + std::to_string(kqdouble_loadCount(driver)) + " times, unloaded " +
                       std::to_string(kqdouble_unloadCount(driver)));
      }
    }
    const char* text = nullptr;
    if (m_Current != nullptr && m_Finder.getStringAttribute(m_Current, KQTARVOL_ATTR_VENDOR, &text) !=
                                    KQTARVOL_ERR_INVALID_PARAMETER) {
      m_Failures.add(round + "the list outlived its last close");
    }
    m_Discoveries += discoveries;
    m_AbsentToOpen += m_RoundAbsentToOpen;
    m_BridgeReads += kqdouble_loadCount(kBridgeDriver);
    if (finished > 1) {
      m_Figures.m_DriverLoadsAfterFirst += discoveries;
      m_Figures.m_BridgeLoadsAfterFirst += kqdouble_loadCount(kBridgeDriver);
    }
    m_RoundAbsentToOpen = 0;
    m_Current = nullptr;
    answerAsController();
    if (finished == 1) {
      m_Figures.m_AfterFirst = kqtest::processFigures();
      m_Figures.m_OperationsAfterFirst = m_Operations;
    }
    if (finished == m_Rounds) m_Figures.m_AfterLast = kqtest::processFigures();
  }

  void worker(int index) {
    std::mt19937 random(9001u + static_cast<unsigned>(index));
    std::vector<kqtarvol_handle> held;
    for (int round = 1; round <= m_Rounds; ++round) {
      // All threads open at once from no list: exactly one discovery.
      kqtarvol_handle anchor = nullptr;
      if (open(&anchor, true)) held.push_back(anchor);
      for (int step = 1; step < kStepsPerRound; ++step) {
        const unsigned action = random() % 8;
        if (held.empty() || (action == 0 && held.size() < 3)) {
          kqtarvol_handle next = nullptr;
          if (open(&next, true)) held.push_back(next);
          continue;
        }
        const size_t pick = random() % held.size();
        switch (action) {
          case 1:
            // Closing the last reference now and then lets the list go absent within a round.
            close(held[pick]);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
            break;
          case 2:
          case 3: readStrings(held[pick], 0x1F810 + random() % 16); break;
          case 4: readU32(held[pick], false); break;
          case 5: readU32(held[pick], random() % 4 == 0); break;
          case 6: readMap(held[pick]); break;
          default:
            readStrings(held[pick], 0x1F810);
            readMap(held[pick]);
            break;
        }
      }
      for (kqtarvol_handle list : held) close(list);
      held.clear();
      m_Barrier.arriveAndWait([&] { betweenRounds(round); });
    }
  }

  const tFinder& m_Finder;
  const int m_Rounds;
  kqtest::tBarrier m_Barrier;
  std::mutex m_CountLock;  // guards the four below
  int m_Held = 0;
  uint32_t m_RoundAbsentToOpen = 0;
  kqtarvol_handle m_Current = nullptr;
};

std::string figuresText(const tProcessFigures& figures) {
  return std::to_string(figures.m_Handles) + " handles, " + std::to_string(figures.m_HeapBytes) + " heap bytes, " +
         std::to_string(figures.m_PrivateBytes) + " private bytes";
}

TEST(FinderSoak, SixtyFourHostThreadsRoundAfterRoundLeakNothing) {
  const int roundCount = rounds();
  // A round logs a few thousand driver calls; let the log's storage reach that size first.
  growDoubleLog(16u * 1024u);
  tLoadedProduct product;
  ASSERT_EQ(product.error(), "");
  tSoak soak(product.functions(), roundCount);
  const auto start = std::chrono::steady_clock::now();
  soak.run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(soak.m_Failures.count(), 0u) << soak.m_Failures.summary();

  const uint64_t operations = soak.m_Operations;
  EXPECT_GE(operations, uint64_t(kThreads) * roundCount * kStepsPerRound);
  EXPECT_EQ(soak.m_Discoveries, soak.m_AbsentToOpen);
  EXPECT_GE(soak.m_AbsentToOpen, uint64_t(roundCount));
  EXPECT_GT(soak.m_BridgeReads, 0u);

  // A leak of one block per operation after the first round would add at least 16 bytes each.
  const tProcessFigures& first = soak.m_Figures.m_AfterFirst;
  const tProcessFigures& last = soak.m_Figures.m_AfterLast;
  const uint64_t laterOperations = operations - soak.m_Figures.m_OperationsAfterFirst;
  const uint64_t driverLoads = soak.m_Figures.m_DriverLoadsAfterFirst;
  const uint64_t bridgeLoads = soak.m_Figures.m_BridgeLoadsAfterFirst;
  EXPECT_GT(first.m_Handles, 0u);
  // The MinGW runtime's threads library gives a mutex its wait event the first time the mutex is
  // contended, which may happen in any round: a few such handles, once each, are no leak per
  // operation.
  constexpr uint64_t kLazyHandles = 8;
  EXPECT_LE(last.m_Handles, first.m_Handles + kLazyHandles);
  EXPECT_LT(last.m_HeapBytes, first.m_HeapBytes + laterOperations * 4) << kqtest::heapBytesSource();
  if (kqtest::privateBytesFollowHeap()) {
    EXPECT_LT(last.m_PrivateBytes, first.m_PrivateBytes + laterOperations * 16);
  }

  std::printf("soak: %d threads, %d rounds, %llu operations in %.1f s (%.0f per second); %llu discoveries for %llu "
              "opens from no list, %llu bridge reads\n",
              kThreads, roundCount, static_cast<unsigned long long>(operations), seconds, operations / seconds,
              static_cast<unsigned long long>(soak.m_Discoveries), static_cast<unsigned long long>(soak.m_AbsentToOpen),
              static_cast<unsigned long long>(soak.m_BridgeReads));
  std::printf("soak: after round 1: %s\nsoak: after round %d: %s\n", figuresText(first).c_str(), roundCount,
              figuresText(last).c_str());
  std::printf("soak: %llu loads of %s and %llu of %s after round 1\n", static_cast<unsigned long long>(driverLoads),
              kDriver, static_cast<unsigned long long>(bridgeLoads), kBridgeDriver);
  RecordProperty("operations", static_cast<int>(operations));
  RecordProperty("discoveries", static_cast<int>(soak.m_Discoveries));
}

}  // namespace
