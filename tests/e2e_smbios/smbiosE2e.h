// SMBIOS discovery as the host meets it, with the exported functions linked into the test
// program so that the SMBIOS provider's test seam reaches the process-wide provider: the
// controller driver double cannot open a session, the machine's firmware block is the test's,
// and controller descriptions are written below the directory that the registry value "Path"
// names. The process caches the install path once, so a program keeps one install tree and
// rewrites its controllers directory for each test; every test ends with the list fully closed.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "kqDoubleLog.h"
#include "kqtarvol.h"
#include "pxihardwaredatabase/dbTestSupport.h"
#include "source/cPxi1EmbeddedController.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosE2e {

namespace fs = std::filesystem;

constexpr const char* kControllers = "Hardware Descriptions\\Controllers";
// What the controller driver double answers to every attempt to open a session.
constexpr int32_t kNoSession = -26950;

// One controller description file; empty SMBIOS texts leave their key out.
struct tDescription {
  std::string m_Vendor;
  std::string m_Model;
  std::string m_Product;       // SMBIOSProduct
  std::string m_ProductExact = "";  // SMBIOSProductExact
  std::string m_SlotPath = "MR00:1C,00";
};

inline std::string descriptionText(const tDescription& d) {
  std::string text = "[Controller]\r\nType = Embedded\r\nVendor = " + d.m_Vendor + "\r\nModel = " + d.m_Model + "\r\n";
  if (!d.m_Product.empty()) text += "SMBIOSProduct = " + d.m_Product + "\r\n";
  if (!d.m_ProductExact.empty()) text += "SMBIOSProductExact = " + d.m_ProductExact + "\r\n";
  return text + "[Embedded]\r\nPCISlotPath = " + d.m_SlotPath + "\r\n";
}

using nSmbiosTest::systemInformationBlock;

struct tOpened {
  int32_t m_Code = 12345;
  uint32_t m_Count = 77;
  kqtarvol_handle m_List = &m_Count;  // seeded: a failed open must store a null handle
};

// What one open found: the three strings, or how it ended without a list.
struct tFound {
  int32_t m_Code = 0;
  bool m_Listed = false;
  std::string m_Vendor;
  std::string m_Model;
  std::string m_SlotPath;
};

class tSmbiosE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kqdouble_reset();
    kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
    nDbTest::tInstallEnvironment* environment = nDbTest::tInstallEnvironment::instance();
    ASSERT_NE(environment, nullptr);
    m_Controllers = environment->directory(kControllers);
    fs::remove_all(m_Controllers);
    fs::create_directories(m_Controllers);
  }
  void TearDown() override {
    // A failing test may leave opens behind; the next one needs a first open again.
    while (processControllerFinder().getOpenCount() > 0) nKQTALVOREN100_closeList(nullptr);
  }

  void machine(const std::string& manufacturer, const std::string& product) {
    machineBlock(systemInformationBlock(manufacturer, product));
  }
  void machineBlock(std::vector<uint8_t> block) {
    m_Firmware.reset();
    m_Firmware = std::make_unique<tMachine>(std::move(block));
  }
  void describe(const std::string& fileName, const tDescription& description) const {
    nDbTest::writeFile(m_Controllers / fs::u8path(fileName), descriptionText(description));
  }

  static tOpened open() {
    tOpened opened;
    opened.m_Code = nKQTALVOREN100_openList(&opened.m_Count, &opened.m_List);
    return opened;
  }
  static std::string text(kqtarvol_handle item, uint32_t id) {
    const char* value = nullptr;
    const int32_t code = nKQTALVOREN100_getStringAttribute(item, id, &value);
    return code == 0 && value ? value : "error " + std::to_string(code);
  }

  // One first open and its full close. A failed open must leave no list behind.
  static tFound openOnce() {
    tFound found;
    const tOpened opened = open();
    found.m_Code = opened.m_Code;
    if (opened.m_Code == 0 && opened.m_Count == 1 && opened.m_List != nullptr) {
      found.m_Listed = true;
      found.m_Vendor = text(opened.m_List, KQTARVOL_ATTR_VENDOR);
      found.m_Model = text(opened.m_List, KQTARVOL_ATTR_MODEL);
      found.m_SlotPath = text(opened.m_List, KQTARVOL_ATTR_SLOT_PATH);
      nKQTALVOREN100_closeList(opened.m_List);
    } else {
      EXPECT_EQ(opened.m_Count, 0u);
      EXPECT_EQ(opened.m_List, nullptr);
    }
    EXPECT_EQ(processControllerFinder().getOpenCount(), 0u);
    // The driver library is released by every discovery, whatever SMBIOS decided.
    EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), kqdouble_unloadCount("kqcntdrv.dll"));
    return found;
  }

  fs::path m_Controllers;

 private:
  struct tMachine {
    explicit tMachine(std::vector<uint8_t> block) : m_Fake(std::move(block)), m_Scope(m_Fake) {}
    nSmbiosTest::tFakeFirmware m_Fake;
    nSmbiosTest::tScopedProcessFirmware m_Scope;
  };
  std::unique_ptr<tMachine> m_Firmware;
};

}  // namespace nSmbiosE2e
}  // namespace nKqTalvoren_16_2
