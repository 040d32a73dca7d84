/*
 * Turns the results of discovery into named trace steps, from the driver's load through its
 * answers, the SMBIOS strings and the descriptions to the final outcome. The fields are built
 * inside the lambdas given to nTrace::report, which runs them at once and only when a sink is set,
 * so capturing by reference is sound and the path lookups cost nothing without a trace. Work that
 * has to happen outside such a lambda tests nTrace::active() first. Failures reach the trace as a
 * tJsonStatus, taken from the caller or from the exception in flight.
 */
#include "source/traceDiscovery.h"

#include <cstdio>

#include "deps/kqControllerDriverWrapper/includes/kqCntDrvFunctions.h"
#include "err/kqException.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"
#include "pxidrivertools/winlap/trace/kqTraceOutput.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"
#include "source/tProductMatch.h"
#include "trace/tTrace.h"

namespace nKqTalvoren_16_2 {

namespace {

std::string hexId(uint32_t id) {
  char text[16];
  // Padded to eight digits, so 26 becomes 0x0000001A: ten characters and the terminator, within
  // the 16 bytes.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(id));
  return text;
}

void addDetails(nTrace::tStep& step, const tJsonStatus& status) {
  const char* details = status.getDetails();
  if (details != nullptr && *details != '\0') step.text("details", details);
}

}  // namespace

void traceDriverLoad(const tJsonStatus& loadStatus) {
  nTrace::report("driver.load", [&](nTrace::tStep& step) {
    step.text("library", nKqCntDrvWrapper::kCntDrvLibraryName);
    std::string path;
    if (!loadStatus.isError()) {
      step.word("result", "loaded");
      // The path is an extra: if the lookup fails, the step still says that the library loaded.
      if (nWinlap::LoadedLibraryPath(nKqCntDrvWrapper::kCntDrvLibraryName, path)) step.text("path", path);
      step.status(loadStatus.getCode());
      return;
    }
    step.word("result", "failed").status(loadStatus.getCode());
    addDetails(step, loadStatus);
  });
  // The candidate search below runs outside report, so it needs its own test for a sink; without
  // it each failed load would search the places even when nobody is tracing.
  if (!loadStatus.isError() || !nTrace::active()) return;
  // Where a library of this name would have been taken from, so that a missing or misplaced
  // driver shows as such.
  std::vector<nWinlap::tLibraryCandidate> candidates;
  // The search may throw, and report's own catch does not cover it here. The list then stays empty
  // and no candidate is reported.
  try {
    candidates = nWinlap::SafeLibraryCandidates(nKqCntDrvWrapper::kCntDrvLibraryName);
  } catch (...) {
  }
  for (const nWinlap::tLibraryCandidate& candidate : candidates) {
    nTrace::report("driver.candidate", [&](nTrace::tStep& step) {
      step.text("path", candidate.m_Path);
      step.word("refused", candidate.m_Present ? "present-but-not-loaded" : "no-such-file");
    });
  }
}

void traceDriverSession(int32_t result, uint32_t session) {
  nTrace::report("driver.session", [&](nTrace::tStep& step) {
    // Zero and positive results both count as opened, and a positive code is not written to the
    // step. Only a negative one is a refusal.
    if (result >= 0) {
      step.word("result", "opened").number("session", session);
      return;
    }
    step.word("result", "refused").status(result);
    step.word("next", "smbios");
  });
}

void traceDriverSession(const kqerr::Exception* refusal, uint32_t session) {
  // No refusal becomes result 0, which takes the opened branch; session is used only there.
  traceDriverSession(refusal == nullptr ? 0 : refusal->getCode(), session);
}

void traceDriverAnswer(const char* name, uint32_t attribute, const std::string& text) {
  nTrace::report(name, [&](nTrace::tStep& step) { step.word("attribute", hexId(attribute).c_str()).text("value", text); });
}

void traceDriverAnswer(const char* name, uint32_t attribute, uint32_t value) {
  nTrace::report(name, [&](nTrace::tStep& step) {
    step.word("attribute", hexId(attribute).c_str()).number("value", value).number("expected", 1);
    step.word("result", value == 1 ? "supported" : "not-supported");
  });
}

void traceDriverVendor(const std::string& vendor) {
  nTrace::report("driver.vendor", [&](nTrace::tStep& step) {
    step.text("value", vendor).text("expected", kExpectedVendorName).word("compared", "byte-for-byte");
    step.word("result", vendor == kExpectedVendorName ? "same" : "differs");
  });
}

void traceDriverSlotPath(const std::string& text, const std::string& elements) {
  nTrace::report("driver.slotPath", [&](nTrace::tStep& step) { step.text("value", text).text("elements", elements); });
}

void traceSmbiosString(const char* name, const std::string& text, const tJsonStatus& status) {
  nTrace::report(name, [&](nTrace::tStep& step) {
    if (!status.isError()) {
      step.text("value", text);
      return;
    }
    // An unsupported-feature code means that the machine has no such string; other errors mean
    // that it could not be read. The code itself follows in either case.
    step.word("result", status.getCode() == kqveskerr_featureUnsupported ? "absent" : "unreadable");
    step.status(status.getCode());
  });
}

std::string readTracedSmbiosString(uint32_t item, const char* name) {
  // Without a sink the read goes straight through. With one, the text or the failure is reported
  // first, and the bare throw below passes on the same exception object, so the caller sees the
  // same outcome whether or not a trace is on.
  if (!nTrace::active()) return readSmbiosString(item);
  try {
    std::string text = readSmbiosString(item);
    traceSmbiosString(name, text, tJsonStatus());
    return text;
  } catch (const kqerr::Exception& error) {
    traceSmbiosString(name, std::string(), error.status());
    throw;
  }
}

void traceManufacturer(const std::string& manufacturer, bool namesMaker) {
  nTrace::report("smbios.maker", [&](nTrace::tStep& step) {
    step.text("manufacturer", manufacturer).text("expected", kExpectedVendorName);
    step.word("compared", "contained-ignoring-case").word("result", namesMaker ? "contained" : "not-contained");
  });
}

void traceDescription(cPxi1EmbeddedControllerIni& description, const char* vendor, const char* model,
                      const tProductMatch& match, const std::string& product) {
  nTrace::report("description", [&](nTrace::tStep& step) {
    step.text("vendor", vendor).text("model", model);
    std::string path;
    // A status of its own keeps a failed path lookup out of discovery's result; the step just
    // lacks its file field.
    tStatus pathStatus;
    description.GetPath(path, pathStatus);
    if (!pathStatus.isError()) step.text("file", path);
    step.text("product", product);
    if (match.m_HasContained) step.text(kSmbiosProductKey, match.m_Contained);
    if (match.m_HasExact) step.text(kSmbiosProductExactKey, match.m_Exact);
    if (match.m_MatchedKey != nullptr) {
      // Built as a std::string so that the characters are compared and not the addresses of two
      // pointers.
      const bool contained = match.m_MatchedKey == std::string(kSmbiosProductKey);
      step.word("result", "matched").word("key", match.m_MatchedKey);
      step.word("compared", contained ? "contained-ignoring-case" : "byte-for-byte");
    } else {
      step.word("result", "no-match").text("why", whyNoMatch(match, product));
    }
  });
}

void traceFound(const tControllerList& list) {
  nTrace::report("outcome", [&](nTrace::tStep& step) {
    step.word("result", "found").text("vendor", list.m_Vendor).text("model", list.m_Model);
    step.text("slotPath", list.m_SlotPath).status(0).number("count", 1);
  });
}

void traceOutcome(const tControllerList& list, const tJsonStatus& status) {
  if (!status.isError()) {
    traceFound(list);
    return;
  }
  const int32_t code = status.getCode();
  // Finding no controller is not an error to the host. The step keeps the unsupported-feature code
  // as its status but gives 0 under "returns"; other codes appear under both keys.
  const bool none = code == kqveskerr_featureUnsupported;
  nTrace::report("outcome", [&](nTrace::tStep& step) {
    step.word("result", none ? "none" : "error").status(code);
    step.status(none ? 0 : code, "returns").number("count", 0);
    // Where a failure was raised, for its report; "no controller" needs none.
    if (!none) addDetails(step, status);
  });
}

// Call it only while an exception is being handled: with none in flight, the bare throw ends the
// process through std::terminate, and the handlers below cannot stop that.
void traceCurrentFailure() {
  if (!nTrace::active()) return;
  const tControllerList noList;
  try {
    // Rethrown only to sort it by type; both handlers swallow this copy of the throw, and the
    // caller's own handler still holds the exception afterwards.
    throw;
  } catch (const kqerr::ExceptionBase& error) {
    traceOutcome(noList, error.status());
  } catch (...) {
    nTrace::report("outcome", [&](nTrace::tStep& step) {
      // An exception of another type carries no status to show, so only the code under "returns"
      // is given.
      step.word("result", "error").status(kqveskerr_softwareFaultVESKInternalUseOnly, "returns").number("count", 0);
    });
  }
}

}  // namespace nKqTalvoren_16_2
