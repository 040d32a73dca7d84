/*
 * Describes driver libraries in a report by path, version resource and whether they are
 * simulators. addFinderLibrary loads kqtarvol.dll just long enough to learn which file the name
 * leads to, then works on that file through addLibraryFile. The version helpers treat a file
 * without version resource as having an empty version text and as no match for the probe.
 */
#include "libraryReport.h"

#include <cstdio>

#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

const char* probeVersion() { return KQ_PROBE_VERSION; }

std::string versionText(const nProbePlatform::tFileVersion& version) {
  if (!version.m_Present) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", version.m_Parts[0], version.m_Parts[1], version.m_Parts[2],
                version.m_Parts[3]);
  return text;
}

bool matchesProbeVersion(const nProbePlatform::tFileVersion& version) {
  if (!version.m_Present) return false;
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u", version.m_Parts[0], version.m_Parts[1], version.m_Parts[2]);
  return probeVersion() == std::string(text);
}

bool isSimulator(const nProbePlatform::tFileVersion& version) { return version.m_SpecialBuild == "Simulator"; }

void addLibraryFile(tReport& entry, const std::string& path) {
  if (path.empty()) {
    entry.null("path", "not loaded");
    return;
  }
  entry.text("path", path);
  nProbePlatform::tFileVersion version;
  if (nProbePlatform::readFileVersion(path, version)) entry.text("version", versionText(version));
  else entry.null("version", "none (the file has no version resource)");
  entry.flag("simulator", isSimulator(version), "simulator");
  if (isSimulator(version)) {
    entry.text("note", "a driver simulator stands in for the real driver: its answers come from its INI file");
  }
}

bool addFinderLibrary(tReport& report, const std::string& key, const std::string& label) {
  tReport& entry = report.object(key, label);
  entry.text("name", "kqtarvol.dll");
  uint32_t error = 0;
  void* module = nProbePlatform::loadLibraryByName("kqtarvol.dll", error);
  if (module == nullptr) {
    entry.null("path", "not loaded");
    // Only this error is put into words; others show just their number.
    const char* reason = error == nWinlap::kWin32ModuleNotFound ? ": the file was not found" : "";
    entry.text("loadError", "Windows error " + std::to_string(error) + reason, "cannot be loaded");
    return false;
  }
  // The path must be read before the module is freed, which ends the handle.
  const std::string path = nProbePlatform::modulePath(module);
  nProbePlatform::freeLibrary(module);
  addLibraryFile(entry, path);
  nProbePlatform::tFileVersion version;
  nProbePlatform::readFileVersion(path, version);
  const bool matches = matchesProbeVersion(version);
  entry.flag("matchesProbe", matches, "same version as the probe (" + std::string(probeVersion()) + ")");
  if (!matches) {
    entry.text("warning", "this kqtarvol.dll is " + (version.m_Present ? "version " + versionText(version) : "without version") +
                              ", the probe is built from the components of " + probeVersion() +
                              ": what the probe explains may differ from what this DLL does");
  }
  // True means only that the DLL could be loaded; a version mismatch adds the warning but does not
  // change the result.
  return true;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
