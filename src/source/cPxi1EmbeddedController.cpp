// The finder: process-wide controller list, open count and list lock, the exported functions'
// argument checks and attribute dispatch, and the mapping of failures to return codes.
#include "source/cPxi1EmbeddedController.h"

#include <new>

#include "err/kqException.h"
#include "kqtarvol.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "source/cPxi1EmbeddedControllerSite.h"
#include "source/traceDiscovery.h"
#include "trace/tHostTrace.h"

namespace nKqTalvoren_16_2 {

namespace {

const tErrorSite kSiteMutexStatus = {kFinderFile, 60, kComponentName, "m_MutexStatus.getCode()"};
const tErrorSite kSiteStringAttribute = {kFinderFile, 175, kComponentName, "kqveskerr_invalidParameter"};
const tErrorSite kSiteU32Attribute = {kFinderFile, 209, kComponentName, "kqveskerr_invalidParameter"};
// An open from the thread that runs discovery (a driver or a host hook calling back in).
const tErrorSite kSiteReentrantOpen = {kFinderFile, 66, kComponentName, "kqveskerr_softwareFaultVESKInternalUseOnly"};

constexpr uint8_t kNone = KQTARVOL_IDSEL_NONE;

// Marks discovery as running for as long as it is in scope, whichever way it is left.
class tDiscoveringScope {
 public:
  explicit tDiscoveringScope(bool& flag) : m_Flag(flag) { m_Flag = true; }
  ~tDiscoveringScope() { m_Flag = false; }
  tDiscoveringScope(const tDiscoveringScope&) = delete;
  tDiscoveringScope& operator=(const tDiscoveringScope&) = delete;

 private:
  bool& m_Flag;
};

}  // namespace

const uint8_t kControllerIdselMap[KQTARVOL_IDSEL_MAP_SIZE] = {
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 9,     10,    11,    12,    13,    14,    15,
};

int32_t statusCodeFromCurrentException(bool featureUnsupportedIsSuccess) {
  try {
    throw;
  } catch (const kqerr::ExceptionBase& e) {
    const int32_t code = e.getCode();
    return featureUnsupportedIsSuccess && code == kqveskerr_featureUnsupported ? 0 : code;
  } catch (const std::exception&) {
    return kqveskerr_softwareFaultVESKInternalUseOnly;
  } catch (...) {
    return kqveskerr_softwareFaultVESKInternalUseOnly;
  }
}

cControllerFinder::cControllerFinder(tDiscovery discovery, const tStatus& lockStatus)
    : m_Discovery(discovery),
      m_MutexStatus(lockStatus) {
  m_LockCreated = createCriticalSection(m_ListLock, m_MutexStatus);
}

cControllerFinder::~cControllerFinder() = default;

void cControllerFinder::destroyListLocked() {
  delete m_DeviceDbManager;
  m_DeviceDbManager = nullptr;
  delete m_CurrentList.exchange(nullptr);
  m_OpenCount = 0;
}

tControllerList* cControllerFinder::acquireControllerList(tJsonStatus& status) {
  if (status.isError()) return nullptr;
  if (m_MutexStatus.isError()) {
    status.setFromSite(m_MutexStatus.getCode(), kSiteMutexStatus);
    return nullptr;
  }
  nWinlap::tCriticalSectionLock lock(m_ListLock);
  // The lock is recursive and held through discovery, so only the discovering thread itself can
  // get here while the flag is set: its list is half built and must be neither shared nor counted.
  if (m_Discovering) {
    status.setFromSite(kqveskerr_softwareFaultVESKInternalUseOnly, kSiteReentrantOpen);
    return nullptr;
  }
  tControllerList* list = m_CurrentList.load();
  if (list == nullptr) {
    list = new tControllerList();
    m_CurrentList.store(list);
    // The trace the host asked for from outside, if any, for this discovery only.
    nTrace::tHostTraceScope trace;
    try {
      tStatus managerStatus;
      if (m_DeviceDbManager == nullptr) {
        cDeviceDbManager* manager = new (std::nothrow) cDeviceDbManager(managerStatus);
        if (manager == nullptr) setOutOfMemory(managerStatus);
        m_DeviceDbManager = manager;
      }
      if (managerStatus.isError()) {
        status.mergeRecord(managerStatus);
      } else {
        tDiscoveringScope discovering(m_Discovering);
        if (m_Discovery != nullptr) {
          m_Discovery(*list, m_DeviceDbManager);
        } else {
          discoverViaControllerDriver(*list, m_DeviceDbManager, status);
        }
      }
    } catch (...) {
      traceCurrentFailure();
      destroyListLocked();
      throw;
    }
    traceOutcome(*list, status);
    if (status.isError()) {
      // No other opener may see a list whose discovery failed.
      destroyListLocked();
      return nullptr;
    }
  }
  ++m_OpenCount;
  return list;
}

tControllerList* cControllerFinder::acquireControllerList() {
  tJsonStatus status;
  tControllerList* list = acquireControllerList(status);
  raiseIfError(status);
  return list;
}

void cControllerFinder::releaseControllerList() {
  if (!m_LockCreated) return;
  nWinlap::tCriticalSectionLock lock(m_ListLock);
  // A close from inside discovery would free the list that discovery is filling.
  if (m_Discovering) return;
  if (m_CurrentList.load() == nullptr) return;
  if (m_OpenCount != 0 && --m_OpenCount != 0) return;
  destroyListLocked();
}

int32_t cControllerFinder::openList(uint32_t* count, void** list) noexcept {
  if (count == nullptr || list == nullptr) return kqveskerr_invalidParameter;
  try {
    tJsonStatus status;
    tControllerList* current = acquireControllerList(status);
    if (current == nullptr) {
      *count = 0;
      *list = nullptr;
      // No supported controller is no error for the host.
      return status.getCode() == kqveskerr_featureUnsupported ? 0 : status.getCode();
    }
    *count = 1;
    *list = current;
    return 0;
  } catch (...) {
    *count = 0;
    *list = nullptr;
    return statusCodeFromCurrentException(true);
  }
}

void cControllerFinder::closeList(void*) noexcept {
  try {
    releaseControllerList();
  } catch (...) {
  }
}

int32_t cControllerFinder::getNthItem(void* list, uint32_t index, void** item) noexcept {
  if (list == nullptr || index != 0 || item == nullptr) return kqveskerr_invalidParameter;
  *item = list;
  return 0;
}

uint32_t u32AttributeOf(const tControllerList& list, uint32_t id) {
  const uint32_t normalised = normaliseAttributeId(id);
  if (normalised == kAttrU32Constant0 || normalised == kAttrU32Constant1) return 1;
  if (normalised == kAttrBridge) return readBridgeU32Attribute(list);
  raiseAtSite(kqveskerr_invalidParameter, kSiteU32Attribute);
}

const std::string& stringAttributeOf(const tControllerList& list, uint32_t id) {
  switch (normaliseAttributeId(id)) {
    case kAttrVendor: return list.m_Vendor;
    case kAttrModel: return list.m_Model;
    case kAttrSlotPath: return list.m_SlotPath;
    default: raiseAtSite(kqveskerr_invalidParameter, kSiteStringAttribute);
  }
}

int32_t cControllerFinder::getU32Attribute(void* item, uint32_t id, uint32_t* value) noexcept {
  tControllerList* list = m_CurrentList.load();
  if (item == nullptr || item != list || value == nullptr) return kqveskerr_invalidParameter;
  try {
    *value = u32AttributeOf(*list, id);
    return 0;
  } catch (...) {
    return statusCodeFromCurrentException(false);
  }
}

int32_t cControllerFinder::getStringAttribute(void* item, uint32_t id, const char** text) noexcept {
  tControllerList* list = m_CurrentList.load();
  if (item == nullptr || item != list || text == nullptr) return kqveskerr_invalidParameter;
  try {
    *text = stringAttributeOf(*list, id).c_str();
    return 0;
  } catch (...) {
    return statusCodeFromCurrentException(false);
  }
}

int32_t cControllerFinder::getControllerIDSELMap(void* list, const uint8_t** map) noexcept {
  if (list == nullptr || list != m_CurrentList.load() || map == nullptr) return kqveskerr_invalidParameter;
  *map = kControllerIdselMap;
  return 0;
}

cControllerFinder& processControllerFinder() {
  // Created by static initialisation when the library loads, so the lock exists before any call.
  static cControllerFinder finder;
  return finder;
}

namespace {
// Forces the finder (and its lock) into existence at load time rather than on first use.
const cControllerFinder& kLoadTimeFinder = processControllerFinder();
}  // namespace

}  // namespace nKqTalvoren_16_2

using nKqTalvoren_16_2::processControllerFinder;

extern "C" {

int32_t KQTARVOL_CALL nKQTALVOREN100_openList(uint32_t* count, kqtarvol_handle* list) {
  return processControllerFinder().openList(count, list);
}

void KQTARVOL_CALL nKQTALVOREN100_closeList(kqtarvol_handle list) { processControllerFinder().closeList(list); }

int32_t KQTARVOL_CALL nKQTALVOREN100_getNthItem(kqtarvol_handle list, uint32_t index, kqtarvol_handle* item) {
  return processControllerFinder().getNthItem(list, index, item);
}

int32_t KQTARVOL_CALL nKQTALVOREN100_getU32Attribute(kqtarvol_handle item, uint32_t id, uint32_t* value) {
  return processControllerFinder().getU32Attribute(item, id, value);
}

int32_t KQTARVOL_CALL nKQTALVOREN100_getStringAttribute(kqtarvol_handle item, uint32_t id, const char** text) {
  return processControllerFinder().getStringAttribute(item, id, text);
}

int32_t KQTARVOL_CALL nKQTALVOREN100_getControllerIDSELMap(kqtarvol_handle list, const uint8_t** map) {
  return processControllerFinder().getControllerIDSELMap(list, map);
}

}  // extern "C"
