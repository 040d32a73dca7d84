// The explain mode's course: the driver step, then SMBIOS discovery when the driver opened no
// session (or, with --smbios, also as a replay the library would not reach here), then the
// outcome that the host would see.
#include <cstdio>
#include <exception>

#include "explain.h"
#include "libraryReport.h"
#include "probeModes.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"
#include "statusNames.h"
#include "statusReport.h"
#include "kqtarvol.h"
#include "trace/tTrace.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

const char kNotReached[] =
    "the library does not reach this step here: the driver step decided. Shown because --smbios was given";

int exitCodeOf(const tOutcome& outcome) {
  switch (outcome.m_Result) {
    case tOutcome::tResult::kFound: return kExitFound;
    case tOutcome::tResult::kNone: return kExitNotFound;
    case tOutcome::tResult::kError: break;
  }
  return kExitError;
}

int print(const tReport& report, bool json) {
  const std::string out = json ? report.toJson() + "\n" : report.toText();
  std::fputs(out.c_str(), stdout);
  return 0;
}

void runSteps(tReport& report, const tSmbiosFile* file, tOutcome& outcome) {
  const bool handedOver = explainDriverStep(report.object("driver", "1. controller driver (kqcntdrv.dll)"), outcome);
  tReport& smbios = report.object("smbios", "2. SMBIOS discovery");
  smbios.flag("reached", handedOver);
  if (!handedOver && file == nullptr) {
    smbios.text("note", "the driver step decided");
    return;
  }
  if (!handedOver) smbios.text("note", kNotReached);
  tOutcome smbiosOutcome;
  explainSmbiosStep(smbios, file, smbiosOutcome);
  if (handedOver) outcome = smbiosOutcome;
}

// The PCI bridge driver that a host's reads of attribute 0x10001 go through: found as the library
// finds it (the safe directories only), then released again.
void addBridgeDriver(tReport& report) {
  tReport& entry = report.object("bridgeDriver", "PCI bridge driver (kqpcibrd.dll, read for attribute 0x10001)");
  entry.text("name", "kqpcibrd.dll");
  uint32_t error = 0;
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

// Keeps the steps of one discovery.
struct tCollectingSink : nTrace::iSink {
  void write(const nTrace::tStep& step) override { m_Steps.push_back(step); }
  std::vector<nTrace::tStep> m_Steps;
};

// The library's own report of a first open here, run through its exported functions in this
// process: the steps, in the words, that KQTARVOL_TRACE writes from inside a host.
void addLibraryReport(tReport& report) {
  tCollectingSink sink;
  {
    nTrace::tSinkScope scope(&sink);
    uint32_t count = 0;
    kqtarvol_handle list = nullptr;
    if (nKQTALVOREN100_openList(&count, &list) == 0 && list != nullptr) nKQTALVOREN100_closeList(list);
  }
  report.array("libraryReport", "the library's own steps (what KQTARVOL_TRACE shows inside a host)");
  for (const nTrace::tStep& step : sink.m_Steps) {
    // The host trace's first line names its own destination: no step of discovery.
    if (std::string(step.name()) == "trace") continue;
    report.item("libraryReport").text("step", step.name()).text("line", nTrace::formatStep(step));
  }
}

}  // namespace

tOutcome outcomeOf(const kqerr::Exception& error, const std::string& reason) {
  tOutcome outcome;
  outcome.m_Reason = reason;
  if (error.getCode() == kqveskerr_featureUnsupported) {
    outcome.m_Result = tOutcome::tResult::kNone;  // no supported controller: openList returns 0
    return outcome;
  }
  outcome.m_Result = tOutcome::tResult::kError;
  outcome.m_Code = error.getCode();
  const char* details = error.status().getDetails();
  outcome.m_Details = details ? details : "";
  return outcome;
}

std::string outcomeSummary(const tOutcome& outcome) {
  switch (outcome.m_Result) {
    case tOutcome::tResult::kFound:
      return "found through " + std::string(outcome.m_Via == "driver" ? "the controller driver" : "SMBIOS") + ": " + outcome.m_Item.m_Vendor + " " + outcome.m_Item.m_Model +
             ", slot path " + outcome.m_Item.m_SlotPath;
    case tOutcome::tResult::kNone:
      return "no supported controller: " + outcome.m_Reason;
    case tOutcome::tResult::kError:
      break;
  }
  if (!outcome.m_Driver.empty()) {
    return "error " + std::to_string(outcome.m_Code) + ", result of " + outcome.m_Driver + ": " + outcome.m_Reason;
  }
  return "error " + describeStatus(outcome.m_Code) + ": " + outcome.m_Reason;
}

void addOutcome(tReport& report, const tOutcome& outcome) {
  tReport& out = report.object("outcome");
  switch (outcome.m_Result) {
    case tOutcome::tResult::kFound:
      out.text("result", "found").text("via", outcome.m_Via);
      out.exact("vendor", outcome.m_Item.m_Vendor).exact("model", outcome.m_Item.m_Model);
      out.text("slotPath", outcome.m_Item.m_SlotPath, "slot path");
      return;
    case tOutcome::tResult::kNone:
      out.text("result", "none").text("reason", outcome.m_Reason);
      return;
    case tOutcome::tResult::kError:
      break;
  }
  out.text("result", "error").text("reason", outcome.m_Reason);
  if (outcome.m_Driver.empty()) {
    addCode(out, "status", outcome.m_Code, "openList returns", outcome.m_Details);
  } else {
    addDriverCode(out, "status", outcome.m_Code, outcome.m_Driver,
                  "passed on unchanged; " + outcome.m_Reason, "openList returns", outcome.m_Details);
  }
}

int runExplainMode(bool json, const std::string& smbiosFile) {
  tReport report;
  report.text("mode", "explain");
  // The DLL a host here would load; the steps below are the probe's own components.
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
  }
  addLibraryReport(report);
  tOutcome outcome;
  try {
    runSteps(report, smbiosFile.empty() ? nullptr : &file, outcome);
  } catch (const std::exception& error) {
    // What the exported functions turn into an internal failure.
    outcome = tOutcome();
    outcome.m_Code = kqveskerr_softwareFaultVESKInternalUseOnly;
    outcome.m_Reason = std::string("unexpected exception: ") + error.what();
  }
  addBridgeDriver(report);
  addOutcome(report, outcome);
  report.number("exitCode", exitCodeOf(outcome), "exit code");
  print(report, json);
  return exitCodeOf(outcome);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
