// Builds SMBIOS structure tables and raw firmware blocks for tests: structures with a formatted
// area and a string set, raw bytes for malformed tables, and the 8-byte header of the firmware
// table call in front.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nSmbiosTest {

constexpr uint8_t kSystemInformation = 1;
constexpr uint8_t kEndOfTable = 127;
// Formatted length of System Information from SMBIOS 2.4 on.
constexpr uint8_t kSystemInformationLength = 0x1B;

class tSmbiosTableBuilder {
 public:
  // Starts a structure whose formatted area (4-byte header included) has length bytes, zero
  // after the header, with an empty string set until strings() gives one.
  tSmbiosTableBuilder& structure(uint8_t type, uint8_t length, uint16_t handle = 0) {
    if (length < 4) throw std::invalid_argument("a structure needs its 4-byte header; use raw()");
    m_Table.insert(m_Table.end(), m_Pending.begin(), m_Pending.end());
    m_Pending.assign(length, 0);
    m_Pending[0] = type;
    m_Pending[1] = length;
    m_Pending[2] = static_cast<uint8_t>(handle);
    m_Pending[3] = static_cast<uint8_t>(handle >> 8);
    m_HasStructure = true;
    m_Pending.push_back(0);  // the empty set's two NULs
    m_Pending.push_back(0);
    return *this;
  }

  // A byte of the current structure's formatted area.
  tSmbiosTableBuilder& byte(uint8_t offset, uint8_t value) {
    if (!m_HasStructure || offset >= m_Pending[1]) throw std::out_of_range("offset outside the formatted area");
    m_Pending[offset] = value;
    return *this;
  }

  // The current structure's string set; each string is NUL-terminated, the set ends with one
  // more NUL (an empty list gives the two NULs of an empty set).
  tSmbiosTableBuilder& strings(const std::vector<std::string>& texts) {
    if (!m_HasStructure) throw std::logic_error("strings() before structure()");
    m_Pending.resize(m_Pending[1]);
    for (const std::string& text : texts) {
      m_Pending.insert(m_Pending.end(), text.begin(), text.end());
      m_Pending.push_back(0);
    }
    if (texts.empty()) m_Pending.push_back(0);
    m_Pending.push_back(0);
    return *this;
  }

  // System Information with the Manufacturer (offset 4) and Product Name (offset 5) numbers.
  tSmbiosTableBuilder& systemInformation(uint8_t manufacturer, uint8_t product, const std::vector<std::string>& texts,
                                         uint16_t handle = 1) {
    return structure(kSystemInformation, kSystemInformationLength, handle)
        .byte(4, manufacturer)
        .byte(5, product)
        .strings(texts);
  }

  tSmbiosTableBuilder& endOfTable(uint16_t handle = 0xFFFF) { return structure(kEndOfTable, 4, handle); }

  // Bytes appended as they stand after everything before them (for malformed tables).
  tSmbiosTableBuilder& raw(const std::vector<uint8_t>& bytes) {
    m_Table.insert(m_Table.end(), m_Pending.begin(), m_Pending.end());
    m_Pending.clear();
    m_HasStructure = false;
    m_Table.insert(m_Table.end(), bytes.begin(), bytes.end());
    return *this;
  }

  std::vector<uint8_t> table() const {
    std::vector<uint8_t> all = m_Table;
    all.insert(all.end(), m_Pending.begin(), m_Pending.end());
    return all;
  }

  // The table behind the header of the firmware table call, declaring its true length.
  std::vector<uint8_t> rawBlock(uint8_t major = 3, uint8_t minor = 4) const {
    const std::vector<uint8_t> bytes = table();
    return rawBlockOf(bytes, major, minor, static_cast<uint32_t>(bytes.size()));
  }

  // Any table behind a header that declares any length.
  static std::vector<uint8_t> rawBlockOf(const std::vector<uint8_t>& table, uint8_t major, uint8_t minor,
                                         uint32_t declaredLength) {
    std::vector<uint8_t> block = {0,
                                  major,
                                  minor,
                                  0,
                                  static_cast<uint8_t>(declaredLength),
                                  static_cast<uint8_t>(declaredLength >> 8),
                                  static_cast<uint8_t>(declaredLength >> 16),
                                  static_cast<uint8_t>(declaredLength >> 24)};
    block.insert(block.end(), table.begin(), table.end());
    return block;
  }

 private:
  std::vector<uint8_t> m_Table;    // finished structures and raw bytes
  std::vector<uint8_t> m_Pending;  // the structure being built, string set included
  bool m_HasStructure = false;
};

// A machine's block as firmware gives it: BIOS Information with a string of its own (so that the
// System Information strings are not the first of the table), System Information with the
// Manufacturer and Product Name string numbers given, and the end of the table.
inline std::vector<uint8_t> systemInformationBlock(uint8_t manufacturer, uint8_t product,
                                                   const std::vector<std::string>& texts) {
  return tSmbiosTableBuilder()
      .structure(0, 0x18)
      .byte(4, 1)
      .strings({"Firmware Maker"})
      .systemInformation(manufacturer, product, texts)
      .endOfTable()
      .rawBlock();
}

// The same with Manufacturer string 1 and Product Name string 2.
inline std::vector<uint8_t> systemInformationBlock(const std::string& manufacturer, const std::string& product) {
  return systemInformationBlock(1, 2, {manufacturer, product});
}

}  // namespace nSmbiosTest
}  // namespace nKqTalvoren_16_2
