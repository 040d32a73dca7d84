#include "peImage.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace kqtest {

namespace {

struct tSection {
  uint32_t m_VirtualAddress;
  uint32_t m_VirtualSize;
  uint32_t m_RawOffset;
  uint32_t m_RawSize;
};

class tReader {
 public:
  explicit tReader(std::vector<unsigned char> bytes) : m_Bytes(std::move(bytes)) {}
  bool has(size_t offset, size_t n) const { return offset <= m_Bytes.size() && n <= m_Bytes.size() - offset; }
  uint32_t u32(size_t offset) const { return has(offset, 4) ? m_Bytes[offset] | m_Bytes[offset + 1] << 8 | m_Bytes[offset + 2] << 16 | uint32_t(m_Bytes[offset + 3]) << 24 : 0; }
  uint16_t u16(size_t offset) const { return has(offset, 2) ? uint16_t(m_Bytes[offset] | m_Bytes[offset + 1] << 8) : 0; }
  std::string text(size_t offset) const {
    std::string s;
    while (has(offset, 1) && m_Bytes[offset]) s.push_back(char(m_Bytes[offset++]));
    return s;
  }
  std::vector<tSection> m_Sections;
  size_t fileOffset(uint32_t rva) const {
    for (const tSection& s : m_Sections) {
      if (rva >= s.m_VirtualAddress && rva < s.m_VirtualAddress + std::max(s.m_VirtualSize, s.m_RawSize))
        return s.m_RawOffset + (rva - s.m_VirtualAddress);
    }
    return SIZE_MAX;
  }

 private:
  std::vector<unsigned char> m_Bytes;
};

}  // namespace

tPeImage readPeImage(const std::string& path) {
  tPeImage image;
  std::ifstream file(path, std::ios::binary);
  tReader r(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));
  if (r.u16(0) != 0x5A4D) return image;  // "MZ"
  const size_t pe = r.u32(0x3C);
  if (r.u32(pe) != 0x00004550) return image;  // "PE\0\0"
  image.m_Machine = r.u16(pe + 4);
  const uint16_t sections = r.u16(pe + 6);
  const uint16_t optionalSize = r.u16(pe + 20);
  const size_t optional = pe + 24;
  if (r.u16(optional) != 0x10B) return image;  // PE32
  const size_t directories = optional + 96;
  for (uint16_t i = 0; i < sections; ++i) {
    size_t s = optional + optionalSize + 40u * i;
    r.m_Sections.push_back({r.u32(s + 12), r.u32(s + 8), r.u32(s + 20), r.u32(s + 16)});
  }

  const size_t exports = r.fileOffset(r.u32(directories));
  if (exports != SIZE_MAX) {
    image.m_ExportName = r.text(r.fileOffset(r.u32(exports + 12)));
    const uint32_t base = r.u32(exports + 16);
    const uint32_t functions = r.u32(exports + 20);
    const uint32_t names = r.u32(exports + 24);
    const size_t nameTable = r.fileOffset(r.u32(exports + 32));
    const size_t ordinalTable = r.fileOffset(r.u32(exports + 36));
    for (uint32_t i = 0; i < functions; ++i) image.m_ExportsByOrdinal[base + i] = "";
    for (uint32_t i = 0; i < names; ++i) {
      const uint16_t index = r.u16(ordinalTable + 2u * i);
      image.m_ExportsByOrdinal[base + index] = r.text(r.fileOffset(r.u32(nameTable + 4u * i)));
    }
  }
  size_t imports = r.fileOffset(r.u32(directories + 8));
  if (imports != SIZE_MAX) {
    for (;; imports += 20) {
      const uint32_t nameRva = r.u32(imports + 12);
      if (nameRva == 0) break;
      image.m_ImportedDlls.push_back(r.text(r.fileOffset(nameRva)));
    }
  }
  image.m_Valid = true;
  return image;
}

}  // namespace kqtest
