// The process-wide controller list, which is also its only item.
#pragma once
#include <string>

namespace nKqTalvoren_16_2 {

struct tControllerList {
  std::string m_Vendor;
  std::string m_Model;
  std::string m_SlotPath;  // elements form, without the root prefix
};

}  // namespace nKqTalvoren_16_2
