// Host threads opening, reading and closing the controller list through the exported functions
// in random interleavings, with discovery through the controller driver double and live bridge
// reads through the bridge double. Discovery must run exactly once each time the list goes from
// absent to open and never while a handle is held; every open must see the one list with its
// strings; after the last close nothing stays open and no driver library stays loaded, and the
// library unloads and works again when loaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_concurrency/productModule.h"
#include "kqDoubleLog.h"
#include "support/controllerAnswers.h"
#include "support/threadedHosts.h"

namespace {

using kqtest::doubleLog;
using kqtest::tCallLog;
using kqtest::tFinder;
using kqtest::tLoadedProduct;

constexpr int kThreads = 8;
// Every phase starts with no list; within it the threads open, read and close at random.
constexpr int kPhases = 100;
constexpr int kStepsPerPhase = 80;
using kqtest::answerAsController;
using kqtest::kBridge;
using kqtest::kBridgeValue;

const std::string kDriver = "kqcntdrv.dll";
const std::string kBridgeDriver = "kqpcibrd.dll";

// One discovery through the controller driver, in order and with nothing in between.
const tCallLog kDiscovery = {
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

// Every discovery loads the controller driver once, and nothing else loads it.
uint32_t discoveries() { return kqdouble_loadCount(kDriver.c_str()); }

// A list reference held by one thread, with what it saw when it opened.
struct tHeld {
  kqtarvol_handle m_List = nullptr;
  uint32_t m_DiscoveriesAtOpen = 0;
  const char* m_Vendor = nullptr;
};

class tHostRun {
 public:
  explicit tHostRun(const tFinder& finder) : m_Finder(finder), m_Barrier(kThreads), m_Anchors(kThreads) {}

  void run() {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([this, t] { worker(t); });
    for (auto& thread : threads) thread.join();
  }

  kqtest::tFailures m_Failures;
  uint32_t m_Opens = 0;
  uint32_t m_BridgeReads = 0;
  kqtarvol_handle m_LastList = nullptr;

 private:
  // A successful open gives count 1 and the one list, which reads the discovered strings.
  bool open(tHeld& held) {
    uint32_t count = 77;
    kqtarvol_handle list = nullptr;
    const int32_t code = m_Finder.openList(&count, &list);
    if (code != 0 || count != 1 || list == nullptr) {
      m_Failures.add("open: code " + std::to_string(code) + ", count " + std::to_string(count));
      return false;
    }
    held.m_List = list;
    held.m_DiscoveriesAtOpen = discoveries();
    if (m_Finder.getStringAttribute(list, KQTARVOL_ATTR_VENDOR, &held.m_Vendor) != 0) held.m_Vendor = nullptr;
    readStrings(held, 0x1F810);
    return true;
  }

  void readStrings(const tHeld& held, uint32_t slotPathId) {
    const char* vendor = nullptr;
    const char* model = nullptr;
    const char* slotPath = nullptr;
    kqtarvol_handle item = nullptr;
    if (m_Finder.getNthItem(held.m_List, 0, &item) != 0 || item != held.m_List ||
        m_Finder.getStringAttribute(item, KQTARVOL_ATTR_VENDOR, &vendor) != 0 ||
        m_Finder.getStringAttribute(item, KQTARVOL_ATTR_MODEL, &model) != 0 ||
        m_Finder.getStringAttribute(item, slotPathId, &slotPath) != 0) {
      m_Failures.add("a string attribute of a held list cannot be read");
      return;
    }
    if (std::strcmp(vendor, "Brannoc") != 0 || std::strcmp(model, "KQ-8840") != 0 ||
        std::strcmp(slotPath, "1C,00") != 0) {
      m_Failures.add(std::string("strings ") + vendor + "/" + model + "/" + slotPath);
    }
    // The strings belong to the list: the same text while any reference remains.
    if (vendor != held.m_Vendor) m_Failures.add("the vendor string moved while the list was held");
  }

  // Returns whether the bridge was read.
  bool readU32(const tHeld& held, bool bridge) {
    for (uint32_t id : {KQTARVOL_ATTR_U32_0, KQTARVOL_ATTR_U32_10000}) {
      uint32_t value = 0;
      if (m_Finder.getU32Attribute(held.m_List, id, &value) != 0 || value != 1) {
        m_Failures.add("U32 attribute " + std::to_string(id) + " gives " + std::to_string(value));
      }
    }
    if (!bridge) return false;
    uint32_t value = 0;
    const int32_t code = m_Finder.getU32Attribute(held.m_List, KQTARVOL_ATTR_BRIDGE, &value);
    if (code != 0 || value != kBridgeValue) {
      m_Failures.add("bridge attribute: code " + std::to_string(code) + ", value " + std::to_string(value));
    }
    return true;
  }

  void readMap(const tHeld& held) {
    const uint8_t* map = nullptr;
    if (m_Finder.getControllerIDSELMap(held.m_List, &map) != 0 || map == nullptr || !kqtest::isExpectedIdselMap(map)) {
      m_Failures.add("IDSEL map");
    }
  }

  void close(const tHeld& held) {
    // This thread held a reference all along, so no discovery may have run in between.
    const uint32_t now = discoveries();
    if (now != held.m_DiscoveriesAtOpen) {
      m_Failures.add("discovery ran while a handle was held: " + std::to_string(held.m_DiscoveriesAtOpen) + " -> " +
                     std::to_string(now));
    }
    m_Finder.closeList(held.m_List);
  }

  void worker(int index) {
    std::mt19937 random(4711u + static_cast<unsigned>(index));
    uint32_t opens = 0;
    uint32_t bridgeReads = 0;
    std::vector<tHeld> held;
    for (int phase = 0; phase < kPhases; ++phase) {
      // Everyone has closed everything: the list must be gone, whatever handle one still knows.
      m_Barrier.arriveAndWait([&] {
        if (m_LastList != nullptr) {
          const char* text = nullptr;
          const int32_t code = m_Finder.getStringAttribute(m_LastList, KQTARVOL_ATTR_VENDOR, &text);
          if (code != KQTARVOL_ERR_INVALID_PARAMETER) {
            m_Failures.add("phase " + std::to_string(phase) + ": the list outlived its last close");
          }
        }
        m_PhaseStart = discoveries();
      });
      // All threads open at once from no list: exactly one of them discovers.
      tHeld anchor;
      m_Anchors[index] = open(anchor) ? anchor.m_List : nullptr;
      if (anchor.m_List != nullptr) {
        held.push_back(anchor);
        ++opens;
      }
      m_Barrier.arriveAndWait([&] {
        if (discoveries() != m_PhaseStart + 1) {
          m_Failures.add("phase " + std::to_string(phase) + ": " + std::to_string(discoveries() - m_PhaseStart) +
                         " discoveries for " + std::to_string(kThreads) + " opens from no list");
        }
        for (kqtarvol_handle list : m_Anchors) {
          if (list != m_Anchors[0]) m_Failures.add("two lists open at once");
        }
      });

      for (int step = 0; step < kStepsPerPhase; ++step) {
        const unsigned action = random() % 8;
        if (held.empty() || (action == 0 && held.size() < 4)) {
          // An empty hand opens only half the time, so that the list also goes absent mid-phase.
          tHeld next;
          if ((held.empty() && random() % 2) || !open(next)) continue;
          held.push_back(next);
          ++opens;
          continue;
        }
        const size_t pick = random() % held.size();
        switch (action) {
          case 1:
          case 2:
            close(held[pick]);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
            break;
          case 3:
          case 4: readStrings(held[pick], 0x1F810 + random() % 16); break;
          case 5:
            if (readU32(held[pick], random() % 2 == 0)) ++bridgeReads;
            break;
          case 6: readMap(held[pick]); break;
          default: std::this_thread::yield();
        }
      }
      for (const tHeld& h : held) close(h);
      if (!held.empty()) {
        std::lock_guard<std::mutex> guard(m_TotalsLock);
        m_LastList = held.back().m_List;
      }
      held.clear();
    }
    std::lock_guard<std::mutex> guard(m_TotalsLock);
    m_Opens += opens;
    m_BridgeReads += bridgeReads;
  }

  const tFinder& m_Finder;
  kqtest::tBarrier m_Barrier;
  std::vector<kqtarvol_handle> m_Anchors;
  uint32_t m_PhaseStart = 0;
  std::mutex m_TotalsLock;
};

// What the driver doubles saw: every discovery as one uninterrupted block of kDiscovery (no
// controller call outside one, no bridge call inside one), and every bridge read with its own
// session.
struct tLogCheck {
  uint32_t m_Discoveries = 0;
  uint32_t m_BridgeSessions = 0;
  uint32_t m_BridgeSessionCloses = 0;
  uint32_t m_BridgeAttributeReads = 0;
  std::vector<std::string> m_Stray;

  explicit tLogCheck(const tCallLog& log) {
    for (size_t i = 0; i < log.size();) {
      if (log[i] == kDiscovery.front() && i + kDiscovery.size() <= log.size() &&
          std::equal(kDiscovery.begin(), kDiscovery.end(), log.begin() + static_cast<std::ptrdiff_t>(i))) {
        ++m_Discoveries;
        i += kDiscovery.size();
        continue;
      }
      const std::string& entry = log[i];
      if (entry == "KqPciBrd_OpenSession(0,&)") {
        ++m_BridgeSessions;
      } else if (entry == "KqPciBrd_CloseSession(5)") {
        ++m_BridgeSessionCloses;
      } else if (entry == "KqPciBrd_GetAttributeU32(5,0x42,0x20000300,&)") {
        ++m_BridgeAttributeReads;
      } else if (entry != "KqPciBrd_FindBridgeBySlotPath(5,\"MR00:1C,00\",&)" && entry != "load kqpcibrd.dll" &&
                 entry != "unload kqpcibrd.dll" && m_Stray.size() < 10) {
        m_Stray.push_back("#" + std::to_string(i) + " " + entry);
      }
      ++i;
    }
  }
};

void expectNoDriverLoaded() {
  EXPECT_FALSE(kqtest::isLibraryLoaded(kDriver));
  EXPECT_FALSE(kqtest::isLibraryLoaded(kBridgeDriver));
  EXPECT_EQ(kqdouble_loadCount(kDriver.c_str()), kqdouble_unloadCount(kDriver.c_str()));
  EXPECT_EQ(kqdouble_loadCount(kBridgeDriver.c_str()), kqdouble_unloadCount(kBridgeDriver.c_str()));
}

TEST(FinderConcurrencyE2E, HostThreadsInRandomInterleavingsThenUnloadAndLoadAgain) {
  answerAsController();
  tLoadedProduct product;
  ASSERT_EQ(product.error(), "");
  ASSERT_TRUE(kqtest::isLibraryLoaded(kqtest::productFileName()));
  {
    tHostRun run(product.functions());
    run.run();
    EXPECT_EQ(run.m_Failures.count(), 0u) << run.m_Failures.summary();

    // At least one discovery per phase, never more than there were opens.
    RecordProperty("opens", static_cast<int>(run.m_Opens));
    RecordProperty("discoveries", static_cast<int>(discoveries()));
    RecordProperty("bridge_reads", static_cast<int>(run.m_BridgeReads));
    EXPECT_GE(discoveries(), static_cast<uint32_t>(kPhases));
    EXPECT_LT(discoveries(), run.m_Opens);

    const tLogCheck log(doubleLog());
    EXPECT_EQ(log.m_Discoveries, discoveries()) << "one session per discovery, uninterrupted";
    EXPECT_EQ(log.m_Stray, std::vector<std::string>());
    EXPECT_EQ(log.m_BridgeSessions, run.m_BridgeReads);
    EXPECT_EQ(log.m_BridgeAttributeReads, run.m_BridgeReads);
    EXPECT_EQ(log.m_BridgeSessionCloses, run.m_BridgeReads);
    EXPECT_GT(run.m_BridgeReads, 0u);
  }
  // Everything is closed: nothing of the drivers stays, and the library goes with its unload.
  expectNoDriverLoaded();
  product.unload();
  EXPECT_FALSE(kqtest::isLibraryLoaded(kqtest::productFileName()));

  // Loaded again, it starts from no list and discovers again.
  const uint32_t before = discoveries();
  tLoadedProduct again;
  ASSERT_EQ(again.error(), "");
  const tFinder& finder = again.functions();
  uint32_t count = 0;
  kqtarvol_handle list = nullptr;
  ASSERT_EQ(finder.openList(&count, &list), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(discoveries(), before + 1);
  const char* model = nullptr;
  EXPECT_EQ(finder.getStringAttribute(list, KQTARVOL_ATTR_MODEL, &model), 0);
  EXPECT_STREQ(model, "KQ-8840");
  uint32_t value = 0;
  EXPECT_EQ(finder.getU32Attribute(list, KQTARVOL_ATTR_BRIDGE, &value), 0);
  EXPECT_EQ(value, kBridgeValue);
  finder.closeList(list);
  expectNoDriverLoaded();
  again.unload();
  EXPECT_FALSE(kqtest::isLibraryLoaded(kqtest::productFileName()));
}

}  // namespace
