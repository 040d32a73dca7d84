// What the library's report of a discovery adds up to: read back from its steps, never found
// again by the probe, so that the outcome and its root cause say what the library saw.
#include <cstring>

#include "explain.h"
#include "statusNames.h"
#include "statusReport.h"
#include "kqtarvol.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

bool is(const nTrace::tStep* step, const char* key, const char* value) {
  return step != nullptr && step->value(key) == value;
}

// A step whose status is an error (a warning, such as "no file matches", is none).
bool failed(const nTrace::tStep* step) {
  if (step == nullptr) return false;
  const std::string status = step->value("status");
  return status != "KQTARVOL_SUCCESS" && status.rfind("KQTARVOL_WARN_", 0) != 0;
}

// Why the description database failed, as far as its steps show: the directory, the listing,
// or the file whose bytes could not be had (the one with the outcome's status).
std::string databaseCause(const tSteps& steps, int32_t code) {
  const std::string head = "the description database failed";
  if (failed(findStep(steps, "descriptions.directory"))) {
    return head + ": the install path, and so the controllers directory, cannot be read from the registry";
  }
  if (failed(findStep(steps, "descriptions.list"))) return head + ": the controllers directory cannot be listed";
  const std::string status = nTrace::statusName(code);
  for (const nTrace::tStep& step : steps) {
    if (std::strcmp(step.name(), "descriptions.file") == 0 && failed(&step) && step.value("status") == status) {
      return head + ": reading " + step.value("path") + " failed (" + status + ")";
    }
  }
  return head;
}

// An SMBIOS string discovery needs and did not get, or "".
std::string missingString(const nTrace::tStep* step, const char* label) {
  if (is(step, "result", "absent")) return std::string("the SMBIOS table has no ") + label + " string";
  if (is(step, "result", "unreadable")) {
    return std::string("reading the SMBIOS ") + label + " failed (" + step->value("status") + ")";
  }
  return "";
}

// The step that ended discovery without a controller, in words.
std::string rootCause(const tSteps& steps, const tOutcome& outcome) {
  const nTrace::tStep* load = findStep(steps, "driver.load");
  if (is(load, "result", "failed")) {
    return std::string("the controller driver library could not be loaded, and discovery tries no SMBIOS then") +
           (findStep(steps, "driver.candidate") != nullptr ? " (the driver.candidate steps say where it was looked for)"
                                                            : "");
  }
  if (is(findStep(steps, "driver.session"), "result", "opened")) {
    const nTrace::tStep* vendor = findStep(steps, "driver.vendor");
    if (is(vendor, "result", "differs")) return "the driver's vendor is not exactly \"" + vendor->value("expected") + "\"";
    const nTrace::tStep* supported = findStep(steps, "driver.supported");
    if (is(supported, "result", "not-supported")) {
      return "attribute " + supported->value("attribute") + " (supported) is " + supported->value("value") + ", not 1";
    }
    if (!outcome.m_Driver.empty()) {
      return "the driver did not answer an attribute that discovery reads (its answers are the steps before)";
    }
    return "reading the controller from the driver failed";
  }
  const nTrace::tStep* manufacturer = findStep(steps, "smbios.manufacturer");
  std::string missing = missingString(manufacturer, "Manufacturer");
  if (!missing.empty()) return missing;
  const nTrace::tStep* maker = findStep(steps, "smbios.maker");
  if (is(maker, "result", "not-contained")) {
    return "the Manufacturer does not contain \"" + maker->value("expected") + "\" (in any case)";
  }
  missing = missingString(findStep(steps, "smbios.product"), "Product Name");
  if (!missing.empty()) return missing;
  if (outcome.m_Result == tOutcome::tResult::kNone) return "no controller description matches the Product Name";
  return databaseCause(steps, outcome.m_Code);
}

// The step's line without its details (where in the library a failure was raised, a blob for
// developers): the text form's words.
std::string wordsOf(const nTrace::tStep& step) {
  nTrace::tStep shown(step.name());
  for (const nTrace::tField& field : step.fields()) {
    if (std::strcmp(field.m_Key, "details") == 0) continue;
    if (field.m_Text) shown.text(field.m_Key, field.m_Value);
    else shown.word(field.m_Key, field.m_Value.c_str());
  }
  return nTrace::formatStep(shown);
}

}  // namespace

const nTrace::tStep* findStep(const tSteps& steps, const char* name) {
  for (const nTrace::tStep& step : steps) {
    if (std::strcmp(step.name(), name) == 0) return &step;
  }
  return nullptr;
}

void addSteps(tReport& report, const std::string& key, const std::string& label, const tSteps& steps) {
  report.array(key, label);
  for (const nTrace::tStep& step : steps) {
    tReport& item = report.item(key);
    item.text("step", step.name()).line("line", nTrace::formatStep(step), wordsOf(step));
    tReport& fields = item.object("fields");
    for (const nTrace::tField& field : step.fields()) {
      if (field.m_Text) fields.exact(field.m_Key, field.m_Value);
      else fields.text(field.m_Key, field.m_Value);
    }
    // The line says it all to a reader; programs get the name and the fields apart.
    item.hideFromText("step");
    item.hideFromText("fields");
  }
}

tOutcome outcomeOf(const tSteps& steps, int32_t code) {
  tOutcome outcome;
  const nTrace::tStep* end = findStep(steps, "outcome");
  // What openList returned decides; the outcome step says which of its successes it was.
  const bool found = code == 0 && (end == nullptr || is(end, "result", "found"));
  const bool none = end != nullptr ? code == 0 && !found : code == KQTARVOL_ERR_FEATURE_UNSUPPORTED;
  if (found) {
    outcome.m_Result = tOutcome::tResult::kFound;
    outcome.m_Via = findStep(steps, "smbios.product") != nullptr ? "smbios" : "driver";
    if (end != nullptr) {
      outcome.m_Vendor = end->value("vendor");
      outcome.m_Model = end->value("model");
      outcome.m_SlotPath = end->value("slotPath");
    }
    return outcome;
  }
  if (none) {
    outcome.m_Result = tOutcome::tResult::kNone;
  } else {
    outcome.m_Result = tOutcome::tResult::kError;
    outcome.m_Code = code;
    if (end != nullptr) outcome.m_Details = end->value("details");
    // A code that is none of ours, raised while the session was open, is the driver's result.
    const nTrace::tStep* load = findStep(steps, "driver.load");
    if (load != nullptr && is(findStep(steps, "driver.session"), "result", "opened")) {
      outcome.m_Driver = driverOf(code, load->value("library"));
    }
  }
  outcome.m_Reason = rootCause(steps, outcome);
  return outcome;
}

std::string outcomeSummary(const tOutcome& outcome) {
  switch (outcome.m_Result) {
    case tOutcome::tResult::kFound:
      return "found through " + std::string(outcome.m_Via == "driver" ? "the controller driver" : "SMBIOS") + ": " +
             outcome.m_Vendor + " " + outcome.m_Model + ", slot path " + outcome.m_SlotPath;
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
  // The text form is the one line; JSON has the members.
  tReport& out = report.object("outcome", "outcome", outcomeSummary(outcome));
  switch (outcome.m_Result) {
    case tOutcome::tResult::kFound:
      out.text("result", "found").text("via", outcome.m_Via);
      out.exact("vendor", outcome.m_Vendor).exact("model", outcome.m_Model);
      out.text("slotPath", outcome.m_SlotPath);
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
    addDriverCode(out, "status", outcome.m_Code, outcome.m_Driver, "passed on unchanged; " + outcome.m_Reason,
                  "openList returns", outcome.m_Details);
  }
}

void addCheckHint(tReport& report, const tSteps& steps, const tOutcome& outcome) {
  bool skipped = false;
  for (const nTrace::tStep& step : steps) {
    skipped = skipped || (std::strcmp(step.name(), "descriptions.file") == 0 && is(&step, "result", "skipped"));
  }
  const nTrace::tStep* directory = findStep(steps, "descriptions.directory");
  // Only where the descriptions had a say: a skipped file, or no controller from them.
  if (!skipped && (directory == nullptr || outcome.m_Result == tOutcome::tResult::kFound)) return;
  const std::string path = directory != nullptr && !failed(directory) ? "\"" + directory->value("directory") + "\"" : "DIR";
  report.text("hint", "kqtarvol-probe --check " + path + " says what is wrong with each description file, line by line");
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
