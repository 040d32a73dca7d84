// The rules of each description kind: the rows of its keys (tDescriptionKeys.h), which its
// description class reads, in the class's order. Unlike the class, which stops at the first
// failure, every row is checked, so that an author sees every problem at once.
#include <algorithm>
#include <cstdio>

#include "lintFileChecks.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "pxihardwaredatabase/tDescriptionKeys.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

// Whether the slot path reads back as written, in any of the forms the parser takes.
bool readsBack(const std::string& text, const nKqPxiDriverTools_1_0::cSlotPath& path, const std::string& elements) {
  // Three spellings count as the same path: with root 0 and the elements `1C,00`, the text may be
  // `1C,00`, `MR00:1C,00` or `0:1C,00`. The root is hexadecimal after `MR` and decimal without it,
  // so root 10 is `MR0A:` or `10:`.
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

// What a row's value must be, once the file gives it.
void checkValue(const tDescriptionKeyRule& row, tFileChecks& checks, const std::string& section,
                const std::string& value, int32_t line) {
  const std::string key = row.m_Key;
  const std::vector<std::string> allowed(row.m_Allowed, row.m_Allowed + allowedValueCount(row));
  if (row.m_Form == tKeyForm::kSlotPath) {
    checkSlotPath(checks, section, key, value, line);
  } else if (row.m_Form == tKeyForm::kNumber) {
    uint32_t number = 0;
    tStatus status;
    checks.iniFile().GetU32(section.c_str(), key.c_str(), number, status);
    if (status.getCode() == kStatusKeyNotFound) return;  // a blank value counts as none
    if (status.isError()) {
      std::string expected;
      for (size_t i = 0; i < allowed.size(); ++i) {
        expected += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") + allowed[i];
      }
      checks.error(line, "notANumber",
                   quoted(key + " = " + value) + " in [" + section + "]: not an unsigned decimal number" +
                       (expected.empty() ? "" : "; expected " + expected),
                   &section, &key, &value);
    } else if (!allowed.empty()) {
      checks.allow(section, key, std::to_string(number), line, allowed);
    }
  } else if (row.m_Form == tKeyForm::kYesNo && row.m_Site.m_Code == 0) {
    // The class takes any value, so another one is no error, but likely not what was meant.
    if (isAllowedValue(row, value)) return;
    const std::string on = quoted(allowed[0]);
    const std::string off = quoted(allowed[1]);
    checks.warning(line, "valueNotAllowed",
                   quoted(key + " = " + value) + " in [" + section + "]: only " + on + " sets the flag, so this reads as " +
                       off + "; write " + on + " or " + off,
                   &section, &key, &value);
  } else if (!allowed.empty()) {
    checks.allow(section, key, value, line, allowed);
  }
}

std::string kindMeaning(int32_t kind) {
  const tDescriptionKind* row = findDescriptionKind(kind);
  return row ? row->m_Meaning : "";
}

// The kind whose row requires a key that this row forbids; 0 for none.
int32_t kindRequiring(const tDescriptionKeyRule& forbidden) {
  for (const tDescriptionKeyRule& row : kDescriptionKeys) {
    if (row.m_Need == tKeyNeed::kRequired && std::string(row.m_Section) == forbidden.m_Section &&
        std::string(row.m_Key) == forbidden.m_Key) {
      return row.m_Kinds;
    }
  }
  return 0;
}

// Whether some kind forbids what this row requires: the key that tells those kinds apart.
bool tellsKindsApart(const tDescriptionKeyRule& required) {
  for (const tDescriptionKeyRule& row : kDescriptionKeys) {
    if (row.m_Need == tKeyNeed::kForbidden && std::string(row.m_Section) == required.m_Section &&
        std::string(row.m_Key) == required.m_Key) {
      return true;
    }
  }
  return false;
}

// The names of the kinds' rows: each section with its keys in row order (the sections of a row
// read once per name are added as the names are found).
void addKnownNames(int32_t kinds, tKnownNames& known) {
  for (const tDescriptionKeyRule& row : kDescriptionKeys) {
    if ((row.m_Kinds & kinds) == 0 || row.m_Condition == tKeyCondition::kPerName) continue;
    std::vector<std::string>& keys = known[row.m_Section];
    if (std::find(keys.begin(), keys.end(), row.m_Key) == keys.end()) keys.push_back(row.m_Key);
  }
}

// The rows of one kind, in its class's order. Unlike the class, every row is checked.
void checkRows(int32_t kind, tFileChecks& checks, tKnownNames& known) {
  bool opens = true;  // as far as the rows checked on opening see
  for (const tDescriptionKeyRule& row : kDescriptionKeys) {
    if (!isKeyOfKind(row, kind)) continue;
    const std::string section = row.m_Section;
    const std::string key = row.m_Key;
    std::string value;
    int32_t line = 0;
    std::string consequence;
    int32_t near = 0;
    if (row.m_Condition != tKeyCondition::kAlways) {
      const tDescriptionKeyRule& other = descriptionKey(row.m_Other);
      const std::string otherSection = other.m_Section;
      const std::string otherKey = other.m_Key;
      std::string otherValue;
      if (!checks.lookUp(otherSection, otherKey, otherValue, near)) {
        if (row.m_Condition == tKeyCondition::kWith && checks.lookUp(section, key, value, line)) {
          checks.warning(line, "ignoredKey",
                         quoted(key) + " in [" + section + "] is read only together with " + quoted(otherKey) +
                             ", which is not given; add " + quoted(otherKey) + " or remove the key",
                         &section, &key, &value);
        }
        continue;
      }
      if (row.m_Condition == tKeyCondition::kPerName) {
        // The names as the INI file class splits the list.
        tStringList names;
        tStatus status;
        checks.iniFile().GetStringList(otherSection.c_str(), otherKey.c_str(), names, status);
        for (const std::string& name : names) {
          const std::string named = section + name;
          known[named] = {key};
          if (checks.require(named, key, value, line, quoted(otherKey) + " names the port " + quoted(name), near)) {
            checkValue(row, checks, named, value, line);
          }
        }
        continue;
      }
      consequence = "it is required with " + quoted(otherKey);
    }
    switch (row.m_Need) {
      case tKeyNeed::kRequired: {
        if (tellsKindsApart(row)) {
          // "chassis with star system timing" -> "chassis descriptions with star system timing need it"
          std::string meaning = kindMeaning(kind);
          consequence = meaning.insert(std::min(meaning.find(' '), meaning.size()), " descriptions") + " need it";
        }
        const bool given = checks.require(section, key, value, line, consequence, near);
        if (given) checkValue(row, checks, section, value, line);
        if (row.m_Form == tKeyForm::kPresence) opens = given && opens;
        break;
      }
      case tKeyNeed::kOptional:
        if (checks.lookUp(section, key, value, line)) checkValue(row, checks, section, value, line);
        break;
      case tKeyNeed::kForbidden:
        if (checks.lookUp(section, key, value, line)) {
          checks.error(line, "keyNotAllowed",
                       quoted(key) + " in [" + section + "]: a " + kindMeaning(kind) +
                           " must not have it; remove it, or check the file as a " +
                           kindMeaning(kindRequiring(row)),
                       &section, &key, &value);
          opens = false;
        }
        break;
      case tKeyNeed::kScanned:
        // The class opens the file without it; the database's scan reads it next, and a
        // description without it fails the scan of the whole directory.
        checks.require(section, key, value, line,
                       opens ? "the database's scan of the whole directory fails at this file" : "");
        break;
    }
  }
}

tDeviceKind controllerRules(tFileChecks& checks, tKnownNames& known) {
  known.clear();
  addKnownNames(kPxiEmbeddedController, known);
  checkRows(kPxiEmbeddedController, checks, known);
  bool usable = false;
  for (tDescriptionKeyId id : {kControllerSmbiosProduct, kControllerSmbiosProductExact}) {
    std::string value;
    int32_t line = 0;
    usable = usable || (checks.lookUp(descriptionKey(id).m_Section, descriptionKey(id).m_Key, value, line) &&
                        !value.empty());
  }
  // Controller descriptions serve SMBIOS discovery alone (the driver step reads none), so one it
  // cannot match is dead weight the author did not mean. Only worth saying of a file that
  // loads; until then the errors say more.
  if (!usable && checks.errorCount() == 0) {
    const std::string section = descriptionKey(kControllerSmbiosProduct).m_Section;
    checks.error(
        checks.headerLine(section), "noSmbiosKey",
        "SMBIOS discovery can never find this description: neither `SMBIOSProduct` nor `SMBIOSProductExact` in "
        "[Controller] has a value; add `SMBIOSProduct = TEXT` with a text the machine's SMBIOS Product Name "
        "contains (kqtarvol-probe --explain shows that name)",
        &section);
  }
  return kPxiEmbeddedController;
}

tDeviceKind kindRules(tDeviceKind kind, tFileChecks& checks, tKnownNames& known) {
  known.clear();
  addKnownNames(kind, known);
  checkRows(kind, checks, known);
  return kind;
}

// The shared PXI Express directory: each file by its own ModuleStyle.
tDeviceKind moduleRules(tFileChecks& checks, tKnownNames& known) {
  const tDescriptionKeyRule& embedded = descriptionKey(kPxieStyle);
  const tDescriptionKeyRule& remote = descriptionKey(kRemoteStyle);
  const std::string section = embedded.m_Section;
  const std::string key = embedded.m_Key;
  std::string style;
  int32_t line = 0;
  if (checks.lookUp(section, key, style, line)) {
    if (isAllowedValue(embedded, style)) return kindRules(kPxieEmbeddedController, checks, known);
    if (isAllowedValue(remote, style)) return kindRules(kPxieRemoteController, checks, known);
    std::vector<std::string> styles(embedded.m_Allowed, embedded.m_Allowed + allowedValueCount(embedded));
    styles.insert(styles.end(), remote.m_Allowed, remote.m_Allowed + allowedValueCount(remote));
    checks.allow(section, key, style, line, styles);
  } else {
    checks.require(section, key, style, line);
  }
  // Vendor and model are where either kind has them.
  for (tDescriptionKeyId id : {kPxieVendor, kPxieModel}) {
    std::string value;
    checks.require(descriptionKey(id).m_Section, descriptionKey(id).m_Key, value, line);
  }
  known.clear();
  addKnownNames(kModuleByStyle, known);
  return kModuleByStyle;
}

tDeviceKind chassisRules(tDeviceKind kind, tFileChecks& checks, tKnownNames& known) {
  known.clear();
  addKnownNames(kChassisByStarList, known);
  if (kind == kChassisByStarList) {
    const tDescriptionKeyRule& starList = descriptionKey(kStarTimingList);
    std::string value;
    int32_t line = 0;
    kind = checks.lookUp(starList.m_Section, starList.m_Key, value, line) ? kChassisWithStarTiming
                                                                          : kChassisWithoutStarTiming;
  }
  checkRows(kind, checks, known);
  return kind;
}

// A file of no known directory: the kind its sections name.
tDeviceKind kindByContent(tFileChecks& checks) {
  if (checks.hasSection(descriptionKey(kControllerType).m_Section)) return kPxiEmbeddedController;
  if (checks.hasSection(descriptionKey(kPxieStyle).m_Section) || checks.hasSection(descriptionKey(kPxieVendor).m_Section)) {
    return kModuleByStyle;
  }
  const tDescriptionKeyRule& starList = descriptionKey(kStarTimingList);
  const tDescriptionKeyRule& triggerList = descriptionKey(kStarTimingTriggerBusList);
  if (checks.hasSection(starList.m_Section)) {
    std::string value;
    int32_t line = 0;
    const bool description = checks.lookUp(triggerList.m_Section, triggerList.m_Key, value, line) ||
                             checks.lookUp(starList.m_Section, starList.m_Key, value, line);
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

const tDescriptionKeyRule& modelKeyOf(tDeviceKind kind) {
  switch (kind) {
    case kPxiEmbeddedController:
      return descriptionKey(kControllerModel);
    case kPxieEmbeddedController:
    case kModuleByStyle:
      return descriptionKey(kPxieModel);
    case kPxieRemoteController:
      return descriptionKey(kRemoteModel);
    case kPxieChassisDriver:
      return descriptionKey(kChassisDriverModel);
    default:
      return descriptionKey(kChassisModel);
  }
}

tDeviceKind checkKindRules(tDeviceKind kind, tFileChecks& checks, tKnownNames& known) {
  if (kind == kByContent) kind = kindByContent(checks);
  switch (kind) {
    case kPxiEmbeddedController:
      return controllerRules(checks, known);
    case kPxieEmbeddedController:
    case kPxieRemoteController:
    case kPxieChassisDriver:
      return kindRules(kind, checks, known);
    case kModuleByStyle:
      return moduleRules(checks, known);
    default:
      return chassisRules(kind, checks, known);
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
