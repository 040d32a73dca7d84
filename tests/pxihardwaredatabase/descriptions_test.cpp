// The description classes on small files: which files each kind accepts, with which status
// and site it rejects the others, and what an accepted file yields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pxihardwaredatabase/cChassisDescIni.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "pxihardwaredatabase/cPxieChassisDriverDescIni.h"
#include "pxihardwaredatabase/cPxieEmbeddedControllerIni.h"
#include "pxihardwaredatabase/cPxieRemoteControllerIni.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxihardwaredatabase/dbTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {
namespace {

// Writes small ini texts to scratch files, opens them with the description classes and compares
// the resulting status and values with expected ones. The base texts are files that load without
// error; with() and replaced() derive variants from them, so a rejection can be traced to the
// edit. In the tests built on a table, each row goes through the fixture's open() with a fresh
// status. Where a table also lists values, a row that ends in an error stops after the status
// check, because its remaining columns are only fillers.
constexpr const char* kIniSite = "pxidrivertools\\inifile\\cinifile";
// The site shows which layer rejected a file. A wrong type or a value that is not allowed carries
// the description class's own site, while a missing key or an unreadable number carries the ini
// reader's, and a malformed slot path the slot path parser's.
constexpr const char* kPxi1Site = "pxihardwaredatabase\\cpxi1embeddedcontrollerini";
constexpr const char* kPxieSite = "pxihardwaredatabase\\cpxieembeddedcontrollerini";
constexpr const char* kRemoteSite = "pxihardwaredatabase\\cpxieremotecontrollerini";
constexpr const char* kSlotPathSite = "pxidrivertools\\slotpath\\cslotpath";

// Expected outcome of opening a file: the code and, for an error, the site file (and line
// when it is the class's own).
struct tOutcome {
  int32_t code = 0;
  // Null means the site is not compared, so an expected outcome of {} checks only that the code is
  // 0.
  const char* file = nullptr;
  // Zero means not compared. Rows for errors raised in the ini reader or the slot path parser
  // leave it out and pin only the code and the file.
  uint32_t line = 0;
};

// Uses EXPECT checks throughout, so a wrong code still lets the site be compared and one failing
// row shows everything that differs.
void expectOutcome(const tStatus& status, const tOutcome& expected) {
  EXPECT_EQ(status.getCode(), expected.code);
  if (expected.file != nullptr) {
    EXPECT_STREQ(status.getFile(), expected.file);
  }
  if (expected.line != 0) {
    EXPECT_EQ(status.getLine(), expected.line);
  }
}

// Copies the list into a plain vector of strings, so that it can be compared with the expected
// vector in one EXPECT_EQ, which keeps order and duplicates significant.
template <class tList>
std::vector<std::string> toVector(const tList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// The test framework builds a new fixture for each test, so every test has its own scratch object
// and its file numbering starts again at 0.
class tDescriptionTest : public ::testing::Test {
 protected:
  tDescriptionTest() : m_Scratch("kq-descriptions") {}

  // Writes the text to a file of its own and opens it with a new object of the class through
  // the UTF-16 Open, as the database does.
  template <class tDescription>
  std::unique_ptr<tDescription> open(const std::string& text, tStatus& status) {
    // The counter gives d0.ini, d1.ini and so on, so a later open in the same test does not
    // overwrite the file of a description that is still in use.
    const std::string name = "d" + std::to_string(m_Files++) + ".ini";
    // A failed write is recorded as a fatal failure, but the ASSERT inside writeFile leaves only
    // writeFile, so the steps below still run.
    writeFile(m_Scratch.root() / name, text);
    std::u16string path;
    ToWide(m_Scratch.text(name).c_str(), path, kTextUtf8, status);
    auto description = std::make_unique<tDescription>();
    description->Open(path.c_str(), 0, status);
    // The object is returned even when Open failed, which lets a test look at what a rejected file
    // left in it. Callers must check the status themselves.
    return description;
  }

  tScratchDirectory m_Scratch;
  int m_Files = 0;
};

// The two SMBIOS texts differ on purpose, so a getter that reads the wrong key is noticed. The row
// that moves PCISlotPath searches for "Type = Embedded" with exactly this spacing, so a change of
// layout here has to be made there too.
const std::string kController =
    "[Controller]\n"
    "Type = Embedded\n"
    "Vendor = Brannoc\n"
    "Model = Model 7301\n"
    "SMBIOSProduct = Model 73\n"
    "SMBIOSProductExact = Model 7301\n"
    "IsUnknownController = Yes\n"
    "GPIBPortSlotPath = MR00:1F,02\n"
    "[Embedded]\n"
    "PCISlotPath = MR00:1C,00\n";

// The text with the first line starting with `key =` replaced by `line` (removed when empty).
std::string with(std::string text, const std::string& key, const std::string& line) {
  // Including " =" keeps SMBIOSProduct from matching SMBIOSProductExact, and Model from matching
  // the value "Model 7301".
  const size_t at = text.find(key + " =");
  // A key that is not found has its line added at the end, which puts it into the last section of
  // the text.
  if (at == std::string::npos) return text + line + "\n";
  const size_t end = text.find('\n', at);
  // The count includes the newline, so removing a key leaves no blank line behind. This relies on
  // the replaced line ending in a newline.
  return text.replace(at, end - at + 1, line.empty() ? "" : line + "\n");
}

// Reports a search text that is not found, since the unchanged text would otherwise make the row
// test a different file than its name says. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(tDescriptionTest, Pxi1EmbeddedControllerFiles) {
  // Type is compared exactly, case included, after quotes and outer spaces are dropped. Key and
  // section names are case-sensitive as well, and a key counts only in its own section:
  // PCISlotPath moved from Embedded to Controller is reported as missing. The last row passes its
  // length of 8 explicitly because the bytes contain zeros, at which a plain C string would end.
  static const struct {
    const char* name;
    std::string text;
    tOutcome outcome;
  } cases[] = {
      {"complete", kController, {}},
      {"Type quoted and spaced", with(kController, "Type", "Type =   \"Embedded\"  "), {}},
      {"Type in lower case", with(kController, "Type", "Type = embedded"), {kStatusInvalidNumber, kPxi1Site, 211}},
      {"Type with more after it", with(kController, "Type", "Type = Embedded2"), {kStatusInvalidNumber, kPxi1Site, 211}},
      {"Type of another kind", with(kController, "Type", "Type = Remote"), {kStatusInvalidNumber, kPxi1Site, 211}},
      {"Type missing", with(kController, "Type", ""), {kStatusKeyNotFound, kIniSite}},
      {"type key in lower case", with(kController, "Type", "type = Embedded"), {kStatusKeyNotFound, kIniSite}},
      {"Vendor missing", with(kController, "Vendor", ""), {kStatusKeyNotFound, kIniSite}},
      {"Model missing", with(kController, "Model", ""), {kStatusKeyNotFound, kIniSite}},
      {"PCISlotPath under Controller",
       replaced(with(kController, "PCISlotPath", ""), "Type = Embedded\n", "Type = Embedded\nPCISlotPath = MR00:1C,00\n"),
       {kStatusKeyNotFound, kIniSite}},
      {"section name in lower case", "[controller]\nType = Embedded\n", {kStatusKeyNotFound, kIniSite}},
      {"PCISlotPath not a slot path", with(kController, "PCISlotPath", "PCISlotPath = zz"),
       {kStatusBadText, kSlotPathSite}},
      {"only required keys",
       "[Controller]\nType = Embedded\nVendor = V\nModel = M\n[Embedded]\nPCISlotPath = MR00:1C,00\n", {}},
      {"refused encoding", std::string("\xFF\xFE[\0C\0]\0", 8), {kStatusFileNotLoaded, kIniSite}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    open<cPxi1EmbeddedControllerIni>(c.text, status);
    expectOutcome(status, c.outcome);
  }
}

// Reads back each value of a full file, then those of a file with only the required keys, then
// calls getters with a status that already holds an error.
TEST_F(tDescriptionTest, Pxi1EmbeddedControllerValues) {
  tStatus status;
  auto full = open<cPxi1EmbeddedControllerIni>(kController, status);
  ASSERT_EQ(status.getCode(), 0);
  std::string vendor, model, product, exact, gpib, slotPath;
  full->GetVendor(vendor, status);
  full->GetModel(model, status);
  full->GetSMBIOSProduct(product, status);
  full->GetSMBIOSProductExact(exact, status);
  full->GetGPIBPortSlotPath(gpib, status);
  // formatElements yields only the elements, so MR00:1C,00 becomes "1C,00", whereas the GPIB path
  // above comes back as it stands in the file.
  full->m_PciSlotPath.formatElements(slotPath, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(vendor, "Brannoc");
  EXPECT_EQ(model, "Model 7301");
  EXPECT_EQ(product, "Model 73");
  EXPECT_EQ(exact, "Model 7301");
  EXPECT_EQ(gpib, "MR00:1F,02");
  EXPECT_EQ(slotPath, "1C,00");
  EXPECT_TRUE(full->IsUnknownController());

  // Without the optional keys: no SMBIOS texts (out text unchanged), no GPIB port.
  tStatus minimalStatus;
  auto minimal = open<cPxi1EmbeddedControllerIni>(
      "[Controller]\nType = Embedded\nVendor = V\nModel = M\n[Embedded]\nPCISlotPath = MR00:1C,00\n", minimalStatus);
  ASSERT_EQ(minimalStatus.getCode(), 0);
  // The seed tells an out text that was left alone from one that was set to empty.
  std::string text = "seed";
  tStatus noProduct;
  minimal->GetSMBIOSProduct(text, noProduct);
  expectOutcome(noProduct, {kStatusEmptySmbiosProduct, kPxi1Site, 117});
  // A new status is needed here: the previous one now holds an error, and a getter called with it
  // would not do its work.
  tStatus noExact;
  minimal->GetSMBIOSProductExact(text, noExact);
  expectOutcome(noExact, {kStatusEmptySmbiosProduct, kPxi1Site, 149});
  EXPECT_EQ(text, "seed");
  tStatus gpibStatus;
  // Unlike the SMBIOS getters, this one treats an absent key as success and overwrites the seed
  // with an empty text.
  minimal->GetGPIBPortSlotPath(text, gpibStatus);
  EXPECT_EQ(gpibStatus.getCode(), 0);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(minimal->IsUnknownController());

  // A getter on a status that holds an error leaves its out text alone.
  tStatus failed;
  failed.set(-1, "elsewhere", 1);
  std::string untouched = "seed";
  // Both texts exist in this file, so only the error already in the status can keep the getters
  // from writing them. The code must also still be -1 afterwards.
  full->GetVendor(untouched, failed);
  full->GetSMBIOSProduct(untouched, failed);
  EXPECT_EQ(untouched, "seed");
  EXPECT_EQ(failed.getCode(), -1);
}

TEST_F(tDescriptionTest, Pxi1IsUnknownControllerOnlyForExactlyYes) {
  // make_pair turns the literals of different lengths into the same pointer type, which the braced
  // list needs to deduce one element type. Quotes are removed before the comparison, so "Yes" in
  // quotes counts as well.
  for (const auto& [value, flag] : {std::make_pair("Yes", true), std::make_pair("\"Yes\"", true),
                                    std::make_pair("yes", false), std::make_pair("YES", false),
                                    std::make_pair("No", false), std::make_pair("1", false)}) {
    SCOPED_TRACE(value);
    tStatus status;
    auto description = open<cPxi1EmbeddedControllerIni>(
        with(kController, "IsUnknownController", std::string("IsUnknownController = ") + value), status);
    // A value other than Yes is not an error here, in contrast to Integrated in the remote
    // controller files, where "yes" rejects the file.
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(description->IsUnknownController(), flag);
  }
}

TEST_F(tDescriptionTest, Pxi1ReadsItsSmbiosKeysEvenWhenARequiredKeyIsMissing) {
  tStatus status;
  auto description = open<cPxi1EmbeddedControllerIni>(with(kController, "Vendor", ""), status);
  EXPECT_EQ(status.getCode(), kStatusKeyNotFound);
  std::string product;
  // The status of the failed open cannot be reused, as the getter would leave the text empty
  // because of the error in it.
  tStatus productStatus;
  description->GetSMBIOSProductExact(product, productStatus);
  EXPECT_EQ(product, "Model 7301");
}

TEST_F(tDescriptionTest, OpenIsReadOnlyAndLoadsThroughBothOverloads) {
  // A wrong Type shows that the narrow overload also runs the class's own check and does not
  // merely load the ini file.
  writeFile(m_Scratch.root() / "a.ini", with(kController, "Type", "Type = Remote"));
  cPxi1EmbeddedControllerIni narrow;
  tStatus narrowStatus;
  narrow.Open(m_Scratch.text("a.ini").c_str(), 0, narrowStatus);
  expectOutcome(narrowStatus, {kStatusInvalidNumber, kPxi1Site, 211});

  writeFile(m_Scratch.root() / "b.ini", kController);
  cPxi1EmbeddedControllerIni description;
  tStatus status;
  description.Open(m_Scratch.text("b.ini").c_str(), 0, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(description.IsReadOnly());
  // Needs the error-free status asserted above, so that the code found afterwards comes from the
  // refused write.
  description.SetString("Controller", "Model", "changed", status);
  EXPECT_EQ(status.getCode(), kStatusIniReadOnly);
}

// Here the style and the identity are in separate sections, unlike the PXI-1 text, which has Type,
// Vendor and Model together under Controller.
const std::string kPxieController =
    "[ModuleParams]\n"
    "ModuleStyle = Embedded\n"
    "[ModuleId]\n"
    "Vendor = V\n"
    "Model = E\n"
    "GPIBPortSlotPath = MR00:1F\n";

TEST_F(tDescriptionTest, PxieEmbeddedControllerFiles) {
  static const struct {
    const char* name;
    std::string text;
    tOutcome outcome;
    // Read only for rows that load; in the error rows the empty text is a filler.
    const char* gpib;
  } cases[] = {
      {"complete", kPxieController, {}, "MR00:1F"},
      {"without GPIB port", with(kPxieController, "GPIBPortSlotPath", ""), {}, ""},
      {"a remote controller", with(kPxieController, "ModuleStyle", "ModuleStyle = Remote"),
       {kStatusInvalidNumber, kPxieSite, 122}, ""},
      {"style in lower case", with(kPxieController, "ModuleStyle", "ModuleStyle = embedded"),
       {kStatusInvalidNumber, kPxieSite, 122}, ""},
      {"style missing", with(kPxieController, "ModuleStyle", ""), {kStatusKeyNotFound, kIniSite}, ""},
      {"Model missing", with(kPxieController, "Model", ""), {kStatusKeyNotFound, kIniSite}, ""},
      {"Vendor in ModuleParams", "[ModuleParams]\nModuleStyle = Embedded\nVendor = V\n[ModuleId]\nModel = E\n",
       {kStatusKeyNotFound, kIniSite}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    auto description = open<cPxieEmbeddedControllerIni>(c.text, status);
    expectOutcome(status, c.outcome);
    if (status.isError()) continue;
    // The seed proves that a file without a GPIB port sets the text to empty rather than leaving
    // it untouched.
    std::string vendor, model, gpib = "seed";
    description->GetVendor(vendor, status);
    description->GetModel(model, status);
    description->GetGPIBPortSlotPath(gpib, status);
    EXPECT_EQ(vendor + "/" + model, "V/E");
    EXPECT_EQ(gpib, c.gpib);
  }
}

// Each entry of DownstreamPorts is the suffix of a section name: "0,1" leads to DownstreamPort0
// and DownstreamPort1, whose TraversalMap values are returned in that order.
const std::string kRemote =
    "[ModuleParams]\n"
    "ModuleStyle = Remote\n"
    "Integrated = Yes\n"
    "DownstreamPorts = 0,1\n"
    "Labels = A,B\n"
    "LinkWidthPerLabel = 4\n"
    "[ModuleId]\n"
    "Vendor = V\n"
    "Model = R\n"
    "AssemblyPartNumber = 123-456\n"
    "[UpstreamPort]\n"
    "TraversalMap = up\n"
    "[DownstreamPort0]\n"
    "TraversalMap = down 0\n"
    "[DownstreamPort1]\n"
    "TraversalMap = down 1\n";

TEST_F(tDescriptionTest, PxieRemoteControllerFiles) {
  using tList = std::vector<std::string>;
  // All three keys go together, because labels and width matter only when there are downstream
  // ports: with ports, missing labels reject the file, and without ports, even a width of 2 is
  // accepted.
  const std::string noPorts = with(with(with(kRemote, "DownstreamPorts", ""), "Labels", ""), "LinkWidthPerLabel", "");
  // Widths 1, 4 and 16 load, while 2 and 0 are refused. An absent width loads and reads as 0, so 0
  // is a result but not a permitted entry. The text "four" already fails in the ini reader, before
  // the class can check the value. With ports "0,2" the first section is found, yet the missing
  // second one still rejects the whole file.
  static const struct {
    const char* name;
    std::string text;
    tOutcome outcome;
    // This and the following columns are compared only when the row loads. An absent Integrated
    // counts as false, the same as No.
    bool integrated;
    tList maps;
    tList labels;
    uint32_t width;
  } cases[] = {
      {"complete", kRemote, {}, true, {"down 0", "down 1"}, {"A", "B"}, 4},
      {"no downstream ports, no labels", noPorts, {}, true, {}, {}, 0},
      {"no ports, bad width never read", with(noPorts, "Integrated", "LinkWidthPerLabel = 2"), {}, false, {}, {}, 0},
      {"Integrated No", with(kRemote, "Integrated", "Integrated = No"), {}, false, {"down 0", "down 1"}, {"A", "B"}, 4},
      {"Integrated absent", with(kRemote, "Integrated", ""), {}, false, {"down 0", "down 1"}, {"A", "B"}, 4},
      {"Integrated in lower case", with(kRemote, "Integrated", "Integrated = yes"),
       {kStatusValueNotAllowed, kRemoteSite, 370}, false, {}, {}, 0},
      {"width absent", with(kRemote, "LinkWidthPerLabel", ""), {}, true, {"down 0", "down 1"}, {"A", "B"}, 0},
      {"width 1", with(kRemote, "LinkWidthPerLabel", "LinkWidthPerLabel = 1"), {}, true, {"down 0", "down 1"},
       {"A", "B"}, 1},
      {"width 16", with(kRemote, "LinkWidthPerLabel", "LinkWidthPerLabel = 16"), {}, true, {"down 0", "down 1"},
       {"A", "B"}, 16},
      {"width 2", with(kRemote, "LinkWidthPerLabel", "LinkWidthPerLabel = 2"),
       {kStatusValueNotAllowed, kRemoteSite, 470}, false, {}, {}, 0},
      {"width 0", with(kRemote, "LinkWidthPerLabel", "LinkWidthPerLabel = 0"),
       {kStatusValueNotAllowed, kRemoteSite, 470}, false, {}, {}, 0},
      {"width not a number", with(kRemote, "LinkWidthPerLabel", "LinkWidthPerLabel = four"),
       {kStatusInvalidNumber, kIniSite}, false, {}, {}, 0},
      {"port without its section", with(kRemote, "DownstreamPorts", "DownstreamPorts = A"),
       {kStatusKeyNotFound, kIniSite}, false, {}, {}, 0},
      {"second port without its section", with(kRemote, "DownstreamPorts", "DownstreamPorts = 0,2"),
       {kStatusKeyNotFound, kIniSite}, false, {}, {}, 0},
      {"ports without labels", with(kRemote, "Labels", ""), {kStatusKeyNotFound, kIniSite}, false, {}, {}, 0},
      {"upstream port missing", replaced(kRemote, "[UpstreamPort]\nTraversalMap = up\n", ""),
       {kStatusKeyNotFound, kIniSite}, false, {}, {}, 0},
      {"an embedded controller", with(kRemote, "ModuleStyle", "ModuleStyle = Embedded"),
       {kStatusBadText, kRemoteSite, 246}, false, {}, {}, 0},
      {"style missing", with(kRemote, "ModuleStyle", ""), {kStatusKeyNotFound, kIniSite}, false, {}, {}, 0},
      {"Model missing", with(kRemote, "Model", ""), {kStatusKeyNotFound, kIniSite}, false, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    auto description = open<cPxieRemoteControllerIni>(c.text, status);
    expectOutcome(status, c.outcome);
    if (status.isError()) continue;
    EXPECT_EQ(description->IsIntegrated(), c.integrated);
    EXPECT_EQ(toVector(description->GetDownstreamTraversalMaps()), c.maps);
    EXPECT_EQ(toVector(description->GetLabels()), c.labels);
    EXPECT_EQ(description->GetLinkWidthPerLabel(), c.width);
    EXPECT_EQ(description->GetUpstreamTraversalMap(), "up");
    std::string vendor, model;
    description->GetVendor(vendor, status);
    description->GetModel(model, status);
    EXPECT_EQ(vendor + "/" + model, "V/R");
  }
}

// The second file is also about the smallest remote description shown to load: style, vendor,
// model and the upstream map, with no ports or labels.
TEST_F(tDescriptionTest, PxieRemoteAssemblyPartNumberIsOptional) {
  tStatus status;
  // This local name hides the helper function with(), which therefore cannot be called in the rest
  // of this test.
  auto with = open<cPxieRemoteControllerIni>(kRemote, status);
  auto without = open<cPxieRemoteControllerIni>(
      "[ModuleParams]\nModuleStyle = Remote\n[ModuleId]\nVendor = V\nModel = R\n[UpstreamPort]\nTraversalMap = u\n",
      status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(with->GetAssemblyPartNumber(), "123-456");
  // This getter takes no status, so a missing part number shows only as an empty text.
  EXPECT_EQ(without->GetAssemblyPartNumber(), "");
}

// The star flag follows from the StarSystemTimingSetList key: the first file has it, the second
// has a TriggerBusList instead.
TEST_F(tDescriptionTest, ChassisDescriptionsReadVendorAndModelFromTheFile) {
  tStatus status;
  auto star = open<cChassisDescIni>("[Chassis]\nVendor = V\nModel = S\nStarSystemTimingSetList = 1\n", status);
  auto plain = open<cChassisDescIni>("[Chassis]\nVendor = V\nTriggerBusList = 0\n", status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(star->HasStarSystemTimingSetList());
  EXPECT_FALSE(plain->HasStarSystemTimingSetList());
  std::string vendor, model;
  star->GetVendor(vendor, status);
  star->GetModel(model, status);
  EXPECT_EQ(vendor + "/" + model, "V/S");
  // A chassis file loads without a model, but its model cannot be read.
  plain->GetModel(model, status);
  EXPECT_EQ(status.getCode(), kStatusKeyNotFound);
}

// The driver description checks both keys while opening, so a file without a model fails here at
// once, whereas cChassisDescIni loads it and fails only in GetModel. The section must be named
// exactly Chassis; "Chassis Driver" is not accepted.
TEST_F(tDescriptionTest, ChassisDriverDescriptionsNeedVendorAndModel) {
  static const struct {
    const char* name;
    const char* text;
    int32_t code;
  } cases[] = {
      {"both", "[Chassis]\nVendor = V\nModel = D\n", 0},
      {"no model", "[Chassis]\nVendor = V\n", kStatusKeyNotFound},
      {"no vendor", "[Chassis]\nModel = D\n", kStatusKeyNotFound},
      {"other section", "[Chassis Driver]\nVendor = V\nModel = D\n", kStatusKeyNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    // The returned object is dropped at once, since only the status of the open matters here.
    open<cPxieChassisDriverDescIni>(c.text, status);
    EXPECT_EQ(status.getCode(), c.code);
  }
}

}  // namespace
}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
