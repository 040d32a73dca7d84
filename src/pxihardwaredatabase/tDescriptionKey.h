// The key under which the database keeps a description: vendor, then model.
//
// Keys are ordered by vendor, then by model, each compared as unsigned bytes with a prefix
// sorting first. The order is what callers see when they walk the database (the first match in
// that order wins a discovery), so it must not depend on the signedness of char, on a locale or
// on letter case.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

namespace nKqTalvoren_16_2 {

// Negative, zero or positive as left sorts before, with or after right.
inline int compareDescriptionTexts(const std::string& left, const std::string& right) {
  const size_t common = std::min(left.size(), right.size());
  // memcmp compares as unsigned char whatever the signedness of char.
  const int bytes = common == 0 ? 0 : std::memcmp(left.data(), right.data(), common);
  if (bytes != 0) return bytes;
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

struct tDescriptionKey {
  std::string m_Vendor;
  std::string m_Model;

  bool operator<(const tDescriptionKey& other) const {
    const int vendor = compareDescriptionTexts(m_Vendor, other.m_Vendor);
    if (vendor != 0) return vendor < 0;
    return compareDescriptionTexts(m_Model, other.m_Model) < 0;
  }
  bool operator==(const tDescriptionKey& other) const {
    return m_Vendor == other.m_Vendor && m_Model == other.m_Model;
  }
};

}  // namespace nKqTalvoren_16_2
