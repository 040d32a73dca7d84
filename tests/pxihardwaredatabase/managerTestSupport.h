// The manager as its tests drive it: its internal steps opened up, description files written
// into a kind's directory, and lookups that collect what they return.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "pxihardwaredatabase/dbTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {

// The using-declarations make these members public for tests, which works only as long as the base
// keeps them at least protected. The constructors are inherited too, so a test manager is built
// just like the real one.
class tTestManager : public cDeviceDbManager {
 public:
  using cDeviceDbManager::cDeviceDbManager;
  using cDeviceDbManager::CreateDescription;
  using cDeviceDbManager::GetLoadedDescriptions;
  using cDeviceDbManager::LoadDescriptions;

  // Vendor and model of every loaded description of the kind, in key order.
  std::vector<std::pair<std::string, std::string>> keys(tDeviceKind kind) const {
    std::vector<std::pair<std::string, std::string>> result;
    // This only looks at what is already loaded and starts no loading. A null map and an empty one
    // both give an empty result, so a caller cannot tell them apart.
    if (const tDescriptionMap* loaded = GetLoadedDescriptions(kind)) {
      for (const auto& entry : *loaded) result.emplace_back(entry.first.m_Vendor, entry.first.m_Model);
    }
    return result;
  }
};

using tNames = std::vector<std::pair<std::string, std::string>>;

// Builds the text of a description file. An empty smbiosProduct leaves its line out altogether
// instead of writing an empty value, so controllerFile("V", "M") has only Type, Vendor and Model
// under [Controller].
inline std::string controllerFile(const std::string& vendor, const std::string& model,
                                  const std::string& smbiosProduct = "", const std::string& type = "Embedded") {
  std::string text = "[Controller]\nType = " + type + "\nVendor = " + vendor + "\nModel = " + model + "\n";
  if (!smbiosProduct.empty()) text += "SMBIOSProduct = " + smbiosProduct + "\n";
  // The [Embedded] section is written for other types as well, so such a file differs from a
  // normal one in its Type line alone.
  return text + "[Embedded]\nPCISlotPath = MR00:1C,00\n";
}

// Each kind's directory below the test program's install root, emptied for each test.
class tManagerTest : public ::testing::Test {
 protected:
  // A fatal failure in here makes gtest skip the test body, so tests may use m_Manager without
  // checking it. The directories are emptied first, before a manager exists that could read them.
  void SetUp() override {
    tInstallEnvironment* environment = tInstallEnvironment::instance();
    ASSERT_NE(environment, nullptr);
    for (const char* relative : {"Hardware Descriptions\\Controllers", "PXIe System Modules", "Chassis"}) {
      const fs::path directory = environment->directory(relative);
      // Removing a directory that does not exist is no error, so the first test needs no special
      // case.
      fs::remove_all(directory);
      fs::create_directories(directory);
    }
    m_Controllers = environment->directory("Hardware Descriptions\\Controllers");
    m_ControllersText = environment->directoryText("Hardware Descriptions\\Controllers");
    tStatus status;
    // A new manager for each test keeps loaded descriptions from carrying over. The install path
    // is cached for the whole process, which is why the tests share one root and empty it instead
    // of each taking a new one.
    m_Manager = std::make_unique<tTestManager>(status);
    ASSERT_EQ(status.getCode(), 0);
  }

  fs::path directory(const std::string& relative) const {
    return tInstallEnvironment::instance()->directory(relative);
  }
  std::string directoryText(const std::string& relative) const {
    return tInstallEnvironment::instance()->directoryText(relative);
  }

  // The name is taken as UTF-8, so names outside ASCII work whatever the narrow encoding of the
  // platform.
  void writeController(const std::string& name, const std::string& contents) const {
    writeFile(m_Controllers / fs::u8path(name), contents);
  }

  // The caller's status goes in as it is, so a test can also start with an error set. The names
  // are returned even when the call fails.
  tNames list(tStatus& status) const {
    cDeviceDbManager::tControllerNames names;
    m_Manager->GetEmbeddedControllerList(names, status);
    tNames result;
    for (const auto& name : names) result.emplace_back(name.first, name.second);
    return result;
  }
  tNames list() const {
    tStatus status;
    tNames result = list(status);
    // EXPECT rather than ASSERT: gtest's fatal assertions return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(status.getCode(), 0);
    return result;
  }

  // The description found, or none with the status telling why.
  cPxi1EmbeddedControllerIni* find(const std::string& vendor, const std::string& model, tStatus& status) const {
    nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
    m_Manager->FindEmbeddedController(vendor.c_str(), model.c_str(), &found, status);
    if (found == nullptr) return nullptr;
    // A description of another class also gives null, but with a failed expectation, so it is not
    // mistaken for one that was not found.
    auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(found);
    EXPECT_NE(controller, nullptr) << "not a PXI embedded controller description";
    return controller;
  }

  // Puts value and failure into one string for a single comparison: an error with code -5 gives
  // "<-5>", which no test should use as a product name.
  static std::string smbiosProduct(cPxi1EmbeddedControllerIni* controller) {
    std::string product;
    tStatus status;
    controller->GetSMBIOSProduct(product, status);
    return status.isError() ? "<" + std::to_string(status.getCode()) + ">" : product;
  }

  fs::path m_Controllers;
  std::string m_ControllersText;
  std::unique_ptr<tTestManager> m_Manager;
};

}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
