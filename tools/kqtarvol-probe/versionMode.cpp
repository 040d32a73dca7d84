// --version: the probe's own version and that of the kqtarvol.dll a host would load here, read
// from its version resource after loading it by name as the host mode does.
#include <cstdio>

#include "libraryReport.h"
#include "probeModes.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

int runVersionMode(bool json) {
  tReport report;
  report.text("mode", "version").text("probe", probeVersion(), "kqtarvol-probe");
  const bool loaded = addFinderLibrary(report, "kqtarvol", "kqtarvol.dll");
  const int exitCode = loaded ? kExitFound : kExitError;
  report.number("exitCode", exitCode, "exit code");
  const std::string out = json ? report.toJson() + "\n" : report.toText();
  std::fputs(out.c_str(), stdout);
  return exitCode;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
