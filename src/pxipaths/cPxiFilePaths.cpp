// Install paths of the description files, cached from the registry.
#include "pxipaths/cPxiFilePaths.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "pxidrivertools/registry/user/cRegistryHelper.h"

namespace nKqTalvoren_16_2 {

namespace {
// Hands out two registry paths, each through a process-wide cache of its own. The free functions
// fetch the cache and call its Get, which reads the registry while the text is empty and otherwise
// returns the stored one. Callers receive a pointer into the cache, which stays valid because a
// filled text is not assigned again.
constexpr const char* kSiteFile = "pxipaths\\cpxifilepaths";
}  // namespace

const tRegistryPathSource kInstallPathSource = {"SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion", "Path", 105, 106};
const tRegistryPathSource kChassisDescriptionPathSource = {"SOFTWARE\\PXISA\\CurrentVersion",
                                                           "ChassisDescriptionFilePath", 206, 207};

const char* tRegistryPathCache::Get(tStatus& status) {
  if (status.isError()) return "";
  if (m_LockStatus.isError()) {
    status.merge(m_LockStatus);
    return "";
  }
  nWinlap::tCriticalSectionLock lock(m_Lock);
  if (!m_Text.empty()) return m_Text.c_str();

  uint32_t type = 0;
  uint32_t size = 0;
  unsigned char* data = cRegistryHelper::ReadValue(m_Source.m_KeyPath, m_Source.m_ValueName, type, size, status);
  if (status.isError()) {
    std::free(data);
    return "";
  }
  // Text up to the first NUL within the data: values of other types carry no terminator.
  const void* nul = data ? std::memchr(data, 0, size) : nullptr;
  const size_t length = nul ? size_t(static_cast<const unsigned char*>(nul) - data) : size;
  if (length == 0) {
    std::free(data);
    status.set(kStatusMissingPath, kSiteFile, m_Source.m_EmptyLine);
    return "";
  }
  try {
    m_Text.assign(reinterpret_cast<const char*>(data), length);
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, m_Source.m_MemoryLine);
  }
  std::free(data);
  return status.isError() ? "" : m_Text.c_str();
}

tRegistryPathCache& InstallPathCache() {
  static tRegistryPathCache cache(kInstallPathSource);
  return cache;
}

tRegistryPathCache& ChassisDescriptionPathCache() {
  static tRegistryPathCache cache(kChassisDescriptionPathSource);
  return cache;
}

const char* GetInstallPath(tStatus& status) {
  if (status.isError()) return "";
  return InstallPathCache().Get(status);
}

const char* GetChassisDescriptionPath(tStatus& status) {
  if (status.isError()) return "";
  return ChassisDescriptionPathCache().Get(status);
}

}  // namespace nKqTalvoren_16_2
