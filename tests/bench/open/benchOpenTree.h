// The install tree that the open benchmarks discover through: N controller descriptions, the
// one whose SMBIOSProduct the machine's Product Name contains last in (vendor, model) order, so
// that discovery examines every description.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace nKqTalvoren_16_2 {
namespace nBenchOpen {

inline const std::string kMatchingModel = "KQ-99999";
inline const std::string kProductName = "KQ-99999 Embedded Controller";

inline std::string modelOf(size_t i) {
  char model[32];
  std::snprintf(model, sizeof model, "KQ-%05zu", i);
  return model;
}

// A description as an author writes one. The others name a product of their own with both keys,
// so that each of them is compared both ways before discovery moves on.
inline std::string descriptionText(const std::string& model, bool matching) {
  std::string text = "; generated description\r\n[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = " +
                     model + "\r\n";
  if (matching) {
    text += "SMBIOSProduct = " + model + "\r\n";
  } else {
    text += "SMBIOSProduct = " + model + " Controller\r\nSMBIOSProductExact = \"" + model +
            " Embedded Controller\"\r\n";
  }
  return text + "IsUnknownController = No\r\n[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n";
}

inline std::filesystem::path controllersDirectory(const std::filesystem::path& root) {
  return root / "Hardware Descriptions" / "Controllers";
}

inline bool writeInstallTree(const std::filesystem::path& root, size_t count) {
  const std::filesystem::path directory = controllersDirectory(root);
  std::error_code error;
  std::filesystem::remove_all(directory, error);
  std::filesystem::create_directories(directory, error);
  for (size_t i = 0; i < count; ++i) {
    const bool matching = i + 1 == count;
    const std::string model = matching ? kMatchingModel : modelOf(i);
    std::ofstream out(directory / (model + ".ini"), std::ios::binary);
    out << descriptionText(model, matching);
    if (!out.good()) return false;
  }
  return true;
}

}  // namespace nBenchOpen
}  // namespace nKqTalvoren_16_2
