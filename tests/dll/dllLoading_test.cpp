// The built DLL, seen from outside: its export and import tables, and loading it by name and
// ordinal as a host does.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "kqtarvol.h"
#include "peImage.h"

namespace {

const char* const kExportNames[] = {
    "nKQTALVOREN100_openList",           "nKQTALVOREN100_closeList",
    "nKQTALVOREN100_getNthItem",         "nKQTALVOREN100_getU32Attribute",
    "nKQTALVOREN100_getStringAttribute", "nKQTALVOREN100_getControllerIDSELMap",
};

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

TEST(DllImage, ExportsSixNamesAtOrdinals101To106) {
  const kqtest::tPeImage image = kqtest::readPeImage("kqtarvol.dll");
  ASSERT_TRUE(image.m_Valid);
  EXPECT_EQ(image.m_Machine, 0x14C);  // i386
  EXPECT_EQ(upper(image.m_ExportName), "KQTARVOL.DLL");
  ASSERT_EQ(image.m_ExportsByOrdinal.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    auto it = image.m_ExportsByOrdinal.find(101 + i);
    ASSERT_NE(it, image.m_ExportsByOrdinal.end()) << 101 + i;
    EXPECT_EQ(it->second, kExportNames[i]);
  }
}

TEST(DllImage, ImportsOnlySystemDlls) {
  const kqtest::tPeImage image = kqtest::readPeImage("kqtarvol.dll");
  ASSERT_TRUE(image.m_Valid);
  const std::set<std::string> system = {"KERNEL32.DLL", "ADVAPI32.DLL", "MSVCRT.DLL", "USER32.DLL"};
  ASSERT_FALSE(image.m_ImportedDlls.empty());
  for (const std::string& dll : image.m_ImportedDlls) {
    EXPECT_TRUE(system.count(upper(dll)) || upper(dll).rfind("API-MS-WIN-", 0) == 0) << dll;
  }
}

// advapi32 and what it imports would be loaded and unloaded with every load of the DLL: the
// registry area loads it only while it reads a key.
TEST(DllImage, DoesNotImportTheRegistryLibrary) {
  const kqtest::tPeImage image = kqtest::readPeImage("kqtarvol.dll");
  ASSERT_TRUE(image.m_Valid);
  ASSERT_FALSE(image.m_ImportedDlls.empty());
  for (const std::string& dll : image.m_ImportedDlls) EXPECT_NE(upper(dll), "ADVAPI32.DLL");
}

// Sections that lie in the file as they lie in memory can be mapped by a loader; otherwise it
// copies each of them at every load (Wine does, which made a load cost several tiny DLLs).
TEST(DllImage, SectionsArePageAlignedInTheFile) {
  const kqtest::tPeImage image = kqtest::readPeImage("kqtarvol.dll");
  ASSERT_TRUE(image.m_Valid);
  EXPECT_EQ(image.m_SectionAlignment, 4096u);
  EXPECT_EQ(image.m_FileAlignment, image.m_SectionAlignment);
}

// The version resource carries the header's version; the driver simulators say what they are.
TEST(DllImage, VersionResourcesCarryTheHeaderVersion) {
  const uint32_t ms = KQTARVOL_VERSION_MAJOR << 16 | KQTARVOL_VERSION_MINOR;
  const uint32_t ls = KQTARVOL_VERSION_PATCH << 16;
  const uint32_t kSpecialBuild = 0x20;  // VS_FF_SPECIALBUILD
  struct tCase {
    const char* m_Path;
    bool m_Simulator;
  };
  for (const tCase& c : {tCase{"kqtarvol.dll", false}, tCase{"simulator/kqcntdrv.dll", true},
                         tCase{"simulator/kqpcibrd.dll", true}}) {
    SCOPED_TRACE(c.m_Path);
    const kqtest::tPeImage image = kqtest::readPeImage(c.m_Path);
    ASSERT_TRUE(image.m_Valid);
    ASSERT_TRUE(image.m_HasVersion);
    EXPECT_EQ(image.m_FileVersionMS, ms);
    EXPECT_EQ(image.m_FileVersionLS, ls);
    EXPECT_EQ(image.m_ProductVersionMS, ms);
    EXPECT_EQ(image.m_ProductVersionLS, ls);
    auto text = [&](const char* key) {
      auto it = image.m_VersionStrings.find(key);
      return it == image.m_VersionStrings.end() ? std::string("(absent)") : it->second;
    };
    EXPECT_EQ(text("FileVersion"), KQTARVOL_VERSION_STRING);
    EXPECT_EQ(text("ProductVersion"), KQTARVOL_VERSION_STRING);
    EXPECT_EQ((image.m_FileFlags & kSpecialBuild) != 0, c.m_Simulator);
    EXPECT_EQ(text("SpecialBuild"), c.m_Simulator ? "Simulator" : "(absent)");
    EXPECT_EQ(text("CompanyName"), "Brannoc");
  }
}

class DllHost : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Module = LoadLibraryA("kqtarvol.dll");
    ASSERT_NE(m_Module, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (m_Module) FreeLibrary(m_Module);
  }
  FARPROC byOrdinal(WORD ordinal) { return GetProcAddress(m_Module, MAKEINTRESOURCEA(ordinal)); }
  HMODULE m_Module = nullptr;
};

TEST_F(DllHost, NameAndOrdinalGiveTheSameAddress) {
  for (WORD i = 0; i < 6; ++i) {
    FARPROC byName = GetProcAddress(m_Module, kExportNames[i]);
    ASSERT_NE(byName, nullptr) << kExportNames[i];
    EXPECT_EQ(byName, byOrdinal(101 + i)) << kExportNames[i];
  }
}

TEST_F(DllHost, ArgumentChecksThroughTheOrdinals) {
  // Discovery itself is covered with the driver doubles; these calls must not reach it.
  auto openList = reinterpret_cast<nKQTALVOREN100_openList_t>(reinterpret_cast<void*>(byOrdinal(101)));
  auto closeList = reinterpret_cast<nKQTALVOREN100_closeList_t>(reinterpret_cast<void*>(byOrdinal(102)));
  auto getNthItem = reinterpret_cast<nKQTALVOREN100_getNthItem_t>(reinterpret_cast<void*>(byOrdinal(103)));
  auto getU32 = reinterpret_cast<nKQTALVOREN100_getU32Attribute_t>(reinterpret_cast<void*>(byOrdinal(104)));
  auto getString = reinterpret_cast<nKQTALVOREN100_getStringAttribute_t>(reinterpret_cast<void*>(byOrdinal(105)));
  auto getMap = reinterpret_cast<nKQTALVOREN100_getControllerIDSELMap_t>(reinterpret_cast<void*>(byOrdinal(106)));
  ASSERT_TRUE(openList && closeList && getNthItem && getU32 && getString && getMap);
  uint32_t count = 9;
  kqtarvol_handle list = reinterpret_cast<kqtarvol_handle>(0x1234);
  EXPECT_EQ(openList(nullptr, &list), KQTARVOL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(openList(&count, nullptr), KQTARVOL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(list, reinterpret_cast<kqtarvol_handle>(0x1234));
  closeList(nullptr);  // before any open: nothing happens
  kqtarvol_handle item = nullptr;
  EXPECT_EQ(getNthItem(list, 0, &item), 0);
  EXPECT_EQ(item, list);
  EXPECT_EQ(getNthItem(list, 1, &item), KQTARVOL_ERR_INVALID_PARAMETER);
  const char* text = nullptr;
  uint32_t value = 0;
  const uint8_t* map = nullptr;
  EXPECT_EQ(getString(list, KQTARVOL_ATTR_VENDOR, &text), KQTARVOL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(getU32(list, KQTARVOL_ATTR_U32_0, &value), KQTARVOL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(getMap(list, &map), KQTARVOL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(map, nullptr);
}

}  // namespace
