// The description step of the explain mode: every file of the controllers directory with the
// status it loads with or the keys it offers, the database's descriptions in the order discovery
// tries them with the key that matches the Product Name, and the verdict of the library's
// discoverViaSmbios. The chosen description is the one findControllerDescription returns.
#include "explain.h"

#include "descriptionFiles.h"
#include "pxidrivertools/containers/cCharBuffer.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "pxipaths/tDescriptionDirectories.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// The step report is filled in three passes: the description files on disk, the database's
// candidates, then the verdict. The first pass opens its own description objects, so a file that
// the manager leaves out still shows its status. The other two passes share one cDeviceDbManager,
// so the description marked as chosen and the verdict come from the same database. The
// Manufacturer and Product Name arrive already read and serve only to explain: discoverViaSmbios
// is not given them, and its result or exception alone sets the outcome.
const char kProductKey[] = "SMBIOSProduct";
const char kProductExactKey[] = "SMBIOSProductExact";

// An optional SMBIOS key of a description; false when the description gives none.
bool readKey(cPxi1EmbeddedControllerIni& description, bool exact, std::string& text) {
  // A fresh status for each key, so that an absent first key cannot make the second one look
  // absent too.
  tStatus status;
  if (exact) description.GetSMBIOSProductExact(text, status);
  else description.GetSMBIOSProduct(text, status);
  // On false the text must not be used; callers test the result first.
  return !status.isError();
}

void addControllerKeys(tReport& entry, const tDescriptionFile& file) {
  // A file that loaded with an error has no description; the cast of a null pointer gives null,
  // and the entry then gets no key members.
  auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(file.m_Description.get());
  if (controller == nullptr) return;
  for (bool exact : {false, true}) {
    const char* key = exact ? kProductExactKey : kProductKey;
    std::string text;
    if (readKey(*controller, exact, text)) entry.exact(key, text);
    else entry.null(key, "none");
  }
  nKqPxiDriverTools_1_0::cCharBuffer slotPath;
  tStatus status;
  controller->m_PciSlotPath.formatFull(slotPath, status);
  // A path that cannot be formatted is shown as empty text, so the member is there for each loaded
  // description.
  entry.text("pciSlotPath", status.isError() ? "" : slotPath.text(), "PCISlotPath");
}

void addDescriptionFiles(tReport& step) {
  step.array("descriptionFiles", "description files");
  std::string directory;
  tStatus status;
  GetDescriptionDirectory(kPxiEmbeddedController, directory, status);
  if (status.isError()) return;  // the paths above say why
  std::vector<std::string> paths;
  listDescriptionFiles(directory, paths, status);
  // Tests for a nonzero code, not isError, so a warning is shown as well. The loop below still
  // opens whatever paths were listed.
  if (status.getCode() != 0) addStatus(step, "listStatus", status, "listing the directory");
  for (const tDescriptionFile& file : openDescriptionFiles(kPxiEmbeddedController, paths)) {
    tReport& entry = step.item("descriptionFiles");
    addFileMembers(entry, file);
    addControllerKeys(entry, file);
    addMalformedLine(entry, file);
  }
}

// The key by which the description matches the product name, tried in discovery's order.
const char* matchingKey(cPxi1EmbeddedControllerIni& description, const std::string& product) {
  std::string text;
  // The SMBIOSProduct text need only occur somewhere in the product name, in any case; the exact
  // key must equal the whole name, case included. With the product name "ABC-100 Rev B", the text
  // "abc-100" matches here, while "ABC-100" as the exact key does not.
  if (readKey(description, false, text) && containsIgnoreCase(product, text)) return kProductKey;
  if (readKey(description, true, text) && text == product) return kProductExactKey;
  return nullptr;
}

const cPxi1EmbeddedControllerIni* chosenDescription(cDeviceDbManager& manager) {
  try {
    cPxi1EmbeddedControllerIni* description = nullptr;
    if (findControllerDescription(&manager, description)) return description;
  } catch (const kqerr::Exception&) {
    // The verdict below reports the same failure.
  }
  // Null means that nothing matched or that the search raised; no candidate is then marked as
  // chosen.
  return nullptr;
}

void addCandidate(tReport& candidates, cDeviceDbManager& manager, const char* vendor, const char* model,
                  const tSmbiosText& product, const cPxi1EmbeddedControllerIni* chosen) {
  tReport& entry = candidates.item("candidates");
  entry.exact("vendor", vendor).exact("model", model);
  nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
  tStatus status;
  manager.FindEmbeddedController(vendor, model, &found, status);
  auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(found);
  // A failed lookup, or a description of another class, ends the entry with its status; it gets
  // neither "matchedBy" nor "chosen".
  if (status.isError() || controller == nullptr) {
    addStatus(entry, "status", status, "lookup");
    return;
  }
  const char* key = product.m_Read ? matchingKey(*controller, product.m_Text) : nullptr;
  const std::string label = "matches the Product Name by";
  if (key) entry.text("matchedBy", key, label);
  else entry.null("matchedBy", "no key", label);
  // Compared by address, which works because both pointers come from the same manager. Two
  // candidates may both show a matching key, but only the one that the library returned is chosen.
  entry.flag("chosen", controller == chosen);
}

void addCandidates(tReport& step, cDeviceDbManager& manager, const tSmbiosText& product) {
  const cPxi1EmbeddedControllerIni* chosen = chosenDescription(manager);
  cDeviceDbManager::tControllerNames names;
  tStatus status;
  manager.GetEmbeddedControllerList(names, status);
  // Created before the status test, so the report has the array even when the list could not be
  // read.
  step.array("candidates", "descriptions in the order discovery tries them");
  if (status.isError()) {
    addStatus(step, "databaseStatus", status, "description database");
    return;
  }
  for (const auto& name : names) addCandidate(step, manager, name.first, name.second, product, chosen);
}

std::string noneReason(const tSmbiosText& manufacturer, const tSmbiosText& product) {
  // The first condition that fails gives the reason, so with both strings absent the Manufacturer
  // is named. The last line is reached only when both strings were read and the maker fits, which
  // leaves the descriptions as the cause.
  if (!manufacturer.m_Read) return "the SMBIOS table has no Manufacturer string";
  if (!containsIgnoreCase(manufacturer.m_Text, kExpectedVendorName)) {
    return "the Manufacturer does not contain \"" + std::string(kExpectedVendorName) + "\" (in any case)";
  }
  if (!product.m_Read) return "the SMBIOS table has no Product Name string";
  return "no controller description matches the Product Name";
}

void decide(tReport& step, cDeviceDbManager& manager, const tSmbiosText& manufacturer, const tSmbiosText& product,
            tOutcome& outcome) {
  tControllerList item;
  try {
    discoverViaSmbios(item, &manager);
    outcome.m_Result = tOutcome::tResult::kFound;
    outcome.m_Via = "smbios";
    outcome.m_Item = item;
  } catch (const kqerr::Exception& error) {
    // Separates the causes of a real error: with both strings read, the failure is put down to the
    // database, otherwise to the SMBIOS reads.
    const bool stringsRead = manufacturer.m_Read && product.m_Read;
    outcome = outcomeOf(error, error.getCode() == kqveskerr_featureUnsupported ? noneReason(manufacturer, product)
                               : stringsRead ? "the description database failed"
                                             : "reading the SMBIOS strings failed");
  }
  step.text("result", outcomeSummary(outcome));
}

}  // namespace

void explainDescriptionStep(tReport& step, const tSmbiosText& manufacturer, const tSmbiosText& product,
                            tOutcome& outcome) {
  addDescriptionFiles(step);
  tStatus lockStatus;
  cDeviceDbManager manager(lockStatus);
  addCandidates(step, manager, product);
  decide(step, manager, manufacturer, product, outcome);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
