// An install tree below the temporary directory, named by the registry value "Path" of the real
// registry for a test program's life (the old value comes back at the end), for tests of the
// shipped DLL in a host. Controller descriptions are written into its controllers directory.
#pragma once
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace kqtest {

constexpr const char* kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";

struct tDescription {
  std::string m_Vendor;
  std::string m_Model;
  std::string m_Product;       // SMBIOSProduct, left out when empty
  std::string m_ProductExact;  // SMBIOSProductExact, left out when empty
  std::string m_SlotPath;
};

class tInstallTree : public testing::Environment {
 public:
  // prefix names the directory, which the process id completes.
  explicit tInstallTree(const char* prefix) : m_Prefix(prefix) {}

  void SetUp() override {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    m_Root = std::string(temp) + m_Prefix + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(m_Root.c_str(), nullptr);
    CreateDirectoryA((m_Root + "Hardware Descriptions").c_str(), nullptr);
    CreateDirectoryA(controllers().c_str(), nullptr);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_Key,
                              nullptr),
              ERROR_SUCCESS);
    DWORD size = sizeof m_OldPath;
    m_HadPath = RegQueryValueExA(m_Key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(m_OldPath), &size) ==
                ERROR_SUCCESS;
    m_OldPathSize = size;
    ASSERT_EQ(RegSetValueExA(m_Key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_Root.c_str()),
                             static_cast<DWORD>(m_Root.size() + 1)),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    clear();
    RemoveDirectoryA(controllers().c_str());
    RemoveDirectoryA((m_Root + "Hardware Descriptions").c_str());
    RemoveDirectoryA(m_Root.c_str());
    if (m_HadPath) RegSetValueExA(m_Key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_OldPath), m_OldPathSize);
    else RegDeleteValueA(m_Key, "Path");
    RegCloseKey(m_Key);
  }

  std::string root() const { return m_Root; }
  HKEY key() const { return m_Key; }
  std::string controllers() const { return m_Root + "Hardware Descriptions\\Controllers"; }

  void clear() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((controllers() + "\\*.ini").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      DeleteFileA((controllers() + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }

  // The description's file, named by its model; its path.
  std::string write(const tDescription& d) {
    std::string text = "[Controller]\r\nType = Embedded\r\nVendor = " + d.m_Vendor + "\r\nModel = " + d.m_Model + "\r\n";
    if (!d.m_Product.empty()) text += "SMBIOSProduct = " + d.m_Product + "\r\n";
    if (!d.m_ProductExact.empty()) text += "SMBIOSProductExact = " + d.m_ProductExact + "\r\n";
    text += "[Embedded]\r\nPCISlotPath = " + d.m_SlotPath + "\r\n";
    const std::string path = controllers() + "\\" + d.m_Model + ".ini";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

 private:
  const char* m_Prefix;
  std::string m_Root;
  HKEY m_Key = nullptr;
  bool m_HadPath = false;
  char m_OldPath[MAX_PATH * 4] = "";
  DWORD m_OldPathSize = 0;
};

}  // namespace kqtest
