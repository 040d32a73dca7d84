// The keys of each description kind, one row each: where the key is, whether the kind needs it,
// the values it allows and where a failure of its own check is recorded. The description classes
// and the database read and check their keys through these rows, and the probe's linter checks
// files against the same rows, so adding a key is a row here (and, for a value the host gets,
// the class's member that keeps it).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "err/kqStatusCodes.h"
#include "pxihardwaredatabase/tDescriptionSites.h"
#include "pxihardwaredatabase/tDeviceKind.h"

namespace nKqTalvoren_16_2 {

enum class tKeyNeed {
  kRequired,   // a file without it does not load as the kind
  kOptional,   // may be left out
  kScanned,    // read by the database's scan once the file has opened: a file without it fails the
               // scan of its whole directory
  kForbidden,  // a file with it does not load as the kind
};

enum class tKeyForm {
  kText,
  kList,      // a comma-separated list
  kNumber,    // an unsigned decimal number
  kSlotPath,  // a PCI slot path, parsed by the class
  kYesNo,     // the first allowed value sets the flag; without a site of its own any other value
              // reads as the second
  kPresence,  // only whether the key is there counts, checked by the database on the opened file
};

// Where a row's own check fails: a value it does not allow, or (kPresence) the key missing, or
// there when forbidden. No code: the row has no check of its own beyond the read.
struct tKeySite {
  int32_t m_Code;
  const char* m_File;
  uint32_t m_Line;
};

// Whether a row is read at all: always, only when another row's key is given, or once per name
// of another row's list, in the section its own section text starts followed by the name.
enum class tKeyCondition { kAlways, kWith, kPerName };

#define KQ_KEY_SITE(code, file, line) tKeySite{code, file, line}
#define KQ_NO_KEY_SITE tKeySite{0, nullptr, 0}
#define KQ_KEY_ALWAYS tKeyCondition::kAlways, kNoOtherKey
#define KQ_KEY_WITH(id) tKeyCondition::kWith, id
#define KQ_KEY_PER_NAME(id) tKeyCondition::kPerName, id

// X(id, kinds, section, key, need, form, site, condition, allowed values or nullptr), in the order
// each kind's class reads them.
#define KQ_DESCRIPTION_KEYS(X)                                                                                      \
  X(kControllerType, kPxiEmbeddedController, "Controller", "Type", kRequired, kText,                                \
    KQ_KEY_SITE(kStatusInvalidNumber, kPxi1EmbeddedControllerIniSite, 211), KQ_KEY_ALWAYS, "Embedded")              \
  X(kControllerSlotPath, kPxiEmbeddedController, "Embedded", "PCISlotPath", kRequired, kSlotPath, KQ_NO_KEY_SITE,   \
    KQ_KEY_ALWAYS, nullptr)                                                                                         \
  X(kControllerVendor, kPxiEmbeddedController, "Controller", "Vendor", kRequired, kText, KQ_NO_KEY_SITE,            \
    KQ_KEY_ALWAYS, nullptr)                                                                                         \
  X(kControllerModel, kPxiEmbeddedController, "Controller", "Model", kRequired, kText, KQ_NO_KEY_SITE,              \
    KQ_KEY_ALWAYS, nullptr)                                                                                         \
  X(kControllerSmbiosProduct, kPxiEmbeddedController, "Controller", "SMBIOSProduct", kOptional, kText,              \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, nullptr)                                                                         \
  X(kControllerSmbiosProductExact, kPxiEmbeddedController, "Controller", "SMBIOSProductExact", kOptional, kText,    \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, nullptr)                                                                         \
  X(kControllerIsUnknown, kPxiEmbeddedController, "Controller", "IsUnknownController", kOptional, kYesNo,           \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, "Yes", "No")                                                                     \
  X(kControllerGpibSlotPath, kPxiEmbeddedController, "Controller", "GPIBPortSlotPath", kOptional, kText,            \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, nullptr)                                                                         \
  X(kPxieStyle, kPxieEmbeddedController, "ModuleParams", "ModuleStyle", kRequired, kText,                           \
    KQ_KEY_SITE(kStatusInvalidNumber, kPxieEmbeddedControllerIniSite, 122), KQ_KEY_ALWAYS, "Embedded")              \
  X(kPxieVendor, kPxieEmbeddedController, "ModuleId", "Vendor", kRequired, kText, KQ_NO_KEY_SITE, KQ_KEY_ALWAYS,    \
    nullptr)                                                                                                        \
  X(kPxieModel, kPxieEmbeddedController, "ModuleId", "Model", kRequired, kText, KQ_NO_KEY_SITE, KQ_KEY_ALWAYS,      \
    nullptr)                                                                                                        \
  X(kPxieGpibSlotPath, kPxieEmbeddedController, "ModuleId", "GPIBPortSlotPath", kOptional, kText, KQ_NO_KEY_SITE,   \
    KQ_KEY_ALWAYS, nullptr)                                                                                         \
  X(kRemoteStyle, kPxieRemoteController, "ModuleParams", "ModuleStyle", kRequired, kText,                           \
    KQ_KEY_SITE(kStatusBadText, kPxieRemoteControllerIniSite, 246), KQ_KEY_ALWAYS, "Remote")                        \
  X(kRemoteVendor, kPxieRemoteController, "ModuleId", "Vendor", kRequired, kText, KQ_NO_KEY_SITE, KQ_KEY_ALWAYS,    \
    nullptr)                                                                                                        \
  X(kRemoteModel, kPxieRemoteController, "ModuleId", "Model", kRequired, kText, KQ_NO_KEY_SITE, KQ_KEY_ALWAYS,      \
    nullptr)                                                                                                        \
  X(kRemoteAssemblyPartNumber, kPxieRemoteController, "ModuleId", "AssemblyPartNumber", kOptional, kText,           \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, nullptr)                                                                         \
  X(kRemoteIntegrated, kPxieRemoteController, "ModuleParams", "Integrated", kOptional, kYesNo,                      \
    KQ_KEY_SITE(kStatusValueNotAllowed, kPxieRemoteControllerIniSite, 370), KQ_KEY_ALWAYS, "Yes", "No")             \
  X(kRemoteUpstreamMap, kPxieRemoteController, "UpstreamPort", "TraversalMap", kRequired, kText, KQ_NO_KEY_SITE,    \
    KQ_KEY_ALWAYS, nullptr)                                                                                         \
  X(kRemoteDownstreamPorts, kPxieRemoteController, "ModuleParams", "DownstreamPorts", kOptional, kList,             \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, nullptr)                                                                         \
  X(kRemoteDownstreamMap, kPxieRemoteController, "DownstreamPort", "TraversalMap", kRequired, kText,                \
    KQ_NO_KEY_SITE, KQ_KEY_PER_NAME(kRemoteDownstreamPorts), nullptr)                                               \
  X(kRemoteLabels, kPxieRemoteController, "ModuleParams", "Labels", kRequired, kList, KQ_NO_KEY_SITE,               \
    KQ_KEY_WITH(kRemoteDownstreamPorts), nullptr)                                                                   \
  X(kRemoteLinkWidth, kPxieRemoteController, "ModuleParams", "LinkWidthPerLabel", kOptional, kNumber,               \
    KQ_KEY_SITE(kStatusValueNotAllowed, kPxieRemoteControllerIniSite, 470), KQ_KEY_WITH(kRemoteDownstreamPorts),    \
    "1", "4", "8", "16")                                                                                            \
  X(kChassisDriverVendor, kPxieChassisDriver, "Chassis", "Vendor", kRequired, kText, KQ_NO_KEY_SITE,                \
    KQ_KEY_ALWAYS, nullptr)                                                                                         \
  X(kChassisDriverModel, kPxieChassisDriver, "Chassis", "Model", kRequired, kText, KQ_NO_KEY_SITE, KQ_KEY_ALWAYS,   \
    nullptr)                                                                                                        \
  X(kStarTimingList, kChassisWithStarTiming, "Chassis", "StarSystemTimingSetList", kRequired, kPresence,            \
    KQ_KEY_SITE(kStatusUnknownKind, kDeviceDbManagerSite, 1250), KQ_KEY_ALWAYS, nullptr)                           \
  X(kStarTimingTriggerBusList, kChassisWithStarTiming, "Chassis", "TriggerBusList", kRequired, kPresence,           \
    KQ_KEY_SITE(kStatusUnknownKind, kDeviceDbManagerSite, 1265), KQ_KEY_ALWAYS, nullptr)                           \
  X(kNoStarTimingList, kChassisWithoutStarTiming, "Chassis", "StarSystemTimingSetList", kForbidden, kPresence,      \
    KQ_KEY_SITE(kStatusUnknownKind, kDeviceDbManagerSite, 1283), KQ_KEY_ALWAYS, nullptr)                           \
  X(kNoStarTimingTriggerBusList, kChassisWithoutStarTiming, "Chassis", "TriggerBusList", kRequired, kPresence,      \
    KQ_KEY_SITE(kStatusUnknownKind, kDeviceDbManagerSite, 1298), KQ_KEY_ALWAYS, nullptr)                           \
  X(kChassisVendor, kChassisWithStarTiming | kChassisWithoutStarTiming, "Chassis", "Vendor", kScanned, kText,       \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, nullptr)                                                                         \
  X(kChassisModel, kChassisWithStarTiming | kChassisWithoutStarTiming, "Chassis", "Model", kScanned, kText,         \
    KQ_NO_KEY_SITE, KQ_KEY_ALWAYS, nullptr)

#define KQ_DESCRIPTION_KEY_ID(id, kinds, section, key, need, form, site, condition, ...) id,
enum tDescriptionKeyId : int32_t { KQ_DESCRIPTION_KEYS(KQ_DESCRIPTION_KEY_ID) kNoOtherKey };
#undef KQ_DESCRIPTION_KEY_ID

constexpr size_t kMostAllowedValues = 4;

struct tDescriptionKeyRule {
  int32_t m_Kinds;  // the kinds (bits) that read the key
  const char* m_Section;
  const char* m_Key;
  tKeyNeed m_Need;
  tKeyForm m_Form;
  tKeySite m_Site;
  tKeyCondition m_Condition;
  tDescriptionKeyId m_Other;  // the row m_Condition names
  const char* m_Allowed[kMostAllowedValues + 1];  // up to the first null; none: any value
};

#define KQ_DESCRIPTION_KEY_ROW(id, kinds, section, key, need, form, site, condition, ...) \
  {kinds, section, key, tKeyNeed::need, tKeyForm::form, site, condition, {__VA_ARGS__}},
inline constexpr tDescriptionKeyRule kDescriptionKeys[] = {KQ_DESCRIPTION_KEYS(KQ_DESCRIPTION_KEY_ROW)};
#undef KQ_DESCRIPTION_KEY_ROW

constexpr const tDescriptionKeyRule& descriptionKey(tDescriptionKeyId id) { return kDescriptionKeys[id]; }

// Whether the row is one of the kind's (a single kind, not a mask of several).
constexpr bool isKeyOfKind(const tDescriptionKeyRule& row, int32_t kind) { return (row.m_Kinds & kind) != 0; }

constexpr size_t allowedValueCount(const tDescriptionKeyRule& row) {
  size_t count = 0;
  while (count < kMostAllowedValues && row.m_Allowed[count] != nullptr) ++count;
  return count;
}

// True when the row allows any value or this one, compared exactly.
inline bool isAllowedValue(const tDescriptionKeyRule& row, const std::string& value) {
  const size_t count = allowedValueCount(row);
  for (size_t i = 0; i < count; ++i) {
    if (value == row.m_Allowed[i]) return true;
  }
  return count == 0;
}

// A kYesNo row's flag: set by its first allowed value only.
inline bool isFlagSet(const tDescriptionKeyRule& row, const std::string& value) {
  return row.m_Allowed[0] != nullptr && value == row.m_Allowed[0];
}

}  // namespace nKqTalvoren_16_2
