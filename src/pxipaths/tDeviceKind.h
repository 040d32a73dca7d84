// The kinds of hardware description the database knows, one bit each; the database loads,
// indexes and refreshes each kind on its own, from the directory of that kind. Defined here, with
// the kinds' directories, so that the paths and the database (which builds on the paths) share
// one definition.
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {

enum tDeviceKind : int32_t {
  kPxiEmbeddedController = 0x2,
  kPxieChassisDriver = 0x10,
  kPxieEmbeddedController = 0x100,
  kPxieRemoteController = 0x200,
  // Names the directory that the two PXI Express controller kinds share; not creatable.
  kPxieSystemModule = 0x300,
  kChassisWithStarTiming = 0x400,
  kChassisWithoutStarTiming = 0x800,
};

}  // namespace nKqTalvoren_16_2
