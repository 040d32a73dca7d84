// The finder behind the six exported functions: the process-wide list, its open count under the
// list lock, the database manager that discovery uses, and the mapping of internal failures to
// the codes the host receives. No exception leaves any of the public operations.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "err/tJsonStatus.h"
#include "err/tStatus.h"
#include "kqtarvol.h"
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"
#include "source/tControllerList.h"

namespace nKqTalvoren_16_2 {

class cDeviceDbManager;

// Attribute identifiers after normalisation: the host header's, under the finder's names.
constexpr uint32_t kAttrVendor = KQTARVOL_ATTR_VENDOR;
constexpr uint32_t kAttrModel = KQTARVOL_ATTR_MODEL;
constexpr uint32_t kAttrSlotPath = KQTARVOL_ATTR_SLOT_PATH;
constexpr uint32_t kAttrU32Constant0 = KQTARVOL_ATTR_U32_0;
constexpr uint32_t kAttrU32Constant1 = KQTARVOL_ATTR_U32_10000;
constexpr uint32_t kAttrBridge = KQTARVOL_ATTR_BRIDGE;

// Entry i is the PCI device number selected through IDSEL line AD[i], KQTARVOL_IDSEL_NONE for none.
extern const uint8_t kControllerIdselMap[KQTARVOL_IDSEL_MAP_SIZE];

// When bits 12 to 15 are all set, the low 4 bits do not count.
inline uint32_t normaliseAttributeId(uint32_t id) { return (id & 0xF000u) == 0xF000u ? id & ~0xFu : id; }

// Classifies the exception being handled; featureUnsupported counts as success only where the
// caller says so (an open that found no supported controller).
int32_t statusCodeFromCurrentException(bool featureUnsupportedIsSuccess);

// The attribute of the list that a U32 or string identifier names (the U32 attribute 0x10001
// read live); an identifier of no attribute of the kind raises -52005.
uint32_t u32AttributeOf(const tControllerList& list, uint32_t id);
const std::string& stringAttributeOf(const tControllerList& list, uint32_t id);

class cControllerFinder {
 public:
  // A discovery that raises its failures (tests put their own in place of the product's).
  using tDiscovery = void (*)(tControllerList& list, cDeviceDbManager* manager);

  // Creates the list lock, unless lockStatus already holds an error (which then fails opens).
  // Without a discovery of its own the finder runs the product's, which reports the outcomes
  // every host meets in a status instead of raising them.
  explicit cControllerFinder(tDiscovery discovery = nullptr, const tStatus& lockStatus = tStatus());
  ~cControllerFinder();
  cControllerFinder(const cControllerFinder&) = delete;
  cControllerFinder& operator=(const cControllerFinder&) = delete;

  int32_t openList(uint32_t* count, void** list) noexcept;
  void closeList(void* list) noexcept;
  int32_t getNthItem(void* list, uint32_t index, void** item) noexcept;
  int32_t getU32Attribute(void* item, uint32_t id, uint32_t* value) noexcept;
  int32_t getStringAttribute(void* item, uint32_t id, const char** text) noexcept;
  int32_t getControllerIDSELMap(void* list, const uint8_t** map) noexcept;

  // The list, counted; or none with the failure in the status. The form without a status
  // raises it.
  tControllerList* acquireControllerList(tJsonStatus& status);
  tControllerList* acquireControllerList();
  void releaseControllerList();
  // Frees the list and the description database whatever the open count, without the lock:
  // for the library's unload, when no call can be running.
  void releaseForUnload() { destroyListLocked(); }

  uint32_t getOpenCount() const { return m_OpenCount; }
  cDeviceDbManager* getDeviceDbManager() const { return m_DeviceDbManager; }

 private:
  void destroyListLocked();

  tDiscovery m_Discovery;  // none: the product's
  tStatus m_MutexStatus;
  nWinlap::tCriticalSection m_ListLock;
  bool m_LockCreated = false;
  // Set under the lock while discovery runs.
  bool m_Discovering = false;
  // Read without the lock by the attribute functions, so it is atomic.
  std::atomic<tControllerList*> m_CurrentList{nullptr};
  uint32_t m_OpenCount = 0;
  cDeviceDbManager* m_DeviceDbManager = nullptr;
};

// The one finder of the process, behind the exported functions.
cControllerFinder& processControllerFinder();

}  // namespace nKqTalvoren_16_2
