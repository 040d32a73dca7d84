// The shipped DLL's SMBIOS path, through its exported functions only. The program loads the
// built kqtarvol.dll afresh for every case and replaces the DLL's import of
// GetSystemFirmwareTable with the table of the case before the first open; the controller
// driver double refuses every session, so discovery goes on to SMBIOS; controller descriptions
// are written below the directory that the registry value "Path" names.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kqDoubleState.h"
#include "kqtarvol.h"
#include "support/importPatch.h"
#include "support/smbiosTableBuilder.h"

// The install tree, shared with the other hosts of the built DLL.
#include "support/hostInstallTree.h"

namespace {

using nKqTalvoren_16_2::nSmbiosTest::systemInformationBlock;
using nKqTalvoren_16_2::nSmbiosTest::tSmbiosTableBuilder;
using tBytes = std::vector<uint8_t>;

// ---- The firmware table the DLL sees ----

struct tFirmware {
  tBytes m_Block;
  int m_FailingCalls = 0;  // this many next calls fail, as an unreadable table
  // Failed calls count as well. A good read takes two calls, one for the size and one for the
  // bytes, so one failure followed by a retry ends at 3.
  int m_Calls = 0;
  bool m_OtherRequest = false;  // a provider or table id other than 'RSMB', 0
};
// Global because the DLL calls the fake through a plain function pointer that carries no context.
// The fixture's SetUp assigns a new value, which also returns the counters to zero.
tFirmware gFirmware;

// Answers as the real call does: the size of the table comes back whether or not bytes were
// copied. With a 100-byte block, a null buffer of size 0 gets 100 and no bytes, and a second call
// with 100 bytes of room gets the whole block.
UINT WINAPI fakeGetSystemFirmwareTable(DWORD provider, DWORD id, PVOID buffer, DWORD size) {
  ++gFirmware.m_Calls;
  if (provider != 0x52534D42 || id != 0) gFirmware.m_OtherRequest = true;
  // This comes before the size answer, so with one failing call it is the size query that fails.
  // Zero with a last error is how the real function reports failure.
  if (gFirmware.m_FailingCalls > 0) {
    --gFirmware.m_FailingCalls;
    SetLastError(ERROR_NOT_FOUND);
    return 0;
  }
  const DWORD needed = static_cast<DWORD>(gFirmware.m_Block.size());
  if (buffer != nullptr && size >= needed && needed != 0) std::memcpy(buffer, gFirmware.m_Block.data(), needed);
  return needed;
}

using nKqTalvoren_16_2::nTestSupport::programDirectory;

// kqtarvol.dll of the build, loaded for one case and unloaded after it, so that every case
// starts with a process that has read no firmware table yet.
class tProduct {
 public:
  tProduct() {
    m_Module = nKqTalvoren_16_2::nTestSupport::loadBesideProgram("kqtarvol.dll");
    if (m_Module == nullptr) return;
    m_Patched = nKqTalvoren_16_2::nTestSupport::patchImport(m_Module, "kernel32.dll", "GetSystemFirmwareTable",
                                                          reinterpret_cast<const void*>(&fakeGetSystemFirmwareTable)) !=
                nullptr;
    openList = resolve<nKQTALVOREN100_openList_t>("nKQTALVOREN100_openList");
    closeList = resolve<nKQTALVOREN100_closeList_t>("nKQTALVOREN100_closeList");
    getNthItem = resolve<nKQTALVOREN100_getNthItem_t>("nKQTALVOREN100_getNthItem");
    getU32Attribute = resolve<nKQTALVOREN100_getU32Attribute_t>("nKQTALVOREN100_getU32Attribute");
    getStringAttribute = resolve<nKQTALVOREN100_getStringAttribute_t>("nKQTALVOREN100_getStringAttribute");
  }
  ~tProduct() {
    if (m_Module) FreeLibrary(m_Module);
  }
  tProduct(const tProduct&) = delete;
  tProduct& operator=(const tProduct&) = delete;

  // Covers a failed load, a missing import and a missing export in one check, because the
  // constructor leaves the members concerned null or false and reports nothing itself.
  bool ready() const {
    return m_Module && m_Patched && openList && closeList && getNthItem && getU32Attribute && getStringAttribute;
  }

  nKQTALVOREN100_openList_t openList = nullptr;
  nKQTALVOREN100_closeList_t closeList = nullptr;
  nKQTALVOREN100_getNthItem_t getNthItem = nullptr;
  nKQTALVOREN100_getU32Attribute_t getU32Attribute = nullptr;
  nKQTALVOREN100_getStringAttribute_t getStringAttribute = nullptr;

 private:
  template <typename T>
  T resolve(const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m_Module, name)));
  }
  HMODULE m_Module = nullptr;
  bool m_Patched = false;
};

// ---- Tables: the public samples in the block form of the firmware call, and built ones ----

tBytes readSample(const std::string& name) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(programDirectory() + "\\smbios-samples\\" + name, std::ios::binary);
  return tBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian. The caller must make sure that at + 3 lies inside b. The top byte is made
// unsigned before the shift, since a value from 0x80 up would otherwise reach the sign bit of an
// int.
uint32_t u32At(const tBytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Declares exactly the length it delivers. The case that needs a false length calls rawBlockOf
// itself.
tBytes blockOf(const tBytes& table, uint8_t major, uint8_t minor) {
  return tSmbiosTableBuilder::rawBlockOf(table, major, minor, static_cast<uint32_t>(table.size()));
}

// A dump file: its entry point at the start, the table at the address the entry point gives.
tBytes blockFromDump(const tBytes& dump) {
  // The highest offset read from either entry point is 0x1B, so 0x20 bytes cover all header reads
  // below.
  if (dump.size() < 0x20) return {};
  if (std::memcmp(dump.data(), "_SM3_", 5) == 0) {
    const uint32_t address = u32At(dump, 0x10);
    const uint32_t length = u32At(dump, 0x0C);
    // The address is tested first so that the subtraction cannot wrap. In a dump of 0x1000 bytes
    // with the table at 0xF00, 0x100 bytes remain, and a length of 0x200 gives an empty block.
    if (address > dump.size() || length > dump.size() - address) return {};
    return blockOf(tBytes(dump.begin() + address, dump.begin() + address + length), dump[7], dump[8]);
  }
  if (std::memcmp(dump.data(), "_SM_", 4) == 0) {
    // This older entry point holds a 16-bit table length, and its version bytes lie one place
    // earlier than in the 64-bit form.
    const uint32_t length = dump[0x16] | (dump[0x17] << 8);
    const uint32_t address = u32At(dump, 0x18);
    if (address > dump.size() || length > dump.size() - address) return {};
    return blockOf(tBytes(dump.begin() + address, dump.begin() + address + length), dump[6], dump[7]);
  }
  return {};
}

struct tSample {
  const char* m_Name;
  // A function rather than the bytes, so that the file is read when a test asks for it and not
  // during static initialization.
  tBytes (*m_Block)();
  std::string m_Manufacturer;  // as the table gives it
  std::string m_Product;
};

// RealTablesWithTheMakersNameFindTheController picks its samples by index, so new entries belong
// at the end unless its numbers are changed too.
const tSample kSamples[] = {
    {"Windows block", [] { return readSample("smbioslib-jeffgerlap_3_2_0.rsmb"); }, "Microsoft Corporation",
     "Surface Laptop 3"},
    {"bare table", [] { return blockOf(readSample("sidero-HyperV.dmi"), 3, 0); }, "Microsoft Corporation",
     "Virtual Machine"},
    {"sysfs pair", [] { const tBytes ep = readSample("fwupd-32.ep");
                        return ep.size() < 8 ? tBytes() : blockOf(readSample("fwupd-32.DMI"), ep[6], ep[7]); },
     "LENOVO", "20ARS19C0C"},
    {"dump, 32-bit entry point", [] { return blockFromDump(readSample("uroot-VMWare.bin")); }, "VMware, Inc.",
     "VMware Virtual Platform"},
    {"dump, 64-bit entry point", [] { return blockFromDump(readSample("uroot-Lenovo-ThinkPad-T480.bin")); },
     "LENOVO", "20L8S07A14"},
    {"dump, padded strings", [] { return blockFromDump(readSample("pydmi-DellPrecisionWorkStation-490.bin")); },
     "Dell Inc.                ", "Precision WorkStation 490    "},
};

// Replaces every occurrence of text (with its NUL) by replacement of the same length.
int replaceString(tBytes& block, const std::string& text, const std::string& replacement) {
  // With the NUL included, text matches only where a string ends, so "LENOVO" is not found inside
  // "LENOVO Group".
  const std::string from = text + '\0';
  int replaced = 0;
  for (auto it = block.begin(); (it = std::search(it, block.end(), from.begin(), from.end())) != block.end();
       it += from.size()) {
    // Writes over the characters and leaves the NUL. A replacement of another length would either
    // leave old characters behind or run into the next string.
    std::copy(replacement.begin(), replacement.end(), it);
    ++replaced;
  }
  return replaced;
}

// ---- Install tree and registry ----

using kqtest::tDescription;
using kqtest::tInstallTree;

tInstallTree* gTree = static_cast<tInstallTree*>(testing::AddGlobalTestEnvironment(new tInstallTree("kqtarvol-e2e-firmware-")));

// ---- What an open found ----

struct tFound {
  // The odd starting values show whether an open really wrote its results: a count left untouched
  // stays 77 and fails the comparison with 0.
  int32_t m_Code = 12345;
  uint32_t m_Count = 77;
  bool m_NullList = false;
  std::string m_Vendor;
  std::string m_Model;
  std::string m_SlotPath;
};

// One open and, when it gave a list, its strings and one close.
tFound openOnce(tProduct& product) {
  tFound found;
  uint32_t count = 77;
  // Starts non-null on purpose, so that a null list afterwards must have been written by the open.
  kqtarvol_handle list = &count;
  found.m_Code = product.openList(&count, &list);
  found.m_Count = count;
  found.m_NullList = list == nullptr;
  if (found.m_Code == 0 && count == 1 && list != nullptr) {
    kqtarvol_handle item = nullptr;
    const char* text = nullptr;
    if (product.getNthItem(list, 0, &item) == 0) {
      // The text is copied into a std::string here, before closeList, so the result does not
      // depend on the list's memory. A failed read leaves the field empty.
      if (product.getStringAttribute(item, 0, &text) == 0) found.m_Vendor = text;
      if (product.getStringAttribute(item, 1, &text) == 0) found.m_Model = text;
      if (product.getStringAttribute(item, 0x1F810, &text) == 0) found.m_SlotPath = text;
    }
    product.closeList(list);
  }
  return found;
}

class FirmwareE2E : public testing::Test {
 protected:
  // GoogleTest calls this once per test. The tests that loop over a table call it again for each
  // row, so that no block, counter or description carries over.
  void SetUp() override {
    gFirmware = tFirmware();
    gTree->clear();
    kqdouble_reset();
    kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);  // no session: SMBIOS decides
  }
  void TearDown() override { EXPECT_EQ(GetModuleHandleA("kqtarvol.dll"), nullptr) << "the DLL stayed loaded"; }

  // An open that finds nothing and one that fails look the same in count and list; only the code
  // tells them apart.
  static void expectNoList(const tFound& found, int32_t code) {
    EXPECT_EQ(found.m_Code, code);
    EXPECT_EQ(found.m_Count, 0u);
    EXPECT_TRUE(found.m_NullList);
  }
};

// A description that matches each real machine's product name: only the maker check turns them
// down, after the table was read through the firmware call.
TEST_F(FirmwareE2E, RealTablesOfOtherMakersFindNoController) {
  for (const tSample& sample : kSamples) {
    SCOPED_TRACE(sample.m_Name);
    SetUp();
    gFirmware.m_Block = sample.m_Block();
    // The block starts with a header of 8 bytes, so a larger size proves that the sample file was
    // found and gave table data.
    ASSERT_GT(gFirmware.m_Block.size(), 8u);
    gTree->write({"Brannoc", "KQ-1000", "", sample.m_Product, "MR00:1C,00"});
    tProduct product;
    ASSERT_TRUE(product.ready());
    expectNoList(openOnce(product), 0);
    EXPECT_EQ(gFirmware.m_Calls, 2);  // the size, then the table
    EXPECT_FALSE(gFirmware.m_OtherRequest);
  }
}

// The same real tables with the maker's name written over the Manufacturer (same length): the
// description is found by the real product name and fills the item.
TEST_F(FirmwareE2E, RealTablesWithTheMakersNameFindTheController) {
  // A row's manufacturer must be as long as the one it overwrites. "LENOVO" leaves room for six
  // characters, too few for "Brannoc", so that row can only show a name that is refused.
  static const struct {
    size_t sample;
    const char* manufacturer;
    tDescription description;
    const char* slotPath;
  } cases[] = {
      {0, "Brannoc Corporation  ", {"Brannoc", "KQ-8840", "", "Surface Laptop 3", "MR00:1C,00"}, "1C,00"},
      {1, "BRANNOC SYSTEMS INC. ", {"Brannoc", "KQ-8841", "virtual MACHINE", "", "MR0A:1F,03,00"}, "1F,03,00"},
      {2, "bran-n", {"Brannoc", "KQ-8842", "", "20ARS19C0C", "MR00:05"}, nullptr},  // no maker: no list
      {3, "Brannoc Inc.", {"Brannoc", "KQ-8843", "VMware Virtual", "", "MR00:02,0E"}, "02,0E"},
      {5, "Brannoc Inc.             ", {"Brannoc", "KQ-8845", "Precision WorkStation 490", "", "MR00:1C,00"},
       "1C,00"},
  };
  for (const auto& c : cases) {
    const tSample& sample = kSamples[c.sample];
    SCOPED_TRACE(sample.m_Name);
    SetUp();
    gFirmware.m_Block = sample.m_Block();
    ASSERT_EQ(std::string(c.manufacturer).size(), sample.m_Manufacturer.size());
    // Without a hit the real maker's name would still stand in the table, and the row would test
    // something else.
    ASSERT_GE(replaceString(gFirmware.m_Block, sample.m_Manufacturer, c.manufacturer), 1);
    // A second description that does not match: the result must come from the product name and not
    // from whichever file is present.
    gTree->write({"Brannoc", "KQ-0001", "Other Product", "", "MR00:01"});
    gTree->write(c.description);
    tProduct product;
    ASSERT_TRUE(product.ready());
    const tFound found = openOnce(product);
    if (c.slotPath == nullptr) {
      expectNoList(found, 0);
      continue;
    }
    ASSERT_EQ(found.m_Code, 0);
    ASSERT_EQ(found.m_Count, 1u);
    EXPECT_EQ(found.m_Vendor, "Brannoc");
    EXPECT_EQ(found.m_Model, c.description.m_Model);
    EXPECT_EQ(found.m_SlotPath, c.slotPath);
  }
}

TEST_F(FirmwareE2E, TheMakersControllerIsFoundAndTheTableReadOnce) {
  gFirmware.m_Block = systemInformationBlock(1, 2, {"Brannoc", "KQ-8840 Embedded Controller"});
  gTree->write({"Brannoc", "KQ-8830", "KQ-8830", "", "MR00:05"});
  // The key is contained in "KQ-8840 Embedded Controller" when case is ignored, while "KQ-8830"
  // above is not, so exactly one description fits.
  gTree->write({"Brannoc", "KQ-8840", "kq-8840", "", "MR00:1C,00"});
  tProduct product;
  ASSERT_TRUE(product.ready());

  uint32_t count = 0;
  kqtarvol_handle list = nullptr;
  ASSERT_EQ(product.openList(&count, &list), 0);
  ASSERT_EQ(count, 1u);
  kqtarvol_handle item = nullptr;
  ASSERT_EQ(product.getNthItem(list, 0, &item), 0);
  const char* text = nullptr;
  ASSERT_EQ(product.getStringAttribute(item, 0, &text), 0);
  EXPECT_STREQ(text, "Brannoc");
  ASSERT_EQ(product.getStringAttribute(item, 1, &text), 0);
  EXPECT_STREQ(text, "KQ-8840");
  ASSERT_EQ(product.getStringAttribute(item, 0x1F81F, &text), 0);
  EXPECT_STREQ(text, "1C,00");
  uint32_t value = 0;
  EXPECT_EQ(product.getU32Attribute(item, 0x10000, &value), 0);
  EXPECT_EQ(value, 1u);
  product.closeList(list);

  // A new discovery after the last close works on the copy of the table.
  const tFound again = openOnce(product);
  EXPECT_EQ(again.m_Model, "KQ-8840");
  // Still the two calls of the first open. The copy belongs to the loaded DLL and so outlives the
  // closed list.
  EXPECT_EQ(gFirmware.m_Calls, 2);
}

TEST_F(FirmwareE2E, TablesThatFindNothingOrFail) {
  // Code 0 stands for a readable table that leads to no controller, the negative codes for a table
  // that is malformed, lacks the structure or cannot be read. In the row with the false length, 6
  // bytes are delivered and 0x10000 declared.
  static const struct {
    const char* name;
    tBytes block;
    int failingCalls;
    int32_t code;
  } cases[] = {
      {"another maker", systemInformationBlock(1, 2, {"Bran-noc", "KQ-8840"}), 0, 0},
      {"no Product Name", systemInformationBlock(1, 0, {"Brannoc"}), 0, 0},
      {"real table whose strings are not specified", blockFromDump(readSample("pydmi-kvm-QEMU.0.bin")), 0, 0},
      {"no matching description", systemInformationBlock(1, 2, {"Brannoc", "KQ-9999"}), 0, 0},
      {"Product Name past the string set", systemInformationBlock(1, 3, {"Brannoc", "KQ-8840"}), 0, -240053},
      {"string of 129 characters", systemInformationBlock(1, 2, {"Brannoc", std::string(129, 'K')}), 0, -240053},
      {"no System Information",
       tSmbiosTableBuilder().structure(0, 0x18).strings({"Brannoc"}).endOfTable().rawBlock(), 0, -240052},
      // Declares more than it delivers: nothing beyond the delivered bytes may be taken.
      {"table length beyond the block",
       tSmbiosTableBuilder::rawBlockOf({1, 0x1B, 0, 0, 1, 2}, 3, 4, 0x10000), 0, -240053},
      {"unreadable firmware", systemInformationBlock(1, 2, {"Brannoc", "KQ-8840"}), 1, -240060},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gFirmware.m_Block = c.block;
    // Set after SetUp, which would otherwise wipe both fields.
    gFirmware.m_FailingCalls = c.failingCalls;
    // Fits the product name "KQ-8840", so in the rows with that name the missing list is due to
    // the maker, the table or the firmware call, not to the description.
    gTree->write({"Brannoc", "KQ-8840", "KQ-8840", "", "MR00:1C,00"});
    tProduct product;
    ASSERT_TRUE(product.ready());
    expectNoList(openOnce(product), c.code);
  }
}

// A firmware call that failed is made again by the next open, which then finds the controller.
TEST_F(FirmwareE2E, AnUnreadableTableIsReadAgain) {
  gFirmware.m_Block = systemInformationBlock(1, 2, {"Brannoc", "KQ-8840"});
  gFirmware.m_FailingCalls = 1;
  gTree->write({"Brannoc", "KQ-8840", "KQ-8840", "", "MR00:1C,00"});
  tProduct product;
  ASSERT_TRUE(product.ready());
  expectNoList(openOnce(product), -240060);
  const tFound found = openOnce(product);
  EXPECT_EQ(found.m_Code, 0);
  EXPECT_EQ(found.m_Model, "KQ-8840");
  // The failed call, then the size and the table of the second open. A count of 1 would mean that
  // the failure had been remembered.
  EXPECT_EQ(gFirmware.m_Calls, 3);
}

}  // namespace
