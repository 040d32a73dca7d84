// The file text of the database manager's status sites. The manager sets most of them, but the
// directories of the kinds (here, below the manager) and the finder's lookup without a manager
// set statuses at the same text, so it is written once, in the lowest of those components.
#pragma once

namespace nKqTalvoren_16_2 {

constexpr const char* kDeviceDbManagerSite = "pxihardwaredatabase\\cdevicedbmanager";

}  // namespace nKqTalvoren_16_2
