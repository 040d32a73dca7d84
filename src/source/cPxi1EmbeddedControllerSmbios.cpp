// Discovery through SMBIOS and the description database: the machine's System Information
// strings must name the maker, and its Product Name picks the controller description whose
// SMBIOS keys match, first in (vendor, model) order. The description supplies the item.
#include "source/cPxi1EmbeddedControllerSmbios.h"

#include <cstring>
#include <memory>

#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"
#include "err/kqException.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "source/cPxi1EmbeddedControllerSite.h"
#include "source/tProductMatch.h"
#include "source/traceDiscovery.h"

namespace nKqTalvoren_16_2 {

namespace {

const tErrorSite kSiteNoDescription = {kFinderFile, 318, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteOtherMaker = {kFinderFile, 339, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteNotController = {kFinderFile, 387, kComponentName,
                                       "kqveskerr_softwareFaultVESKInternalUseOnly"};
const tErrorSite kSiteStringAbsent = {kFinderFile, 466, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteStringSize = {kFinderFile, 470, kComponentName, "l_Status"};
const tErrorSite kSiteStringRead = {kFinderFile, 484, kComponentName, "l_Status"};

// The manager's own site for a lookup without a manager.
constexpr const char* kManagerFile = kDeviceDbManagerSite;
constexpr uint32_t kManagerMissingLine = 145;

}  // namespace

bool readSmbiosString(uint32_t item, std::string& text, tJsonStatus& status) {
  if (status.isError()) return false;
  nKQSMBIOS_1_1::cKqSmBiosWindowsProvider& provider = nKQSMBIOS_1_1::getSmBiosProvider();
  uint32_t size = 0;
  tStatus l_Status;
  provider.getString(item, nullptr, &size, l_Status);
  if (l_Status.getCode() == kStatusSmbiosStringAbsent) {
    status.setFromSite(kqveskerr_featureUnsupported, kSiteStringAbsent);
    return false;
  }
  if (l_Status.getCode() != kStatusSmbiosBufferTooSmall) {
    status.setFromSite(l_Status.getCode(), kSiteStringSize);
    return false;
  }

  std::unique_ptr<char[]> buffer(new char[size]);
  l_Status.clear();
  provider.getString(item, buffer.get(), &size, l_Status);
  if (l_Status.getCode() != 0) {
    status.setFromSite(l_Status.getCode(), kSiteStringRead);
    return false;
  }
  // The provider stores the NUL; the search keeps the copy inside the buffer all the same.
  const void* nul = std::memchr(buffer.get(), 0, size);
  text.assign(buffer.get(), nul ? static_cast<const char*>(nul) - buffer.get() : size);
  return true;
}

std::string readSmbiosString(uint32_t item) {
  tJsonStatus status;
  std::string text;
  readSmbiosString(item, text, status);
  raiseIfError(status);
  return text;
}

bool findControllerDescription(cDeviceDbManager* manager, cPxi1EmbeddedControllerIni*& description,
                               tJsonStatus& status) {
  if (status.isError()) return false;
  std::string manufacturer;
  readSmbiosString(nKQSMBIOS_1_1::kItemManufacturer, manufacturer, status);
  traceSmbiosString("smbios.manufacturer", manufacturer, status);
  if (status.isError()) return false;
  const bool namesMaker = containsIgnoreCase(manufacturer, kExpectedVendorName);
  traceManufacturer(manufacturer, namesMaker);
  if (!namesMaker) {
    status.setFromSite(kqveskerr_featureUnsupported, kSiteOtherMaker);
    return false;
  }
  std::string product;
  readSmbiosString(nKQSMBIOS_1_1::kItemProductName, product, status);
  traceSmbiosString("smbios.product", product, status);
  if (status.isError()) return false;

  if (manager == nullptr) {
    tStatus missing;
    missing.set(kStatusUnexpectedFailure, kManagerFile, kManagerMissingLine);
    status.mergeRecord(missing);
    return false;
  }
  cDeviceDbManager::tControllerNames controllers;
  tStatus listStatus;
  manager->GetEmbeddedControllerList(controllers, listStatus);
  if (listStatus.isError()) {
    status.mergeRecord(listStatus);
    return false;
  }

  // The list is in key order, so the first match is the first in (vendor, model) order. The
  // list has just brought the directory up to date, and a refresh could only add descriptions
  // with new keys, so the lookups of the listed pairs skip the directory check: one check per
  // discovery instead of one before each lookup.
  for (const auto& names : controllers) {
    nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
    tStatus findStatus;
    manager->FindListedEmbeddedController(names.first, names.second, &found, findStatus);
    if (findStatus.isError()) {
      status.mergeRecord(findStatus);
      return false;
    }
    auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(found);
    if (controller == nullptr) {
      status.setFromSite(kqveskerr_softwareFaultVESKInternalUseOnly, kSiteNotController);
      return false;
    }
    const tProductMatch match = matchProduct(*controller, product, status);
    if (status.isError()) return false;
    traceDescription(*controller, names.first, names.second, match, product);
    if (match.m_MatchedKey != nullptr) {
      description = controller;
      return true;
    }
  }
  // No description matched, but one that could not be read might have: that is no "none".
  manager->GetUnreadDescriptionFailure(status);
  return false;
}

bool findControllerDescription(cDeviceDbManager* manager, cPxi1EmbeddedControllerIni*& description) {
  tJsonStatus status;
  const bool found = findControllerDescription(manager, description, status);
  raiseIfError(status);
  return found;
}

void discoverViaSmbios(tControllerList& list, cDeviceDbManager* manager, tJsonStatus& status) {
  if (status.isError()) return;
  cPxi1EmbeddedControllerIni* description = nullptr;
  if (!findControllerDescription(manager, description, status)) {
    if (!status.isError()) status.setFromSite(kqveskerr_featureUnsupported, kSiteNoDescription);
    return;
  }

  nKqPxiDriverTools_1_0::cSlotPath slotPath;
  tStatus copyStatus;
  slotPath.assign(description->m_PciSlotPath, copyStatus);
  if (copyStatus.isError()) {
    status.mergeRecord(copyStatus);
    return;
  }
  if (!keepSlotPath(list, slotPath, status)) return;

  tStatus vendorStatus;
  description->GetVendor(list.m_Vendor, vendorStatus);
  if (vendorStatus.isError()) {
    status.mergeRecord(vendorStatus);
    return;
  }
  tStatus modelStatus;
  description->GetModel(list.m_Model, modelStatus);
  if (modelStatus.isError()) status.mergeRecord(modelStatus);
}

void discoverViaSmbios(tControllerList& list, cDeviceDbManager* manager) {
  tJsonStatus status;
  discoverViaSmbios(list, manager, status);
  raiseIfError(status);
}

}  // namespace nKqTalvoren_16_2
