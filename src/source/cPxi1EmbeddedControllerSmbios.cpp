// Discovery through SMBIOS and the description database: the machine's System Information
// strings must name the maker, and its Product Name picks the controller description whose
// SMBIOS keys match, first in (vendor, model) order. The description supplies the item.
#include "source/cPxi1EmbeddedControllerSmbios.h"

#include <cstring>
#include <locale>
#include <memory>

#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"
#include "err/kqException.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "source/tProductMatch.h"
#include "source/traceDiscovery.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr const char* kFinderFile = "source\\cPxi1EmbeddedController";
const tErrorSite kSiteNoDescription = {kFinderFile, 318, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteOtherMaker = {kFinderFile, 339, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteNotController = {kFinderFile, 387, kComponentName,
                                       "kqveskerr_softwareFaultVESKInternalUseOnly"};
const tErrorSite kSiteStringAbsent = {kFinderFile, 466, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteStringSize = {kFinderFile, 470, kComponentName, "l_Status"};
const tErrorSite kSiteStringRead = {kFinderFile, 484, kComponentName, "l_Status"};

// The manager's own site for a lookup without a manager.
constexpr const char* kManagerFile = "pxihardwaredatabase\\cdevicedbmanager";
constexpr uint32_t kManagerMissingLine = 145;

}  // namespace

void toLowerInPlace(std::string& text) {
  if (text.empty()) return;
  // The facet's char overload takes every byte value, where std::tolower(int) would not.
  const std::ctype<char>& classification = std::use_facet<std::ctype<char>>(std::locale());
  classification.tolower(&text[0], &text[0] + text.size());
}

bool containsIgnoreCase(const std::string& text, const std::string& pattern) {
  std::string lowerText = text;
  std::string lowerPattern = pattern;
  toLowerInPlace(lowerText);
  toLowerInPlace(lowerPattern);
  if (lowerText.empty() || lowerPattern.empty()) return false;
  return lowerText.find(lowerPattern) != std::string::npos;
}

std::string readSmbiosString(uint32_t item) {
  nKQSMBIOS_1_1::cKqSmBiosWindowsProvider& provider = nKQSMBIOS_1_1::getSmBiosProvider();
  uint32_t size = 0;
  tStatus l_Status;
  provider.getString(item, nullptr, &size, l_Status);
  if (l_Status.getCode() == kStatusSmbiosStringAbsent) raiseAtSite(kqveskerr_featureUnsupported, kSiteStringAbsent);
  if (l_Status.getCode() != kStatusSmbiosBufferTooSmall) raiseAtSite(l_Status.getCode(), kSiteStringSize);

  std::unique_ptr<char[]> buffer(new char[size]);
  l_Status.clear();
  provider.getString(item, buffer.get(), &size, l_Status);
  if (l_Status.getCode() != 0) raiseAtSite(l_Status.getCode(), kSiteStringRead);
  // The provider stores the NUL; the search keeps the copy inside the buffer all the same.
  const void* nul = std::memchr(buffer.get(), 0, size);
  return std::string(buffer.get(), nul ? static_cast<const char*>(nul) - buffer.get() : size);
}

bool findControllerDescription(cDeviceDbManager* manager, cPxi1EmbeddedControllerIni*& description) {
  const std::string manufacturer = readTracedSmbiosString(nKQSMBIOS_1_1::kItemManufacturer, "smbios.manufacturer");
  const bool namesMaker = containsIgnoreCase(manufacturer, kExpectedVendorName);
  traceManufacturer(manufacturer, namesMaker);
  if (!namesMaker) {
    raiseAtSite(kqveskerr_featureUnsupported, kSiteOtherMaker);
  }
  const std::string product = readTracedSmbiosString(nKQSMBIOS_1_1::kItemProductName, "smbios.product");

  if (manager == nullptr) {
    tStatus status;
    status.set(kStatusUnexpectedFailure, kManagerFile, kManagerMissingLine);
    raiseRecord(status);
  }
  cDeviceDbManager::tControllerNames controllers;
  tStatus listStatus;
  manager->GetEmbeddedControllerList(controllers, listStatus);
  raiseIfError(listStatus);

  // The list is in key order, so the first match is the first in (vendor, model) order. The
  // list has just brought the directory up to date, and a refresh could only add descriptions
  // with new keys, so the lookups of the listed pairs skip the directory check: one check per
  // discovery instead of one before each lookup.
  for (const auto& names : controllers) {
    nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
    tStatus findStatus;
    manager->FindListedEmbeddedController(names.first, names.second, &found, findStatus);
    raiseIfError(findStatus);
    auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(found);
    if (controller == nullptr) raiseAtSite(kqveskerr_softwareFaultVESKInternalUseOnly, kSiteNotController);
    const tProductMatch match = matchProduct(*controller, product);
    traceDescription(*controller, names.first, names.second, match, product);
    if (match.m_MatchedKey != nullptr) {
      description = controller;
      return true;
    }
  }
  return false;
}

void discoverViaSmbios(tControllerList& list, cDeviceDbManager* manager) {
  cPxi1EmbeddedControllerIni* description = nullptr;
  if (!findControllerDescription(manager, description)) raiseAtSite(kqveskerr_featureUnsupported, kSiteNoDescription);

  nKqPxiDriverTools_1_0::cSlotPath slotPath;
  tStatus copyStatus;
  slotPath.assign(description->m_PciSlotPath, copyStatus);
  raiseIfError(copyStatus);
  std::string elements;
  tStatus formatStatus;
  slotPath.formatElements(elements, formatStatus);
  raiseIfError(formatStatus);
  list.m_SlotPath = elements;  // the root byte is not kept

  tStatus vendorStatus;
  description->GetVendor(list.m_Vendor, vendorStatus);
  raiseIfError(vendorStatus);
  tStatus modelStatus;
  description->GetModel(list.m_Model, modelStatus);
  raiseIfError(modelStatus);
}

}  // namespace nKqTalvoren_16_2
