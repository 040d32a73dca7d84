// The explain mode in a child process: the driver's session decides, or the driver double, set up
// to refuse every session, hands over to SMBIOS discovery, which reads the sample firmware files
// (or blocks the tests write) and the sample descriptions below the registry's install path.
#include <gtest/gtest.h>

#include "probe/probeTestSupport.h"
#include "probe/sampleFirmware.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using kqtest::tStrictJson;
using nSmbiosTest::tSmbiosTableBuilder;

std::string samplePath(const char* file) { return examplesPath(std::string("smbios/") + file).u8string(); }

// A raw firmware block written to a scratch file for one run.
class tFirmwareFile {
 public:
  explicit tFirmwareFile(const std::vector<uint8_t>& bytes) {
    // Building the string from an iterator pair keeps the zero bytes that a firmware block
    // contains; a C string would end at the first one.
    writeBytes(m_Path, std::string(bytes.begin(), bytes.end()));
  }
  std::string path() const { return m_Path.u8string(); }

 private:
  // Must stay above m_Path: members are initialized in the order of declaration, and m_Path's
  // initializer calls m_Dir.root().
  tScratch m_Dir;
  fs::path m_Path = m_Dir.root() / "firmware.bin";
};

// Builds a table of one System Information structure and the end marker, as a raw block. Strings
// are referred to by number, counted from 1, and 0 means that there is none: Brannoc with KQ-8840
// gives numbers 1 and 2, Brannoc with an empty product gives 1 and 0.
std::vector<uint8_t> systemInformation(const std::string& manufacturer, const std::string& product) {
  tSmbiosTableBuilder builder;
  // An empty product must not enter the string set, because SMBIOS ends a set with an empty
  // string; number 0 leaves the name out instead.
  if (product.empty()) builder.systemInformation(1, 0, {manufacturer});
  else builder.systemInformation(1, 2, {manufacturer, product});
  return builder.endOfTable().rawBlock();
}

// With a driver that opens a session, discovery ends there. The slot path shows the step from
// answer to outcome: the driver answers 0A:1C,00 and the outcome keeps 1C,00, the part after the
// colon.
TEST(ProbeExplain, TheDriverSessionDecidesAndSmbiosIsNotReached) {
  const tChildRun json = probe({"--explain", "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "driver.library"), "loaded");
  EXPECT_EQ(jsonText(json.m_Out, "driver.session"), "opened");
  EXPECT_EQ(jsonText(json.m_Out, "driver.answers.vendor"), "Brannoc");
  EXPECT_EQ(jsonAt(json.m_Out, "driver.answers.supported"), "1");
  EXPECT_EQ(jsonText(json.m_Out, "driver.answers.slotPath"), "0A:1C,00");
  EXPECT_EQ(jsonAt(json.m_Out, "smbios.reached"), "false");
  // jsonAt returns raw JSON text, in which an empty string would still have its quotes and a null
  // would read null, so empty text means that the report has no such member.
  EXPECT_EQ(jsonAt(json.m_Out, "smbios.manufacturer"), "");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.via"), "driver");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.slotPath"), "1C,00");

  const tChildRun text = probe({"--explain"});
  EXPECT_EQ(text.m_ExitCode, 0);
  EXPECT_TRUE(hasLine(text.m_Out, "result: found through the controller driver: Brannoc KQ-8840, slot path 1C,00"))
      << text.m_Out;
}

// The vendor differs from Brannoc in case alone, and that is enough to end with nothing found. The
// driver does answer, so no refusal hands over to SMBIOS. Exit code 1 stands for a search without
// result, 2 for an error.
TEST(ProbeExplain, ADriverOfAnotherVendorEndsDiscoveryWithoutSmbios) {
  const tChildRun json = doubledProbe({"--double-vendor=brannoc", "--explain", "--json"});
  EXPECT_EQ(json.m_ExitCode, 1) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "driver.answers.vendor"), "brannoc");
  EXPECT_EQ(jsonAt(json.m_Out, "smbios.reached"), "false");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.result"), "none");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.reason"), "the driver's vendor is not exactly \"Brannoc\"");
}

TEST(ProbeExplain, ARefusedSessionHandsOverToSmbiosFromEitherSampleFile) {
  const std::string installPath = environment().install().u8string() + "\\";
  for (const char* file : {kSampleDumpFile, kSampleRawBlockFile}) {
    SCOPED_TRACE(file);
    const tChildRun json = refusingProbe({"--explain", "--smbios", samplePath(file), "--json"});
    EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
    ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
    EXPECT_EQ(jsonText(json.m_Out, "driver.session"), "refused");
    EXPECT_EQ(jsonAt(json.m_Out, "driver.openStatus.code"), std::to_string(kRefusal));
    EXPECT_EQ(jsonAt(json.m_Out, "smbios.reached"), "true");
    EXPECT_EQ(jsonText(json.m_Out, "smbios.version"), "3.4");
    EXPECT_EQ(jsonText(json.m_Out, "smbios.manufacturer"), kSampleManufacturer);
    EXPECT_EQ(jsonAt(json.m_Out, "smbios.manufacturerNamesMaker"), "true");
    EXPECT_EQ(jsonText(json.m_Out, "smbios.productName"), kSampleProduct);
    EXPECT_EQ(jsonText(json.m_Out, "smbios.installPath"), installPath);
    EXPECT_EQ(jsonText(json.m_Out, "smbios.controllersDirectory"), installPath + "Hardware Descriptions\\Controllers\\");

    const std::string files = jsonAt(json.m_Out, "smbios.descriptionFiles");
    // Four files are listed but three candidates follow below: the broken description is left out
    // of the matching, without turning the result into an error.
    EXPECT_EQ(jsonItems(files).size(), 4u) << files;
    const std::string broken = jsonItemWith(files, "name", "Broken KQ-9999.ini");
    EXPECT_EQ(jsonAt(broken, "valid"), "false") << files;
    EXPECT_EQ(jsonAt(broken, "status.code"), "-313322");
    const std::string exactOnly = jsonItemWith(files, "name", "KQ-8861.ini");
    // This description has the exact key alone; the next test counts on that when it expects the
    // same name in lower case to match nothing.
    EXPECT_EQ(jsonAt(exactOnly, "SMBIOSProduct"), "null");
    EXPECT_EQ(jsonText(exactOnly, "SMBIOSProductExact"), "KQ-8861 Embedded Controller");
    EXPECT_EQ(jsonText(exactOnly, "pciSlotPath"), "MR00:1E,00,04");

    // Key order, the matching key and the library's choice.
    const std::vector<std::string> candidates = jsonItems(jsonAt(json.m_Out, "smbios.candidates"));
    // ASSERT rather than EXPECT, because the lines below index the vector and would read past the
    // end of a shorter one.
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(jsonText(candidates[0], "model"), "KQ-8135");
    EXPECT_EQ(jsonAt(candidates[0], "matchedBy"), "null");
    EXPECT_EQ(jsonText(candidates[1], "model"), "KQ-8840");
    EXPECT_EQ(jsonText(candidates[1], "matchedBy"), "SMBIOSProduct");
    EXPECT_EQ(jsonAt(candidates[1], "chosen"), "true");
    EXPECT_EQ(jsonAt(candidates[2], "chosen"), "false");

    EXPECT_EQ(jsonText(json.m_Out, "outcome.via"), "smbios");
    EXPECT_EQ(jsonText(json.m_Out, "outcome.model"), "KQ-8840");
    EXPECT_EQ(jsonText(json.m_Out, "outcome.slotPath"), "1C,00");
  }
  const tChildRun text = refusingProbe({"--explain", "--smbios", samplePath(kSampleDumpFile)});
  EXPECT_EQ(text.m_ExitCode, 0);
  for (const char* line : {"session: refused", "Product Name: KQ-8840 Embedded Controller",
                           "result: found through SMBIOS: Brannoc KQ-8840, slot path 1C,00"}) {
    EXPECT_TRUE(hasLine(text.m_Out, line)) << line << "\n" << text.m_Out;
  }
  // The broken description is reported here too, yet the exit code above stays 0, whereas the
  // check mode gives 1 for the same directory.
  EXPECT_TRUE(hasLineStarting(text.m_Out, "status: -313322 KQTARVOL_ERR_KEY_NOT_FOUND")) << text.m_Out;
}

TEST(ProbeExplain, SaysWhichKeyMatchedOrWhyNoneDid) {
  // BRANNOC passes because the Manufacturer is searched in any case. Model KQ-8135 Controller
  // matches through SMBIOSProduct with other words on both sides of the model, whereas
  // SMBIOSProductExact needs the name just as the description writes it.
  static const struct {
    const char* manufacturer;
    const char* product;
    int exitCode;
    const char* matching;  // the one description whose key matches the product name, or ""
    const char* key;
    const char* reason;  // when none is found
  } cases[] = {
      {"BRANNOC", "KQ-8861 Embedded Controller", 0, "KQ-8861", "SMBIOSProductExact", ""},
      {"Brannoc", "Model KQ-8135 Controller", 0, "KQ-8135", "SMBIOSProduct", ""},
      // The exact key is compared case-sensitively.
      {"Brannoc", "kq-8861 embedded controller", 1, "", "", "no controller description matches the Product Name"},
      // A description matches, but the machine is not the maker's: nothing is chosen.
      {"Other Maker", "KQ-8840", 1, "KQ-8840", "SMBIOSProduct",
       "the Manufacturer does not contain \"Brannoc\" (in any case)"},
      {"Brannoc", "", 1, "", "", "the SMBIOS table has no Product Name string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.manufacturer) + " / " + c.product);
    const tFirmwareFile firmware(systemInformation(c.manufacturer, c.product));
    const tChildRun json = refusingProbe({"--explain", "--smbios", firmware.path(), "--json"});
    EXPECT_EQ(json.m_ExitCode, c.exitCode) << json.m_Out << json.m_Err;
    ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
    const std::vector<std::string> candidates = jsonItems(jsonAt(json.m_Out, "smbios.candidates"));
    EXPECT_EQ(candidates.size(), 3u);
    for (const std::string& candidate : candidates) {
      // In rows with an empty matching, no candidate's model equals it, so the checks below expect
      // no key and no choice. For Other Maker with KQ-8840 it is true for that one model:
      // matchedBy is SMBIOSProduct, but exit code 1 makes the expected chosen false.
      const bool matches = jsonText(candidate, "model") == c.matching;
      EXPECT_EQ(jsonText(candidate, "matchedBy"), matches ? c.key : "") << candidate;
      EXPECT_EQ(jsonAt(candidate, "chosen"), matches && c.exitCode == 0 ? "true" : "false") << candidate;
    }
    if (c.exitCode == 0) {
      EXPECT_EQ(jsonText(json.m_Out, "outcome.model"), c.matching);
    } else {
      EXPECT_EQ(jsonText(json.m_Out, "outcome.result"), "none");
      EXPECT_EQ(jsonText(json.m_Out, "outcome.reason"), c.reason);
    }
  }
}

// Three failures share exit code 2. A file that cannot be opened and one cut short end in a plain
// error member; a malformed table still gets a report with an outcome.
TEST(ProbeExplain, FirmwareFilesThatCannotBeReplayedAreErrors) {
  // Starts with the _SM_ anchor but stops after 10 bytes, where the entry point needs 31 (0x1F);
  // both numbers return in the message expected below.
  const std::vector<uint8_t> brokenEntryPoint = {'_', 'S', 'M', '_', 0, 0x1F, 2, 8, 0, 0};
  // The Product Name's string number points past the structure's string set.
  const std::vector<uint8_t> malformed =
      tSmbiosTableBuilder().systemInformation(1, 3, {"Brannoc", "KQ-8840"}).endOfTable().rawBlock();
  const tFirmwareFile truncated(brokenEntryPoint);
  const tFirmwareFile badString(malformed);

  const tChildRun missing = refusingProbe({"--explain", "--smbios", "no such file.bin", "--json"});
  EXPECT_EQ(missing.m_ExitCode, 2);
  ASSERT_TRUE(tStrictJson::isValid(missing.m_Out)) << missing.m_Out;
  EXPECT_EQ(jsonText(missing.m_Out, "error"), "cannot open no such file.bin");

  const tChildRun shorter = refusingProbe({"--explain", "--smbios", truncated.path(), "--json"});
  EXPECT_EQ(shorter.m_ExitCode, 2);
  EXPECT_EQ(jsonText(shorter.m_Out, "error"),
            truncated.path() + ": an SMBIOS 32-bit entry point (_SM_) cut short: the file has 10 bytes, the entry point needs 31")
      << shorter.m_Out;

  // The provider's own verdict on a malformed table ends the open with its code.
  const tChildRun json = refusingProbe({"--explain", "--smbios", badString.path(), "--json"});
  EXPECT_EQ(json.m_ExitCode, 2);
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  // productName holds a status object here, where a readable table gives a string. The outcome
  // repeats its code, which keeps this apart from a table without a Product Name, where the exit
  // code is 1.
  EXPECT_EQ(jsonAt(json.m_Out, "smbios.productName.code"), "-240053");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.result"), "error");
  EXPECT_EQ(jsonAt(json.m_Out, "outcome.status.code"), "-240053");
}

// The replay does not affect the decision: its finding goes to smbios.result, while reached stays
// false and the outcome still comes from the driver.
TEST(ProbeExplain, AFirmwareFileIsReplayedWhereTheDriverDecided) {
  const tChildRun json = probe({"--explain", "--smbios", samplePath(kSampleRawBlockFile), "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonAt(json.m_Out, "smbios.reached"), "false");
  EXPECT_NE(jsonText(json.m_Out, "smbios.note"), "");
  EXPECT_EQ(jsonText(json.m_Out, "smbios.productName"), kSampleProduct);
  EXPECT_EQ(jsonText(json.m_Out, "smbios.result"), "found through SMBIOS: Brannoc KQ-8840, slot path 1C,00");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.via"), "driver");
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
