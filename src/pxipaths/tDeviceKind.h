// The kinds of hardware description the database knows, one bit each; the database loads,
// indexes and refreshes each kind on its own, from the directory of that kind. Every fact of a
// kind is one row of KQ_DESCRIPTION_KINDS, so that the paths, the database (which builds on the
// paths, and names each row's class) and the probe read one definition: adding a kind is a row
// here, its class and the rows of its keys (KQ_DESCRIPTION_KEYS in
// pxihardwaredatabase/tDescriptionKeys.h).
#pragma once
#include <cstdint>

// X(enumerator, bit, probe name, what it is, directory, description class), in the probe's
// --help order. The directory is the subdirectory of the install path, or null for the chassis
// description path; the class is a name only, which the database alone expands.
#define KQ_DESCRIPTION_KINDS(X)                                                                     \
  X(kPxiEmbeddedController, 0x2, "controller", "PXI embedded controller",                          \
    "Hardware Descriptions\\Controllers\\", cPxi1EmbeddedControllerIni)                             \
  X(kPxieEmbeddedController, 0x100, "pxie-controller", "PXI Express embedded controller",          \
    "PXIe System Modules\\", cPxieEmbeddedControllerIni)                                            \
  X(kPxieRemoteController, 0x200, "remote-controller", "PXI Express remote controller",            \
    "PXIe System Modules\\", cPxieRemoteControllerIni)                                              \
  X(kPxieChassisDriver, 0x10, "chassis-driver", "PXI Express chassis driver", "PXIe Chassis\\",    \
    cPxieChassisDriverDescIni)                                                                      \
  X(kChassisWithStarTiming, 0x400, "chassis", "chassis with star system timing", nullptr,          \
    cChassisDescIni)                                                                                \
  X(kChassisWithoutStarTiming, 0x800, "chassis-without-star", "chassis without star system timing", \
    nullptr, cChassisDescIni)

namespace nKqTalvoren_16_2 {

#define KQ_DESCRIPTION_KIND_ENUMERATOR(name, bit, probeName, meaning, directory, cls) name = bit,
enum tDeviceKind : int32_t {
  KQ_DESCRIPTION_KINDS(KQ_DESCRIPTION_KIND_ENUMERATOR)
  // Names the directory that the two PXI Express controller kinds share; not creatable.
  kPxieSystemModule = kPxieEmbeddedController | kPxieRemoteController,
};
#undef KQ_DESCRIPTION_KIND_ENUMERATOR

// The row of one kind, without its class.
struct tDescriptionKind {
  tDeviceKind m_Kind;
  const char* m_Name;       // as the probe names it
  const char* m_Meaning;    // what it is, in a few words
  const char* m_Directory;  // below the install path; null for the chassis description path
};

#define KQ_DESCRIPTION_KIND_ROW(name, bit, probeName, meaning, directory, cls) {name, probeName, meaning, directory},
constexpr tDescriptionKind kDescriptionKinds[] = {KQ_DESCRIPTION_KINDS(KQ_DESCRIPTION_KIND_ROW)};
#undef KQ_DESCRIPTION_KIND_ROW

// The row of a kind, or null (kPxieSystemModule and unknown values have none).
constexpr const tDescriptionKind* findDescriptionKind(int32_t kind) {
  for (const tDescriptionKind& row : kDescriptionKinds) {
    if (row.m_Kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace nKqTalvoren_16_2
