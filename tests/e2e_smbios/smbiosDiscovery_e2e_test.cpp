// SMBIOS discovery end to end: which machines are the maker's, which description matches the
// product name and which one wins, what the item then holds, and how malformed or incomplete
// SMBIOS strings end the open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_smbios/smbiosE2e.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosE2e {
namespace {

using kqtest::doubleLog;
using kqtest::tCallLog;

::testing::Environment* const kEnvironment = [] {
  auto* environment = new nDbTest::tInstallEnvironment;
  // The instance is set before the tests run so that fixtures can reach the environment through
  // it. GoogleTest owns the object after the registration below.
  nDbTest::tInstallEnvironment::instance() = environment;
  return ::testing::AddGlobalTestEnvironment(environment);
}();

class SmbiosE2E : public tSmbiosE2eTest {};

// The maker's name may stand anywhere in the manufacturer and in either case, but it must be
// whole: "Systems by Brannoc" passes, while "Brann" and "Bran-noc" do not.
TEST_F(SmbiosE2E, TheManufacturerMustContainTheMakersName) {
  static const struct {
    const char* manufacturer;
    bool supported;
  } cases[] = {
      {"BRANNOC SYSTEMS INC", true},
      {"brannoc", true},
      {"Systems by Brannoc", true},
      {"Bran-noc", false},
      {"Brann", false},
      {"", false},  // an empty string ends the string set at once: a malformed table
  };
  // Written once for all rows. It fits the product name used throughout, so the manufacturer alone
  // decides.
  describe("KQ-8840.ini", {"Brannoc", "KQ-8840", "Model 7301"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manufacturer);
    machine(c.manufacturer, "Model 7301");
    const tFound found = openOnce();
    if (c.supported) {
      EXPECT_EQ(found.m_Code, 0);
      EXPECT_TRUE(found.m_Listed);
      EXPECT_EQ(found.m_Model, "KQ-8840");
    } else {
      EXPECT_FALSE(found.m_Listed);
      // A foreign maker is no error and gives code 0. The empty name, whose first character is the
      // NUL, takes the other branch.
      EXPECT_EQ(found.m_Code, c.manufacturer[0] ? 0 : KQTARVOL_ERR_SMBIOS_MALFORMED);
    }
  }
}

TEST_F(SmbiosE2E, FillsTheItemFromTheDescriptionAfterTheDriverFailedToOpen) {
  machine("Brannoc", "Model 7301 Controller");
  // The vendor differs from the manufacturer "Brannoc" in the table, so the check below shows that
  // the item takes its vendor from the description. "model 73" is contained in "Model 7301
  // Controller" when case is ignored.
  describe("KQ-8840.ini", {"Brannoc Systems", "KQ-8840", "model 73", "", "MR00:1C,00"});
  const tFound found = openOnce();
  EXPECT_EQ(found.m_Code, 0);
  EXPECT_EQ(found.m_Vendor, "Brannoc Systems");
  EXPECT_EQ(found.m_Model, "KQ-8840");
  EXPECT_EQ(found.m_SlotPath, "1C,00");
  // The driver was asked for a session, and nothing else, before SMBIOS decided.
  EXPECT_EQ(doubleLog(), (tCallLog{"load kqcntdrv.dll", "KQCNTDRV_openController(&)", "unload kqcntdrv.dll"}));
}

// The part up to the colon does not reach the item, and the elements after it keep their order and
// number: "MR0A:05" becomes "05".
TEST_F(SmbiosE2E, SlotPathsInTheElementsForm) {
  static const struct {
    const char* description;
    const char* item;
  } cases[] = {
      {"MR00:1C,00", "1C,00"},
      {"MR0A:05", "05"},
      {"MR7f:1c,0a,03", "1C,0A,03"},  // digits read in either case, written upper-case,
  };
  machine("Brannoc", "Model 7301");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // Uses one file name for all rows. openOnce must close its list completely, or the next open
    // would return the old item instead of reading the new path.
    describe("KQ-8840.ini", {"Brannoc", "KQ-8840", "Model 7301", "", c.description});
    EXPECT_EQ(openOnce().m_SlotPath, c.item);
  }
}

// One matching key is enough, and a failing key does not spoil the other. For "Model 7301", the
// contained key "Model 8000" fails, the exact key "Model 7301" fits, and the description is taken.
TEST_F(SmbiosE2E, EitherProductKeyMatchesContainedWithoutCaseOrExactly) {
  static const struct {
    const char* name;
    const char* product;       // the machine's Product Name
    const char* contained;     // SMBIOSProduct
    const char* exact;         // SMBIOSProductExact
    bool matches;
  } cases[] = {
      {"contained, ignoring case", "Model 7301 Controller", "model 73", "", true},
      {"contained at the end", "Model 7301 Controller", "CONTROLLER", "", true},
      {"key longer than the name", "Model 7301", "Model 7301 Controller", "", false},
      {"exact, same case", "Model 7301", "", "Model 7301", true},
      {"exact is case-sensitive", "Model 7301", "", "model 7301", false},
      {"exact is not contained", "Model 7301 Controller", "", "Model 7301", false},
      {"exact after a contained key that fails", "Model 7301", "Model 8000", "Model 7301", true},
      {"contained before a failing exact key", "Model 7301", "7301", "Model 8000", true},
      {"neither key", "Model 7301", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    machine("Brannoc", c.product);
    describe("KQ-8840.ini", {"Brannoc", "KQ-8840", c.contained, c.exact});
    const tFound found = openOnce();
    EXPECT_EQ(found.m_Code, 0);
    // A machine of the maker without a fitting description still opens with code 0, so only the
    // missing list shows the mismatch.
    EXPECT_EQ(found.m_Listed, c.matches);
    if (c.matches) {
      EXPECT_EQ(found.m_Model, "KQ-8840");
    }
  }
}

// Files are named against the key order, so the listing order cannot be what decides.
TEST_F(SmbiosE2E, TheFirstMatchInVendorThenModelByteOrderWins) {
  // In all rows but the last, both descriptions fit "Model 7301", so order alone decides. Bytes
  // are compared: 'K' (0x4B) comes before 'k' (0x6B), so KQ-Z beats kq-a. The vendor counts first,
  // so "Brannoc" with model Z beats "Brannoc Systems" with model A.
  static const struct {
    const char* name;
    std::vector<tDescription> descriptions;  // written as z.ini, y.ini, ...
    const char* vendor;
    const char* model;
  } cases[] = {
      {"contained key first in order",
       {{"Brannoc", "KQ-B", "", "Model 7301"}, {"Brannoc", "KQ-A", "7301", ""}},
       "Brannoc", "KQ-A"},
      {"exact key first in order",
       {{"Brannoc", "KQ-B", "7301", ""}, {"Brannoc", "KQ-A", "", "Model 7301"}},
       "Brannoc", "KQ-A"},
      {"upper case before lower case",
       {{"Brannoc", "kq-a", "7301", ""}, {"Brannoc", "KQ-Z", "7301", ""}},
       "Brannoc", "KQ-Z"},
      {"vendor before model, a prefix first",
       {{"Brannoc Systems", "A", "7301", ""}, {"Brannoc", "Z", "7301", ""}},
       "Brannoc", "Z"},
      {"a description with neither key is passed over",
       {{"Brannoc", "KQ-B", "7301", ""}, {"Brannoc", "KQ-A", "", ""}},
       "Brannoc", "KQ-B"},
  };
  machine("Brannoc", "Model 7301");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the previous row would otherwise stay in the directory and could win this one.
    fs::remove_all(m_Controllers);
    fs::create_directories(m_Controllers);
    // A writable array, new for each row: the first letter steps down from z to y, which gives
    // each description its own file.
    char fileName[] = "z.ini";
    for (const tDescription& description : c.descriptions) {
      describe(fileName, description);
      --fileName[0];
    }
    const tFound found = openOnce();
    EXPECT_EQ(found.m_Code, 0);
    EXPECT_EQ(found.m_Vendor, c.vendor);
    EXPECT_EQ(found.m_Model, c.model);
  }
}

// String number 0 means that the string is not specified, which is a valid table and gives code 0.
// Number 3 in a set of two strings points at nothing and is malformed. The empty block stands for
// firmware that delivers no table.
TEST_F(SmbiosE2E, IncompleteOrMalformedSystemInformation) {
  using nSmbiosTest::tSmbiosTableBuilder;
  static const struct {
    const char* name;
    std::vector<uint8_t> block;
    int32_t code;
  } cases[] = {
      {"no Product Name string", tSmbiosTableBuilder().systemInformation(1, 0, {"Brannoc"}).endOfTable().rawBlock(),
       0},
      {"no Manufacturer string", tSmbiosTableBuilder().systemInformation(0, 1, {"Model 7301"}).endOfTable().rawBlock(),
       0},
      {"Product Name number past the set",
       tSmbiosTableBuilder().systemInformation(1, 3, {"Brannoc", "Model 7301"}).endOfTable().rawBlock(),
       KQTARVOL_ERR_SMBIOS_MALFORMED},
      {"no System Information", tSmbiosTableBuilder().structure(0, 0x18).endOfTable().rawBlock(),
       KQTARVOL_ERR_SMBIOS_UNKNOWN_ITEM},
      {"no firmware table", {}, KQTARVOL_ERR_SMBIOS_UNREADABLE},
  };
  // Fits "Model 7301", so a row without a list owes that to its table. In the row without a
  // manufacturer even the product name fits, yet no controller is listed.
  describe("KQ-8840.ini", {"Brannoc", "KQ-8840", "Model 7301"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    machineBlock(c.block);
    const tFound found = openOnce();
    EXPECT_EQ(found.m_Code, c.code);
    EXPECT_FALSE(found.m_Listed);
  }
}

TEST_F(SmbiosE2E, NoMatchingDescriptionOrNoneAtAll) {
  machine("Brannoc", "Model 7301");
  const tFound empty = openOnce();  // an empty controllers directory
  EXPECT_EQ(empty.m_Code, 0);
  EXPECT_FALSE(empty.m_Listed);

  // "Model 8000" is not contained in "Model 7301", so this valid description is read and passed
  // over.
  describe("KQ-8840.ini", {"Brannoc", "KQ-8840", "Model 8000"});
  // Without a vendor a file is no description, however well its product key would match.
  nDbTest::writeFile(m_Controllers / "broken.ini",
                     "[Controller]\r\nType = Embedded\r\nModel = KQ-0000\r\nSMBIOSProduct = Model 7301\r\n"
                     "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  const tFound other = openOnce();
  EXPECT_EQ(other.m_Code, 0);
  EXPECT_FALSE(other.m_Listed);
}

// Opens are counted: the second returns the same handle without asking the driver again, and the
// list ends with the second close.
TEST_F(SmbiosE2E, AnOpenAfterAFullCloseDiscoversAgain) {
  machine("Brannoc", "Model 7301");
  describe("KQ-8840.ini", {"Brannoc", "KQ-8840", "Model 7301"});
  const tOpened first = open();
  ASSERT_EQ(first.m_Code, 0);
  const tOpened second = open();  // counted, not discovered
  EXPECT_EQ(second.m_List, first.m_List);
  EXPECT_EQ(text(first.m_List, KQTARVOL_ATTR_MODEL), "KQ-8840");
  nKQTALVOREN100_closeList(second.m_List);
  nKQTALVOREN100_closeList(first.m_List);
  const tCallLog oneDiscovery = {"load kqcntdrv.dll", "KQCNTDRV_openController(&)", "unload kqcntdrv.dll"};
  // The log holds one load, one session attempt and one unload although there were two opens, so
  // the second did no discovery.
  EXPECT_EQ(doubleLog(), oneDiscovery);

  // A new manager reads the directory afresh, and a new machine block is read as well.
  fs::remove(m_Controllers / "KQ-8840.ini");
  describe("KQ-8861.ini", {"Brannoc", "KQ-8861", "Model 7302"});
  // Both the description and the machine change to "Model 7302". The open succeeds only if the
  // directory and the firmware block are both read again; either one kept from before would not
  // match.
  machine("Brannoc", "Model 7302");
  const tFound again = openOnce();
  EXPECT_EQ(again.m_Code, 0);
  EXPECT_EQ(again.m_Model, "KQ-8861");
  // The log keeps growing across opens, so after the second discovery it must hold the same three
  // entries twice.
  tCallLog twoDiscoveries = oneDiscovery;
  twoDiscoveries.insert(twoDiscoveries.end(), oneDiscovery.begin(), oneDiscovery.end());
  EXPECT_EQ(doubleLog(), twoDiscoveries);
}

}  // namespace
}  // namespace nSmbiosE2e
}  // namespace nKqTalvoren_16_2
