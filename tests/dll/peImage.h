// Reads the export and import directories and the version resource of a 32-bit PE image from
// its file bytes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kqtest {

struct tPeImage {
  bool m_Valid = false;
  uint16_t m_Machine = 0;
  uint32_t m_SectionAlignment = 0, m_FileAlignment = 0;  // of the optional header
  std::string m_ExportName;
  std::map<uint32_t, std::string> m_ExportsByOrdinal;  // ordinal -> name ("" when unnamed)
  std::vector<std::string> m_ImportedDlls;
  // The version resource: fixed part and the strings of its first string table (ASCII texts).
  bool m_HasVersion = false;
  uint32_t m_FileVersionMS = 0, m_FileVersionLS = 0, m_ProductVersionMS = 0, m_ProductVersionLS = 0;
  uint32_t m_FileFlags = 0;
  std::map<std::string, std::string> m_VersionStrings;
};

tPeImage readPeImage(const std::string& path);

}  // namespace kqtest
