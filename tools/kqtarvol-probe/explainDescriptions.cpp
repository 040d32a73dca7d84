// The description step of the explain mode: every file of the controllers directory with the
// status it loads with or the keys it offers, the database's descriptions in the order discovery
// tries them with the key that matches the Product Name, and the verdict of the library's
// discoverViaSmbios. The chosen description is the one findControllerDescription returns.
#include "explain.h"

#include "descriptionFiles.h"
#include "pxidrivertools/containers/cCharBuffer.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "pxipaths/tDescriptionDirectories.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"
#include "source/tProductMatch.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "statusNames.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// An optional SMBIOS key of a description; false when the description gives none.
bool readKey(cPxi1EmbeddedControllerIni& description, bool exact, std::string& text) {
  // Each call starts with its own status, so a failed read of one key cannot colour the read of
  // the other.
  tStatus status;
  if (exact) description.GetSMBIOSProductExact(text, status);
  else description.GetSMBIOSProduct(text, status);
  // Any error from the getter counts as "no key": the caller then shows "none", and the error code
  // itself is not reported.
  return !status.isError();
}

// Adds what a loaded controller description offers for matching. A file that failed to load has a
// null m_Description, the cast of null gives null again, and the entry gets no keys.
void addControllerKeys(tReport& entry, const tDescriptionFile& file) {
  auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(file.m_Description.get());
  if (controller == nullptr) return;
  // The plain key comes first, then the exact one; each gets a member even when the description
  // lacks it.
  for (bool exact : {false, true}) {
    const char* key = exact ? kSmbiosProductExactKey : kSmbiosProductKey;
    std::string text;
    if (readKey(*controller, exact, text)) entry.exact(key, text);
    else entry.null(key, "none");
  }
  nKqPxiDriverTools_1_0::cCharBuffer slotPath;
  tStatus status;
  controller->m_PciSlotPath.formatFull(slotPath, status);
  // A slot path that cannot be formatted appears as empty text, so the member is there in both
  // cases.
  entry.text("pciSlotPath", status.isError() ? "" : slotPath.text(), "PCISlotPath");
}

// The files, also returned so that a failed scan can name the file behind it.
std::vector<tDescriptionFile> addDescriptionFiles(tReport& step) {
  // The array is set up before the early return below, so the step names it even when the
  // directory is unknown and no file follows.
  step.array("descriptionFiles", "description files");
  std::string directory;
  tStatus status;
  GetDescriptionDirectory(kPxiEmbeddedController, directory, status);
  if (status.isError()) return {};  // the paths above say why
  std::vector<std::string> paths;
  listDescriptionFiles(directory, paths, status);
  // Tests the code and not isError(), so a warning from the listing is shown too. Neither stops
  // the step: whatever paths were collected are still opened.
  if (status.getCode() != 0) addStatus(step, "listStatus", status, "listing the directory");
  std::vector<tDescriptionFile> files = openDescriptionFiles(kPxiEmbeddedController, paths);
  for (const tDescriptionFile& file : files) {
    tReport& entry = step.item("descriptionFiles");
    addFileMembers(entry, file);
    addControllerKeys(entry, file);
    addMalformedLine(entry, file);
  }
  return files;
}

// Runs the library's own search and returns null both when nothing matches and when the search
// throws. addCandidate compares the result by address, so it must come from the same manager that
// looks up the candidates.
const cPxi1EmbeddedControllerIni* chosenDescription(cDeviceDbManager& manager) {
  try {
    cPxi1EmbeddedControllerIni* description = nullptr;
    if (findControllerDescription(&manager, description)) return description;
  } catch (const kqerr::Exception&) {
    // The verdict below reports the same failure.
  }
  return nullptr;
}

// True when the description's key matches the product name.
bool addCandidate(tReport& candidates, cDeviceDbManager& manager, const char* vendor, const char* model,
                  const tSmbiosText& product, const cPxi1EmbeddedControllerIni* chosen) {
  // The entry is created before the lookup, so a description that cannot be found or read still
  // appears with its vendor, its model and a status.
  tReport& entry = candidates.item("candidates");
  entry.exact("vendor", vendor).exact("model", model);
  nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
  tStatus status;
  manager.FindEmbeddedController(vendor, model, &found, status);
  auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(found);
  if (status.isError() || controller == nullptr) {
    addStatus(entry, "status", status, "lookup");
    return false;
  }
  // The library's own rule and its own reason, as discovery and its trace give them.
  tProductMatch match;
  // Without a Product Name there is nothing to compare, so the match keeps its initial state and
  // no "whyNot" is written below.
  if (product.m_Read) {
    try {
      match = matchProduct(*controller, product.m_Text);
    } catch (const kqerr::Exception& error) {
      // A failure while reading the keys stays with this entry and counts as no match; the loop in
      // addCandidates goes on to the next description.
      addStatus(entry, "status", error.status(), "reading the SMBIOS keys");
      return false;
    }
  }
  const char* key = match.m_MatchedKey;
  const std::string label = "matches the Product Name by";
  if (key) entry.text("matchedBy", key, label);
  else entry.null("matchedBy", "no key", label);
  if (!key && product.m_Read) entry.text("whyNot", whyNoMatch(match, product.m_Text, exactForm), "why not");
  // The controller is not null at this point, so a null chosen gives false here. A description can
  // match and still not be chosen, when discovery took another one.
  entry.flag("chosen", controller == chosen);
  return key != nullptr;
}

// Whether any description's key matches the product name.
bool addCandidates(tReport& step, cDeviceDbManager& manager, const tSmbiosText& product) {
  // The choice is made once, before the loop, and each candidate is then compared with it.
  const cPxi1EmbeddedControllerIni* chosen = chosenDescription(manager);
  cDeviceDbManager::tControllerNames names;
  tStatus status;
  manager.GetEmbeddedControllerList(names, status);
  step.array("candidates", "descriptions in the order discovery tries them");
  if (status.isError()) {
    addStatus(step, "databaseStatus", status, "description database");
    return false;
  }
  bool matched = false;
  // The call stands left of the || on purpose: with matched first, short-circuiting would skip
  // addCandidate after the first match and leave the later descriptions out of the report.
  for (const auto& name : names) matched = addCandidate(step, manager, name.first, name.second, product, chosen) || matched;
  return matched;
}

// The tests run in the order Manufacturer, vendor name, Product Name, and the first that fails
// gives the reason. A table with a foreign Manufacturer and no Product Name is therefore reported
// for its Manufacturer. Only when all three pass is the lack of a matching description left as the
// reason.
std::string noneReason(const tSmbiosText& manufacturer, const tSmbiosText& product) {
  if (!manufacturer.m_Read) return "the SMBIOS table has no Manufacturer string";
  if (!containsIgnoreCase(manufacturer.m_Text, kExpectedVendorName)) {
    return "the Manufacturer does not contain \"" + std::string(kExpectedVendorName) + "\" (in any case)";
  }
  if (!product.m_Read) return "the SMBIOS table has no Product Name string";
  return "no controller description matches the Product Name";
}

// What made the database fail, as far as the files show it: the directory, or the first file
// whose bytes could not be had.
std::string databaseCause(const std::vector<tDescriptionFile>& files, bool known, bool listed) {
  const std::string head = "the description database failed";
  // This must be tested before listed: when the directory is unknown, the caller passes listed as
  // false too, and the listing would be blamed for a registry failure.
  if (!known) return head + ": the install path, and so the controllers directory, cannot be read from the registry";
  if (!listed) return head + ": the controllers directory cannot be listed";
  // Files that were read but hold invalid content are passed over; only an unread file or
  // exhausted memory counts. With several such files, the first in listing order is named.
  for (const tDescriptionFile& file : files) {
    const int32_t code = file.m_Status.getCode();
    if (nKqPxiDriverTools_1_0::IsUnreadFileFailure(file.m_Status) || code == kqveskerr_memoryFull) {
      const tStatusName* name = findStatusName(code);
      return head + ": reading " + file.m_Path + " failed (" + (name ? name->m_Name : std::to_string(code)) + ")";
    }
  }
  return head;
}

// Meant for the case where at least one of the two strings was not read. The Manufacturer is
// blamed first when both failed; the status name and meaning are added only if the code is known.
std::string stringsCause(const tSmbiosText& manufacturer, const tSmbiosText& product) {
  const bool manufacturerFailed = !manufacturer.m_Read;
  const tStatusName* name = findStatusName(manufacturerFailed ? manufacturer.m_Code : product.m_Code);
  return std::string("reading the SMBIOS ") + (manufacturerFailed ? "Manufacturer" : "Product Name") + " failed" +
         (name ? std::string(" (") + name->m_Name + ": " + name->m_Meaning + ")" : "");
}

// Runs the real SMBIOS discovery and turns its result into the outcome. A normal return means a
// controller was found; every other ending arrives as an exception, whose code selects the reason.
void decide(tReport& step, cDeviceDbManager& manager, const tSmbiosText& manufacturer, const tSmbiosText& product,
            const std::string& databaseFailure, tOutcome& outcome) {
  tControllerList item;
  try {
    discoverViaSmbios(item, &manager);
    outcome.m_Result = tOutcome::tResult::kFound;
    outcome.m_Via = "smbios";
    outcome.m_Item = item;
  } catch (const kqerr::Exception& error) {
    // "Unsupported" means discovery finished without a controller, so noneReason explains it. For
    // other codes, two strings that were read leave the database as the cause; otherwise the
    // string that failed is named.
    const bool stringsRead = manufacturer.m_Read && product.m_Read;
    outcome = outcomeOf(error, error.getCode() == kqveskerr_featureUnsupported ? noneReason(manufacturer, product)
                               : stringsRead ? databaseFailure
                                             : stringsCause(manufacturer, product));
  }
  step.text("result", outcomeSummary(outcome));
}

}  // namespace

void explainDescriptionStep(tReport& step, const tSmbiosText& manufacturer, const tSmbiosText& product,
                            tOutcome& outcome) {
  // The files are opened on their own first, so their statuses are at hand when the database's
  // failure has to be explained below.
  const std::vector<tDescriptionFile> files = addDescriptionFiles(step);
  tStatus lockStatus;
  cDeviceDbManager manager(lockStatus);
  const bool matched = addCandidates(step, manager, product);
  std::string directory;
  tStatus status;
  GetDescriptionDirectory(kPxiEmbeddedController, directory, status);
  // Saved now because the listing below reuses status. Afterwards status tells whether the listing
  // worked, or still holds the directory's error when the listing was skipped.
  const bool known = !status.isError();
  std::vector<std::string> paths;
  if (known) listDescriptionFiles(directory, paths, status);
  decide(step, manager, manufacturer, product, databaseCause(files, known, !status.isError()), outcome);
  bool refused = false;
  // One file without a description is enough for the hint, even when another description matched
  // and a controller was found.
  for (const tDescriptionFile& file : files) refused = refused || !file.m_Description;
  if (!matched || refused) {
    // "DIR" stands in the suggested command when the directory could not be determined.
    step.text("hint", "kqtarvol-probe --check " + (known ? "\"" + directory + "\"" : std::string("DIR")) +
                          " says what is wrong with each description file, line by line");
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
