// A static record of one place in the code that raises a detail status.
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {

struct tErrorSite {
  const char* m_File;
  uint32_t m_Line;
  const char* m_Component;
  const char* m_Name;  // the code's name or the expression whose code is raised
};

}  // namespace nKqTalvoren_16_2
