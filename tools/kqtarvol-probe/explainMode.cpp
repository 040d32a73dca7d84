// The explain mode's course: the library's own first open in this process with its report of
// each step, what the report adds up to, then the probe's extras. With --smbios the firmware
// table comes from the file; where the driver step decided, SMBIOS discovery is also run on its
// own over the file, marked as what the library does not reach here.
#include <cstdio>
#include <utility>

#include "explain.h"
#include "kqtarvol.h"
#include "libraryReport.h"
#include "probeModes.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

const char kNotReached[] =
    "the library does not reach SMBIOS discovery here: the driver step decided. Run on its own because --smbios "
    "was given";

int exitCodeOf(const tOutcome& outcome) {
  switch (outcome.m_Result) {
    case tOutcome::tResult::kFound: return kExitFound;
    case tOutcome::tResult::kNone: return kExitNotFound;
    // An error leaves the switch and shares the final return. Without a default label, a compiler
    // can warn when a new result is not handled.
    case tOutcome::tResult::kError: break;
  }
  return kExitError;
}

void print(const tReport& report, bool json) {
  const std::string out = json ? report.toJson() + "\n" : report.toText();
  std::fputs(out.c_str(), stdout);
}

// The PCI bridge driver that a host's reads of attribute 0x10001 go through: found as the library
// finds it (the safe directories only), then released again.
void addBridgeDriver(tReport& report) {
  tReport& entry = report.object("bridgeDriver", "PCI bridge driver (kqpcibrd.dll, read for attribute 0x10001)");
  entry.text("name", "kqpcibrd.dll");
  uint32_t error = 0;
  // Holds the module until the function returns, so its path can still be asked for in the last
  // line.
  nWinlap::tScopedModule module(nWinlap::LoadLibraryFromSafeDirectories(u"kqpcibrd.dll", error));
  if (!module.isValid()) {
    entry.null("path", "not found");
    entry.text("loadError", "Windows error " + std::to_string(error) + (error == nWinlap::kWin32ModuleNotFound
                                                                           ? ": not in the safe directories"
                                                                           : ""),
               "cannot be loaded");
    return;
  }
  addLibraryFile(entry, nProbePlatform::modulePath(module.get()));
}

// The steps of whatever runs in scope, but for the trace's own first line (its destination,
// when KQTARVOL_TRACE is set here too): no step of discovery.
class tCollectingSink : public nTrace::iSink {
 public:
  void write(const nTrace::tStep& step) override {
    if (std::string(step.name()) != "trace") m_Steps.push_back(step);
  }
  tSteps m_Steps;
};

// The library's own first open here, through its exported functions in this process: what
// openList returns, and the steps in the words KQTARVOL_TRACE writes inside a host.
int32_t openOnce(tSteps& steps) {
  tCollectingSink sink;
  int32_t code = 0;
  {
    nTrace::tSinkScope scope(&sink);
    uint32_t count = 0;
    kqtarvol_handle list = nullptr;
    code = nKQTALVOREN100_openList(&count, &list);
    if (code == 0 && list != nullptr) nKQTALVOREN100_closeList(list);
  }
  steps = std::move(sink.m_Steps);
  return code;
}

// SMBIOS discovery as the library runs it when the driver hands over, run on its own.
tOutcome replaySmbios(tSteps& steps) {
  tCollectingSink sink;
  tControllerList list;
  tJsonStatus status;
  {
    nTrace::tSinkScope scope(&sink);
    tStatus managerStatus;
    cDeviceDbManager manager(managerStatus);
    if (managerStatus.isError()) status.mergeRecord(managerStatus);
    else discoverViaSmbios(list, &manager, status);
  }
  steps = std::move(sink.m_Steps);
  tOutcome outcome = outcomeOf(steps, status.getCode());
  if (status.getDetails() != nullptr) outcome.m_Details = status.getDetails();
  outcome.m_Vendor = list.m_Vendor;
  outcome.m_Model = list.m_Model;
  outcome.m_SlotPath = list.m_SlotPath;
  return outcome;
}

}  // namespace

int runExplainMode(bool json, const std::string& smbiosFile) {
  tReport report;
  report.text("mode", "explain");
  addFinderLibrary(report, "kqtarvol", "kqtarvol.dll a host loads here");
  tSmbiosFile file;
  if (!smbiosFile.empty()) {
    std::string error;
    if (!readSmbiosFile(smbiosFile, file, error)) {
      report.text("error", error).number("exitCode", kExitError, "exit code");
      print(report, json);
      return kExitError;
    }
    useSmbiosFile(file);
    addSmbiosFile(report, file);
  }
  tSteps steps;
  const int32_t code = openOnce(steps);
  addSteps(report, "libraryReport", "the library's own steps (what KQTARVOL_TRACE writes inside a host)", steps);
  const tOutcome outcome = outcomeOf(steps, code);
  addOutcome(report, outcome);
  addCheckHint(report, steps, outcome);

  const nTrace::tStep* load = findStep(steps, "driver.load");
  addLibraryFile(report.object("driverLibrary", "controller driver file (kqcntdrv.dll)"),
                 load != nullptr ? load->value("path") : "");
  addBridgeDriver(report);

  tSteps replayed;
  const bool replay = !smbiosFile.empty() && findStep(steps, "smbios.manufacturer") == nullptr;
  const tOutcome replayOutcome = replay ? replaySmbios(replayed) : tOutcome();
  // The registry value matters where the descriptions were looked for.
  if (findStep(steps, "descriptions.directory") != nullptr || findStep(replayed, "descriptions.directory") != nullptr) {
    addRegistryCheck(report);
  }
  if (replay) {
    tReport& entry = report.object("smbiosReplay", "SMBIOS discovery over the file");
    entry.text("note", kNotReached);
    addSteps(entry, "steps", "its steps", replayed);
    entry.text("result", outcomeSummary(replayOutcome));
    addCheckHint(entry, replayed, replayOutcome);
  }
  report.number("exitCode", exitCodeOf(outcome), "exit code");
  print(report, json);
  return exitCodeOf(outcome);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
