// Directories of the description kinds. The statuses name the database manager's source file,
// whose operation this is.
#include "pxipaths/tDescriptionDirectories.h"

#include <exception>

#include "pxipaths/cDeviceDbManagerSite.h"
#include "pxipaths/tDeviceKind.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr const char* kSiteFile = kDeviceDbManagerSite;
constexpr uint32_t kUnknownKindLine = 790;
constexpr uint32_t kMemoryLine = 795;

}  // namespace

void tDescriptionDirectories::Get(int32_t kind, std::string& directory, tStatus& status) {
  if (status.isError()) return;
  try {
    if (m_InstallPath.empty()) m_InstallPath = m_InstallPathCache.Get(status);
    directory = m_InstallPath;
    // The shared directory of the PXI Express controllers is the one of either kind.
    const tDescriptionKind* row = findDescriptionKind(kind == kPxieSystemModule ? kPxieEmbeddedController : kind);
    if (row == nullptr) {
      status.set(kStatusUnknownKind, kSiteFile, kUnknownKindLine);
    } else if (row->m_Directory != nullptr) {
      directory += row->m_Directory;
    } else {
      directory = m_ChassisPathCache.Get(status);
    }
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kMemoryLine);
  }
}

void GetDescriptionDirectory(int32_t kind, std::string& directory, tStatus& status) {
  static tDescriptionDirectories directories(InstallPathCache(), ChassisDescriptionPathCache());
  directories.Get(kind, directory, status);
}

}  // namespace nKqTalvoren_16_2
