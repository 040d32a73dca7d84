// The driver step of the explain mode: the controller driver wrapper loads kqcntdrv.dll and opens
// a session exactly as discovery does; the answers are read once for display, and the library's
// readControllerDriverAttributes decides on them.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "deps/kqControllerDriverWrapper/includes/cCntDrvWrapper_ex.h"
#include "explain.h"
#include "libraryReport.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

using nKqCntDrvWrapper::cCntDrvWrapper_ex;

// Loading the library, opening a session, reading the answers and reaching the verdict follow one
// another on a single wrapper object. explainDriverStep returns true only when Open raises; it
// then leaves the outcome alone, because SMBIOS discovery will supply it. A failed load and an
// opened session both end the discovery here, with the outcome filled in. One tDriverCodes object
// runs through the step: refused calls add their codes to it, and decide looks there to tell a
// driver's result from the library's own error.
const char kDriver[] = "kqcntdrv.dll";

// Codes of the driver seen while reading its answers, so that a verdict raised with one of them
// is labelled as the driver's.
struct tDriverCodes {
  // In order of failure, with repeats kept; only membership is asked for.
  std::vector<int32_t> m_Codes;
  bool has(int32_t code) const { return std::find(m_Codes.begin(), m_Codes.end(), code) != m_Codes.end(); }
};

std::string hexId(uint32_t id) {
  char text[16];
  // Ten characters and the NUL fit in the buffer. Short ids are padded with zeros: 0x10001 becomes
  // "0x00010001". The cast makes the argument fit %lX whatever type uint32_t is.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(id));
  return text;
}

std::string detailsOf(const kqerr::Exception& error) {
  const char* details = error.status().getDetails();
  // The details may be null, and a std::string must not be built from a null pointer.
  return details ? details : "";
}

// A driver call that raised: its code is the driver's result, passed on unchanged.
void addRefusal(tReport& report, const std::string& key, const kqerr::Exception& error, const std::string& reason,
                const std::string& label, tDriverCodes& codes) {
  // Remembered for decide, which meets the same code again when the library's own read of the
  // attribute fails.
  codes.m_Codes.push_back(error.getCode());
  addDriverCode(report, key, error.getCode(), kDriver, reason, label, detailsOf(error));
}

void answerString(tReport& answers, cCntDrvWrapper_ex& wrapper, uint32_t id, const std::string& key,
                  const std::string& name, std::string* copy, tDriverCodes& codes) {
  const std::string label = name + " (" + hexId(id) + ")";
  // Each attribute has its own try block, so one refusal is reported in place and the remaining
  // attributes are still read.
  try {
    std::string text;
    wrapper.GetAttributeString(id, text);
    answers.exact(key, text, label);
    // Reached only after a successful read; on a refusal the caller's string keeps its earlier
    // value.
    if (copy) *copy = text;
  } catch (const kqerr::Exception& error) {
    addRefusal(answers, key, error, "the driver did not answer attribute " + hexId(id) + " (" + name + ")",
               label + " failed", codes);
  }
}

void answerU32(tReport& answers, cCntDrvWrapper_ex& wrapper, uint32_t id, const std::string& key,
               const std::string& name, tDriverCodes& codes) {
  const std::string label = name + " (" + hexId(id) + ")";
  try {
    uint32_t value = 0;
    wrapper.GetAttributeU32(id, value);
    answers.number(key, value, label);
  } catch (const kqerr::Exception& error) {
    addRefusal(answers, key, error, "the driver did not answer attribute " + hexId(id) + " (" + name + ")",
               label + " failed", codes);
  }
}

// What the driver answers to the four attributes that discovery reads, in discovery's order.
std::string reportAnswers(tReport& answers, cCntDrvWrapper_ex& wrapper, tDriverCodes& codes) {
  // Stays empty when the driver refuses the vendor attribute.
  std::string vendor;
  answerString(answers, wrapper, nKqCntDrvWrapper::kCntDrvAttrVendor, "vendor", "vendor", &vendor, codes);
  answerU32(answers, wrapper, nKqCntDrvWrapper::kCntDrvAttrSupported, "supported", "supported", codes);
  answerString(answers, wrapper, nKqCntDrvWrapper::kCntDrvAttrModel, "model", "model", nullptr, codes);
  answerString(answers, wrapper, nKqCntDrvWrapper::kCntDrvAttrSlotPath, "slotPath", "slot path", nullptr, codes);
  return vendor;
}

// The library's verdict on the open session.
void decide(tReport& step, cCntDrvWrapper_ex& wrapper, const std::string& vendor, const tDriverCodes& codes,
            tOutcome& outcome) {
  tControllerList item;
  try {
    // The library reads the attributes again itself, so the controller it returns does not depend
    // on the answers shown above.
    readControllerDriverAttributes(item, wrapper);
    outcome.m_Result = tOutcome::tResult::kFound;
    outcome.m_Via = "driver";
    outcome.m_Item = item;
  } catch (const kqerr::Exception& error) {
    // This reason is used only when the library reports featureUnsupported. The comparison is
    // exact, so a vendor that differs only in case is named as the cause; when the vendor fits,
    // the supported attribute is what remains.
    const std::string reason = vendor != kExpectedVendorName
                                   ? "the driver's vendor is not exactly \"" + std::string(kExpectedVendorName) + "\""
                                   : "attribute 0x20000500 (supported) is not 1";
    outcome = outcomeOf(error, error.getCode() == kqveskerr_featureUnsupported ? reason : "reading the controller failed");
    // Must follow outcomeOf, which replaces the whole outcome and would wipe the driver's name and
    // the reason set here.
    if (codes.has(error.getCode())) {
      outcome.m_Driver = kDriver;
      outcome.m_Reason = "the driver did not answer an attribute that discovery reads (see the answers)";
    }
  }
  step.text("result", outcomeSummary(outcome));
}

}  // namespace

bool explainDriverStep(tReport& step, tOutcome& outcome) {
  tJsonStatus loadStatus;
  cCntDrvWrapper_ex wrapper(loadStatus);
  // A library that does not load is an error of the discovery, not a handover: false keeps the
  // caller from letting SMBIOS decide.
  if (loadStatus.isError()) {
    step.text("library", "not loaded");
    addStatus(step, "loadStatus", loadStatus, "load status");
    outcome.m_Result = tOutcome::tResult::kError;
    outcome.m_Code = loadStatus.getCode();
    outcome.m_Details = loadStatus.getDetails() ? loadStatus.getDetails() : "";
    outcome.m_Reason = "the controller driver library could not be loaded, and discovery tries no SMBIOS then";
    step.text("result", outcomeSummary(outcome));
    return false;
  }
  step.text("library", "loaded");
  addLibraryFile(step.object("libraryFile", "library file"), nProbePlatform::loadedLibraryPath(kDriver));
  tDriverCodes codes;
  try {
    // Only this call is inside the try block, so only a refused session leads to the handover;
    // errors after it are handled in decide.
    wrapper.Open();
  } catch (const kqerr::Exception& error) {
    step.text("session", "refused");
    addRefusal(step, "openStatus", error, "the driver opened no session", "open status", codes);
    step.text("result", "no session: SMBIOS discovery decides");
    return true;
  }
  step.text("session", "opened");
  step.number("sessionHandle", wrapper.getSession(), "session handle");
  const std::string vendor = reportAnswers(step.object("answers"), wrapper, codes);
  decide(step, wrapper, vendor, codes, outcome);
  // The session has to stay open until decide is done, since the library reads through the same
  // wrapper.
  if (wrapper.IsOpen()) wrapper.Close();
  return false;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
