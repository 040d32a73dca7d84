/*
 * Parses a 32-bit PE file from its plain bytes, without loading it. readPeImage checks the
 * signatures, records the section table in a tReader and then resolves the export, import and
 * resource addresses through it, so the sections must be in place before fileOffset is used. Reads
 * beyond the bytes give zero or empty text, and an address outside the sections gives SIZE_MAX.
 * m_Valid is set last, so an early return leaves it false.
 */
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
  // The length is compared with what remains after offset; adding the two could wrap for an offset
  // such as SIZE_MAX and let it pass.
  bool has(size_t offset, size_t n) const { return offset <= m_Bytes.size() && n <= m_Bytes.size() - offset; }
  // The top byte is widened to unsigned before its shift, because as a promoted int a byte of 0x80
  // or more would reach the sign bit.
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

// A version resource block: length, value length, type, key (UTF-16), value, children.
struct tVersionBlock {
  size_t m_End = 0;
  std::string m_Key;
  size_t m_Value = 0;
  uint16_t m_ValueLength = 0;
  size_t m_Children = 0;
};

// Rounds up relative to base, not to the file: base 100 and offset 105 give 108.
size_t align4(size_t offset, size_t base) { return base + ((offset - base + 3) & ~size_t(3)); }

// Keeps the low byte of each unit, which suits ASCII texts, and leaves offset behind the
// terminator, where versionBlock continues.
std::string utf16Text(const tReader& r, size_t& offset, size_t end) {
  std::string s;
  while (offset + 2 <= end && r.u16(offset) != 0) {
    s.push_back(char(r.u16(offset) & 0xFF));
    offset += 2;
  }
  offset += 2;
  return s;
}

tVersionBlock versionBlock(const tReader& r, size_t offset, size_t base) {
  tVersionBlock b;
  b.m_End = offset + r.u16(offset);
  b.m_ValueLength = r.u16(offset + 2);
  size_t p = offset + 6;
  b.m_Key = utf16Text(r, p, b.m_End);
  // In the root block, 6 header bytes and a 32-byte key end at 38, so the value starts at 40.
  b.m_Value = align4(p, base);
  const bool text = r.u16(offset + 4) == 1;
  // The length of a text value counts 16-bit units, that of a binary value bytes.
  b.m_Children = align4(b.m_Value + (text ? 2u : 1u) * b.m_ValueLength, base);
  return b;
}

// Follows the resource directory to the first entry of the given type, name and language.
size_t firstResource(const tReader& r, size_t root, uint32_t type, uint32_t& size) {
  size_t dir = root;
  for (int level = 0; level < 3; ++level) {
    // Named and numbered entries are counted apart; both follow the 16-byte header, 8 bytes each.
    const uint16_t count = uint16_t(r.u16(dir + 12) + r.u16(dir + 14));
    size_t entry = SIZE_MAX;
    for (uint16_t i = 0; i < count; ++i) {
      if (level > 0 || r.u32(dir + 16 + 8u * i) == type) {
        entry = dir + 16 + 8u * i;
        break;
      }
    }
    if (entry == SIZE_MAX) return SIZE_MAX;
    const uint32_t target = r.u32(entry + 4);
    if (level < 2) {
      if (!(target & 0x80000000u)) return SIZE_MAX;
      dir = root + (target & 0x7FFFFFFFu);
    } else {
      // Directory offsets are relative to root, but the data entry holds an image address, which
      // has to go through the sections.
      size = r.u32(root + target + 4);
      return r.fileOffset(r.u32(root + target));
    }
  }
  return SIZE_MAX;
}

void readVersion(const tReader& r, size_t resources, tPeImage& image) {
  uint32_t size = 0;
  const size_t start = firstResource(r, resources, 16, size);  // RT_VERSION
  if (start == SIZE_MAX || !r.has(start, size)) return;
  const tVersionBlock root = versionBlock(r, start, start);
  if (root.m_Key != "VS_VERSION_INFO" || r.u32(root.m_Value) != 0xFEEF04BDu) return;
  image.m_HasVersion = true;
  image.m_FileVersionMS = r.u32(root.m_Value + 8);
  image.m_FileVersionLS = r.u32(root.m_Value + 12);
  image.m_ProductVersionMS = r.u32(root.m_Value + 16);
  image.m_ProductVersionLS = r.u32(root.m_Value + 20);
  // The mask tells which flag bits are valid; the others are dropped.
  image.m_FileFlags = r.u32(root.m_Value + 28) & r.u32(root.m_Value + 24);
  for (size_t c = root.m_Children; c < root.m_End;) {
    const tVersionBlock info = versionBlock(r, c, start);
    // A block of length zero, as read beyond the bytes, would keep this loop at the same place
    // forever.
    if (info.m_End <= c) return;
    if (info.m_Key == "StringFileInfo" && info.m_Children < info.m_End) {
      const tVersionBlock table = versionBlock(r, info.m_Children, start);
      for (size_t s = table.m_Children; s < table.m_End;) {
        const tVersionBlock str = versionBlock(r, s, start);
        if (str.m_End <= s) return;
        size_t v = str.m_Value;
        image.m_VersionStrings[str.m_Key] = utf16Text(r, v, str.m_End);
        s = align4(str.m_End, start);
      }
    }
    c = align4(info.m_End, start);
  }
}

}  // namespace

tPeImage readPeImage(const std::string& path) {
  tPeImage image;
  std::ifstream file(path, std::ios::binary);
  tReader r(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));
  // A file that cannot be opened yields no bytes, so it ends here as well.
  if (r.u16(0) != 0x5A4D) return image;  // "MZ"
  const size_t pe = r.u32(0x3C);
  if (r.u32(pe) != 0x00004550) return image;  // "PE\0\0"
  image.m_Machine = r.u16(pe + 4);
  const uint16_t sections = r.u16(pe + 6);
  const uint16_t optionalSize = r.u16(pe + 20);
  const size_t optional = pe + 24;
  if (r.u16(optional) != 0x10B) return image;  // PE32
  image.m_SectionAlignment = r.u32(optional + 32);
  image.m_FileAlignment = r.u32(optional + 36);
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
    // Each ordinal starts unnamed, and the name table then fills in those it covers. Its indexes
    // are relative to base: base 101 and index 2 mean ordinal 103.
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
      // A descriptor without a name ends the list, and so does running past the bytes, which reads
      // as zero.
      if (nameRva == 0) break;
      image.m_ImportedDlls.push_back(r.text(r.fileOffset(nameRva)));
    }
  }
  const size_t resources = r.fileOffset(r.u32(directories + 16));
  if (resources != SIZE_MAX) readVersion(r, resources, image);
  image.m_Valid = true;
  return image;
}

}  // namespace kqtest
