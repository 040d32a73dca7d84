// Reads the export and import directories of a 32-bit PE image from its file bytes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kqtest {

struct tPeImage {
  bool m_Valid = false;
  uint16_t m_Machine = 0;
  std::string m_ExportName;
  std::map<uint32_t, std::string> m_ExportsByOrdinal;  // ordinal -> name ("" when unnamed)
  std::vector<std::string> m_ImportedDlls;
};

tPeImage readPeImage(const std::string& path);

}  // namespace kqtest
