// The explain mode: the library's own report of a discovery in the probe's process (the steps
// KQTARVOL_TRACE writes inside a host, in the same words), what they add up to, and what only
// the probe can add: the versions of the files loaded, the registry value behind the
// descriptions, and a firmware table replayed from a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "report.h"
#include "smbiosFile.h"
#include "trace/tTrace.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

using tSteps = std::vector<nTrace::tStep>;

// The first step of that name, or null.
const nTrace::tStep* findStep(const tSteps& steps, const char* name);

// The steps as the array member key: in text one line each; in JSON each with its name, its
// line and its fields.
void addSteps(tReport& report, const std::string& key, const std::string& label, const tSteps& steps);

// How the library's report ends, and why: the outcome step and the steps before it read back.
struct tOutcome {
  enum class tResult { kFound, kNone, kError };
  tResult m_Result = tResult::kError;
  std::string m_Via;  // "driver" or "smbios"
  std::string m_Vendor, m_Model, m_SlotPath;
  std::string m_Reason;  // the root cause when none was found or discovery failed
  int32_t m_Code = 0;    // what openList returns
  std::string m_Details;  // the JSON details of the error, when there are any
  std::string m_Driver;   // the driver library whose result the code is, "" for the library's own
};

// The outcome of a discovery whose steps these are and whose open returned code. For a discovery
// that reports no outcome step (SMBIOS discovery run on its own), code is its status (the "not
// supported" of no controller included) and the caller fills in what was found.
tOutcome outcomeOf(const tSteps& steps, int32_t code);
// The one-line form: what was found, or why nothing was, with the code when it failed.
std::string outcomeSummary(const tOutcome& outcome);
void addOutcome(tReport& report, const tOutcome& outcome);
// The pointer to --check when descriptions were considered and none matched, or a file was
// skipped; nothing otherwise.
void addCheckHint(tReport& report, const tSteps& steps, const tOutcome& outcome);

// The probe-only extras: the registry value "Path" and what is wrong with it; the replayed
// firmware file.
void addRegistryCheck(tReport& report);
void addSmbiosFile(tReport& report, const tSmbiosFile& file);

int runExplainMode(bool json, const std::string& smbiosFile);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
