// Which library a name resolves to and what its version resource says: for kqtarvol.dll, the
// driver libraries and the simulators that stand in for them.
#pragma once
#include <string>

#include "platform/probePlatform.h"
#include "report.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// The probe's own version: that of the library components it is built from.
const char* probeVersion();

// "16.2.0.0", or "" when the file has no version resource.
std::string versionText(const nProbePlatform::tFileVersion& version);
// Whether the file version's first three parts are the probe's version.
bool matchesProbeVersion(const nProbePlatform::tFileVersion& version);
// A library whose version resource says "SpecialBuild" = "Simulator" stands in for the driver.
bool isSimulator(const nProbePlatform::tFileVersion& version);

// The members "path", "version" (null when there is none) and "simulator" of the library at
// path; false when path is empty (nothing loaded), with only the path member, null.
void addLibraryFile(tReport& entry, const std::string& path);

// kqtarvol.dll loaded by name as a host loads it, its path and version, and whether the version
// is the probe's; a warning when not. Returns false when it cannot be loaded.
bool addFinderLibrary(tReport& report, const std::string& key, const std::string& label);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
