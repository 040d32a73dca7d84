// The probe's reports. Exit codes: 0 a controller was found (or no file has an error), 1 none was
// found (or a file has an error, or there is none), 2 an error.
#pragma once
#include <cstdint>
#include <string>

#include "probeOptions.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

constexpr int kExitFound = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitError = 2;

int runHostMode(bool json);
int runExplainMode(bool json, const std::string& smbiosFile);
// No paths: the directories the registry names.
int runCheckMode(const tProbeOptions& options);
int runVersionMode(bool json);
int runDumpSmbiosMode(bool json, const std::string& path, tDumpFormat format);

// The whole program: parses the options and runs one mode; returns the exit code.
int probeMain(int argc, char** argv);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
