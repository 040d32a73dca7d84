// Order of description keys and the names the database accepts as description files.
#include "pxihardwaredatabase/tDescriptionKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pxihardwaredatabase/cDeviceDbManager.h"

namespace nKqTalvoren_16_2 {
namespace {

TEST(tDescriptionKey, OrdersByVendorThenModelAsUnsignedBytes) {
  // Sorted order: upper case before lower case, a prefix before its extensions, bytes above
  // 0x7F (UTF-8) after ASCII, and the model deciding only between equal vendors.
  const std::vector<tDescriptionKey> sorted = {
      {"", "z"},
      {"Beta", "x"},
      {"alpha", ""},
      {"alpha", "Model"},
      {"alpha", "Model A"},
      {"alpha", "model"},
      {"alphabet", "A"},
      {"beta", "x"},
      {"\x7F", "x"},
      {"\xC3\xA9t\xC3\xA9", "x"},
  };
  for (size_t i = 0; i < sorted.size(); ++i) {
    for (size_t j = 0; j < sorted.size(); ++j) {
      SCOPED_TRACE(sorted[i].m_Vendor + "/" + sorted[i].m_Model + " vs " + sorted[j].m_Vendor + "/" +
                   sorted[j].m_Model);
      EXPECT_EQ(sorted[i] < sorted[j], i < j);
      EXPECT_EQ(sorted[i] == sorted[j], i == j);
    }
  }
}

TEST(IsDescriptionFileName, OnlyNamesEndingInIni) {
  static const struct {
    const char* path;
    bool accepted;
  } cases[] = {
      {"D:\\Base\\Model A.ini", true},
      {"D:\\Base\\MODEL A.INI", true},
      {"D:\\Base\\Model A.iNi", true},
      {"D:\\Base\\.ini", true},
      // What the short-name match of "*.ini" can add.
      {"D:\\Base\\Model A.ini~", false},
      {"D:\\Base\\Model A.ini_old", false},
      {"D:\\Base\\Model A.ini.bak", false},
      {"D:\\Base\\Model A.in", false},
      {"D:\\Base\\Model Aini", false},
      {"ini", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsDescriptionFileName(c.path), c.accepted);
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
