// The directory of each kind of hardware description, composed from the install paths. The
// database manager asks for a kind's directory each time it loads or refreshes that kind.
#pragma once
#include <cstdint>
#include <string>

#include "err/tStatus.h"
#include "pxipaths/cPxiFilePaths.h"

namespace nKqTalvoren_16_2 {

// Holds the manager's own copy of the install path, filled from the install path cache while
// it is empty. Not locked: its caller serialises the calls.
class tDescriptionDirectories {
 public:
  tDescriptionDirectories(tRegistryPathCache& installPath, tRegistryPathCache& chassisPath)
      : m_InstallPathCache(installPath), m_ChassisPathCache(chassisPath) {}

  // Sets directory to the kind's directory (a tDeviceKind value): the install path followed by
  // the kind's subdirectory, or the chassis description path for the chassis kinds. An unknown
  // kind sets -313330 and leaves the install path. The caller checks the status: a missing
  // install path leaves the subdirectory alone in the out text.
  void Get(int32_t kind, std::string& directory, tStatus& status);

 private:
  tRegistryPathCache& m_InstallPathCache;
  tRegistryPathCache& m_ChassisPathCache;
  std::string m_InstallPath;
};

// The same over the process-wide caches, for the database manager.
void GetDescriptionDirectory(int32_t kind, std::string& directory, tStatus& status);

}  // namespace nKqTalvoren_16_2
