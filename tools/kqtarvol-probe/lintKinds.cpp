// The rules of each description kind: the keys its description class reads, required or not,
// with the values it allows, in the order the class reads them. Unlike the class, which stops
// at the first failure, every rule is checked, so that an author sees every problem at once.
#include <cstdio>

#include "lintFileChecks.h"
#include "pxidrivertools/slotpath/cSlotPath.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

const std::string kController = "Controller";
const std::string kEmbedded = "Embedded";
const std::string kModuleParams = "ModuleParams";
const std::string kModuleId = "ModuleId";
const std::string kUpstreamPort = "UpstreamPort";
const std::string kChassis = "Chassis";
const std::string kStarList = "StarSystemTimingSetList";
const std::string kTriggerList = "TriggerBusList";

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

// Whether the slot path reads back as written, in any of the forms the parser takes.
bool readsBack(const std::string& text, const nKqPxiDriverTools_1_0::cSlotPath& path, const std::string& elements) {
  char root[8];
  std::snprintf(root, sizeof root, "MR%02X:", path.getRoot());
  const std::string written = upper(text);
  return written == elements || written == root + elements ||
         written == std::to_string(path.getRoot()) + ":" + elements;
}

void checkSlotPath(tFileChecks& checks, const std::string& section, const std::string& key, const std::string& text,
                   int32_t line) {
  nKqPxiDriverTools_1_0::cSlotPath path;
  tStatus status;
  path.parse(text.c_str(), status);
  if (status.isError()) {
    checks.error(
        line, "badSlotPath",
        quoted(key + " = " + text) + " in [" + section + "]: not a slot path; write it as `MR00:1C,00` or `1C,00`",
        &section, &key, &text);
    return;
  }
  std::string elements;
  path.formatElements(elements, status);
  if (text.empty()) {
    checks.warning(line, "emptySlotPath",
                   quoted(key) + " in [" + section +
                       "] is empty: the host gets an empty slot path; give the controller's slot, such as `MR00:1C,00`",
                   &section, &key, &text);
  } else if (!status.isError() && !readsBack(text, path, elements)) {
    // The host gets the slot it reads as, not the one written: a wrong answer, not a style issue.
    checks.error(line, "slotPathReadsDifferently",
                 quoted(key + " = " + text) + " in [" + section + "] reads back as slot " + quoted(elements) +
                     ", which is what the host gets; write the slot meant with hexadecimal digits (0-9, A-F)",
                 &section, &key, &text);
  }
}

tDeviceKind controllerRules(tFileChecks& checks, tKnownNames& known) {
  known = {
      {kController,
       {"Type", "Vendor", "Model", "SMBIOSProduct", "SMBIOSProductExact", "IsUnknownController", "GPIBPortSlotPath"}},
      {kEmbedded, {"PCISlotPath"}}};
  std::string value;
  int32_t line = 0;
  if (checks.require(kController, "Type", value, line)) checks.allow(kController, "Type", value, line, {"Embedded"});
  if (checks.require(kEmbedded, "PCISlotPath", value, line))
    checkSlotPath(checks, kEmbedded, "PCISlotPath", value, line);
  checks.require(kController, "Vendor", value, line);
  checks.require(kController, "Model", value, line);
  if (checks.lookUp(kController, "IsUnknownController", value, line) && value != "Yes" && value != "No") {
    const std::string key = "IsUnknownController";
    checks.warning(line, "valueNotAllowed",
                   quoted(key + " = " + value) +
                       " in [Controller]: only `Yes` sets the flag, so this reads as `No`; write `Yes` or `No`",
                   &kController, &key, &value);
  }
  bool usable = false;
  for (const char* key : {"SMBIOSProduct", "SMBIOSProductExact"}) {
    usable = usable || (checks.lookUp(kController, key, value, line) && !value.empty());
  }
  // Controller descriptions serve SMBIOS discovery alone (the driver step reads none), so one it
  // cannot match is dead weight the author did not mean. Only worth saying of a file that
  // loads; until then the errors say more.
  if (!usable && checks.errorCount() == 0) {
    checks.error(
        checks.headerLine(kController), "noSmbiosKey",
        "SMBIOS discovery can never find this description: neither `SMBIOSProduct` nor `SMBIOSProductExact` in "
        "[Controller] has a value; add `SMBIOSProduct = TEXT` with a text the machine's SMBIOS Product Name "
        "contains (kqtarvol-probe --explain shows that name)",
        &kController);
  }
  return kPxiEmbeddedController;
}

void moduleIdRules(tFileChecks& checks) {
  std::string value;
  int32_t line = 0;
  checks.require(kModuleId, "Vendor", value, line);
  checks.require(kModuleId, "Model", value, line);
}

tDeviceKind pxieControllerRules(tFileChecks& checks, tKnownNames& known) {
  known = {{kModuleParams, {"ModuleStyle"}}, {kModuleId, {"Vendor", "Model", "GPIBPortSlotPath"}}};
  std::string value;
  int32_t line = 0;
  if (checks.require(kModuleParams, "ModuleStyle", value, line)) {
    checks.allow(kModuleParams, "ModuleStyle", value, line, {"Embedded"});
  }
  moduleIdRules(checks);
  return kPxieEmbeddedController;
}

void linkWidthRule(tFileChecks& checks) {
  const std::string key = "LinkWidthPerLabel";
  std::string value;
  int32_t line = 0;
  if (!checks.lookUp(kModuleParams, key, value, line)) return;
  uint32_t width = 0;
  tStatus status;
  checks.iniFile().GetU32(kModuleParams.c_str(), key.c_str(), width, status);
  if (status.getCode() == kStatusKeyNotFound) return;  // a blank value counts as none
  const std::vector<std::string> widths = {"1", "4", "8", "16"};
  if (status.isError()) {
    checks.error(
        line, "notANumber",
        quoted(key + " = " + value) + " in [ModuleParams]: not an unsigned decimal number; expected 1, 4, 8 or 16",
        &kModuleParams, &key, &value);
  } else {
    checks.allow(kModuleParams, key, std::to_string(width), line, widths);
  }
}

tDeviceKind remoteControllerRules(tFileChecks& checks, tKnownNames& known) {
  known = {{kModuleParams, {"ModuleStyle", "Integrated", "DownstreamPorts", "Labels", "LinkWidthPerLabel"}},
           {kModuleId, {"Vendor", "Model", "AssemblyPartNumber"}},
           {kUpstreamPort, {"TraversalMap"}}};
  std::string value;
  int32_t line = 0;
  if (checks.require(kModuleParams, "ModuleStyle", value, line)) {
    checks.allow(kModuleParams, "ModuleStyle", value, line, {"Remote"});
  }
  moduleIdRules(checks);
  if (checks.lookUp(kModuleParams, "Integrated", value, line)) {
    checks.allow(kModuleParams, "Integrated", value, line, {"Yes", "No"});
  }
  checks.require(kUpstreamPort, "TraversalMap", value, line);
  if (!checks.lookUp(kModuleParams, "DownstreamPorts", value, line)) {
    for (const std::string key : {"Labels", "LinkWidthPerLabel"}) {
      if (!checks.lookUp(kModuleParams, key, value, line)) continue;
      checks.warning(line, "ignoredKey",
                     quoted(key) +
                         " in [ModuleParams] is read only together with `DownstreamPorts`, which is not given; add "
                         "`DownstreamPorts` or remove the key",
                     &kModuleParams, &key, &value);
    }
    return kPxieRemoteController;
  }
  // The port names as the INI file class splits the list.
  tStringList ports;
  tStatus status;
  checks.iniFile().GetStringList(kModuleParams.c_str(), "DownstreamPorts", ports, status);
  const int32_t portsLine = line;
  for (const std::string& port : ports) {
    const std::string section = "DownstreamPort" + port;
    known[section] = {"TraversalMap"};
    checks.require(section, "TraversalMap", value, line, "`DownstreamPorts` names the port " + quoted(port), portsLine);
  }
  checks.require(kModuleParams, "Labels", value, line, "it is required with `DownstreamPorts`", portsLine);
  linkWidthRule(checks);
  return kPxieRemoteController;
}

// The shared PXI Express directory: each file by its own ModuleStyle.
tDeviceKind moduleRules(tFileChecks& checks, tKnownNames& known) {
  std::string style;
  int32_t line = 0;
  if (checks.lookUp(kModuleParams, "ModuleStyle", style, line)) {
    if (style == "Embedded") return pxieControllerRules(checks, known);
    if (style == "Remote") return remoteControllerRules(checks, known);
    checks.allow(kModuleParams, "ModuleStyle", style, line, {"Embedded", "Remote"});
  } else {
    checks.require(kModuleParams, "ModuleStyle", style, line);
  }
  moduleIdRules(checks);
  known = {{kModuleParams, {"ModuleStyle", "Integrated", "DownstreamPorts", "Labels", "LinkWidthPerLabel"}},
           {kModuleId, {"Vendor", "Model", "GPIBPortSlotPath", "AssemblyPartNumber"}},
           {kUpstreamPort, {"TraversalMap"}}};
  return kModuleByStyle;
}

tDeviceKind chassisDriverRules(tFileChecks& checks, tKnownNames& known) {
  known = {{kChassis, {"Vendor", "Model"}}};
  std::string value;
  int32_t line = 0;
  checks.require(kChassis, "Vendor", value, line);
  checks.require(kChassis, "Model", value, line);
  return kPxieChassisDriver;
}

tDeviceKind chassisRules(tDeviceKind kind, tFileChecks& checks, tKnownNames& known) {
  known = {{kChassis, {"Vendor", "Model", kStarList, kTriggerList}}};
  std::string value;
  int32_t line = 0;
  const bool hasStarList = checks.lookUp(kChassis, kStarList, value, line);
  if (kind == kChassisByStarList) kind = hasStarList ? kChassisWithStarTiming : kChassisWithoutStarTiming;
  bool opens = true;
  if (kind == kChassisWithStarTiming) {
    opens = checks.require(kChassis, kStarList, value, line, "chassis descriptions with star system timing need it") &&
            opens;
  } else if (hasStarList) {
    checks.error(line, "keyNotAllowed",
                 quoted(kStarList) +
                     " in [Chassis]: a chassis without star system timing must not have it; remove it, or check the "
                     "file as a chassis with star system timing",
                 &kChassis, &kStarList, &value);
    opens = false;
  }
  opens = checks.require(kChassis, kTriggerList, value, line) && opens;
  // The class opens the file without these two; the database's scan reads them next, and a
  // description without them fails the scan of the whole directory.
  const std::string consequence = opens ? "the database's scan of the whole directory fails at this file" : "";
  checks.require(kChassis, "Vendor", value, line, consequence);
  checks.require(kChassis, "Model", value, line, consequence);
  return kind;
}

// A file of no known directory: the kind its sections name.
tDeviceKind kindByContent(tFileChecks& checks) {
  if (checks.hasSection(kController)) return kPxiEmbeddedController;
  if (checks.hasSection(kModuleParams) || checks.hasSection(kModuleId)) return kModuleByStyle;
  if (checks.hasSection(kChassis)) {
    std::string value;
    int32_t line = 0;
    const bool description =
        checks.lookUp(kChassis, kTriggerList, value, line) || checks.lookUp(kChassis, kStarList, value, line);
    return description ? kChassisByStarList : kPxieChassisDriver;
  }
  return kPxiEmbeddedController;
}

std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

// The last name of a directory path, without the separators after it.
std::string lastName(const std::string& directory) {
  std::string name = directory;
  while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// The kinds whose directory has that last name: more than one kind share the PXI Express one,
// whose files then take the kind their ModuleStyle says (kModuleByStyle).
tDeviceKind directoryKind(const std::string& directory) {
  int32_t kinds = 0;
  for (const tDescriptionKind& row : kDescriptionKinds) {
    if (row.m_Directory != nullptr && lowerCase(lastName(row.m_Directory)) == lowerCase(lastName(directory))) {
      kinds |= row.m_Kind;
    }
  }
  return kinds == 0 ? kByContent : static_cast<tDeviceKind>(kinds);
}

tDeviceKind checkKindRules(tDeviceKind kind, tFileChecks& checks, tKnownNames& known) {
  if (kind == kByContent) kind = kindByContent(checks);
  switch (kind) {
    case kPxiEmbeddedController:
      return controllerRules(checks, known);
    case kPxieEmbeddedController:
      return pxieControllerRules(checks, known);
    case kPxieRemoteController:
      return remoteControllerRules(checks, known);
    case kModuleByStyle:
      return moduleRules(checks, known);
    case kPxieChassisDriver:
      return chassisDriverRules(checks, known);
    default:
      return chassisRules(kind, checks, known);
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
