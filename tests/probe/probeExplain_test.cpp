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

// The path is returned as UTF-8 text because it goes to the child as a command-line argument.
std::string samplePath(const char* file) { return examplesPath(std::string("smbios/") + file).u8string(); }

// A raw firmware block written to a scratch file for one run.
class tFirmwareFile {
 public:
  // The bytes are written in the constructor body, after both members are initialised, so the file
  // is there before path() can be called. The string is built from the iterator pair and not from
  // a C string, so zero bytes inside the block are kept.
  explicit tFirmwareFile(const std::vector<uint8_t>& bytes) {
    writeBytes(m_Path, std::string(bytes.begin(), bytes.end()));
  }
  std::string path() const { return m_Path.u8string(); }

 private:
  // Must stay declared before m_Path, whose initialiser calls m_Dir.root(): members are
  // initialised in the order they are declared. An object of this class has to outlive the child
  // run that reads its file.
  tScratch m_Dir;
  fs::path m_Path = m_Dir.root() / "firmware.bin";
};

// Builds a raw block with one system information structure and the end-of-table structure. The two
// numbers passed to the builder are SMBIOS string numbers, which count from 1 into the list of
// strings that follows; 0 means that the field has no string. So {"Brannoc", "KQ-8840"} goes with
// 1 and 2, while an empty product leaves only the manufacturer, with 1 and 0.
std::vector<uint8_t> systemInformation(const std::string& manufacturer, const std::string& product) {
  tSmbiosTableBuilder builder;
  // An empty product must not be written as a second string: the strings of a structure end at an
  // empty one, so the format can only express "no Product Name" through string number 0.
  if (product.empty()) builder.systemInformation(1, 0, {manufacturer});
  else builder.systemInformation(1, 2, {manufacturer, product});
  return builder.endOfTable().rawBlock();
}

// Runs the driver doubles as they answer by default. The slot path shows up twice in different
// forms: the step has what the driver returned, "0A:1C,00", and the outcome has only the elements
// after the colon, "1C,00".
TEST(ProbeExplain, TheDriverSessionDecidesAndSmbiosIsNotReached) {
  const tChildRun json = probe({"--explain", "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  // Fatal, here and in the other tests, because the lookups that follow need well-formed JSON to
  // search; the output is printed so that a failure can be understood.
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(stepNamed(json.m_Out, "driver.load"), "fields.result"), "loaded");
  EXPECT_EQ(jsonText(stepNamed(json.m_Out, "driver.session"), "fields.result"), "opened");
  EXPECT_EQ(jsonText(stepNamed(json.m_Out, "driver.vendor"), "fields.value"), "Brannoc");
  EXPECT_EQ(jsonText(stepNamed(json.m_Out, "driver.supported"), "fields.value"), "1");
  EXPECT_EQ(jsonText(stepNamed(json.m_Out, "driver.slotPath"), "fields.value"), "0A:1C,00");
  // The outcome alone would not prove that SMBIOS was left out, so the absence of its first step,
  // of a replay and of a registry section is checked as well.
  EXPECT_EQ(stepNamed(json.m_Out, "smbios.manufacturer"), "");
  EXPECT_EQ(jsonAt(json.m_Out, "smbiosReplay"), "");
  EXPECT_EQ(jsonAt(json.m_Out, "registry"), "");  // no descriptions were looked for
  EXPECT_EQ(jsonText(json.m_Out, "outcome.via"), "driver");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.slotPath"), "1C,00");

  const tChildRun text = probe({"--explain"});
  EXPECT_EQ(text.m_ExitCode, 0);
  EXPECT_TRUE(hasLine(text.m_Out, "outcome: found through the controller driver: Brannoc KQ-8840, slot path 1C,00"))
      << text.m_Out;
  EXPECT_TRUE(hasLine(text.m_Out, "driver.slotPath value=\"0A:1C,00\" elements=\"1C,00\"")) << text.m_Out;
}

// The double answers "brannoc", which differs from the expected vendor only in case. That is
// enough to end discovery, since the driver's vendor is compared exactly, unlike the SMBIOS
// Manufacturer, which may be in any case. A session that opened with the wrong vendor is a final
// answer; only a refused session leads on to SMBIOS.
TEST(ProbeExplain, ADriverOfAnotherVendorEndsDiscoveryWithoutSmbios) {
  const tChildRun json = doubledProbe({"--double-vendor=brannoc", "--explain", "--json"});
  // Exit code 1 means that discovery ran to its end and found no controller; 2 is kept for runs
  // that failed.
  EXPECT_EQ(json.m_ExitCode, 1) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  const std::string vendor = stepNamed(json.m_Out, "driver.vendor");
  EXPECT_EQ(jsonText(vendor, "fields.value"), "brannoc");
  EXPECT_EQ(jsonText(vendor, "fields.result"), "differs");
  EXPECT_EQ(stepNamed(json.m_Out, "smbios.manufacturer"), "");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.result"), "none");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.reason"), "the driver's vendor is not exactly \"Brannoc\"");
}

// Both sample files must give the same steps and outcome, so one set of expectations runs over the
// two formats and SCOPED_TRACE names the file in a failure.
TEST(ProbeExplain, ARefusedSessionHandsOverToSmbiosFromEitherSampleFile) {
  const std::string controllers = environment().install().u8string() + "\\Hardware Descriptions\\Controllers\\";
  for (const char* file : {kSampleDumpFile, kSampleRawBlockFile}) {
    SCOPED_TRACE(file);
    const tChildRun json = refusingProbe({"--explain", "--smbios", samplePath(file), "--json"});
    EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
    ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
    const std::string session = stepNamed(json.m_Out, "driver.session");
    EXPECT_EQ(jsonText(session, "fields.result"), "refused");
    // The step carries the driver's status as decimal text, so the constant is converted before
    // the comparison.
    EXPECT_EQ(jsonText(session, "fields.status"), std::to_string(kRefusal));
    EXPECT_EQ(jsonText(json.m_Out, "smbiosFile.version"), "3.4");
    EXPECT_EQ(jsonText(stepNamed(json.m_Out, "smbios.manufacturer"), "fields.value"), kSampleManufacturer);
    EXPECT_EQ(jsonText(stepNamed(json.m_Out, "smbios.maker"), "fields.result"), "contained");
    EXPECT_EQ(jsonText(stepNamed(json.m_Out, "smbios.product"), "fields.value"), kSampleProduct);
    EXPECT_EQ(jsonText(stepNamed(json.m_Out, "descriptions.directory"), "fields.directory"), controllers);

    const std::vector<std::string> files = stepsNamed(json.m_Out, "descriptions.file");
    // Four files are listed, but the broken one yields no description, which leaves three to
    // consider. A file that cannot be loaded is skipped with its status and does not stop
    // discovery. The size check is fatal because files[0] is read next.
    ASSERT_EQ(files.size(), 4u) << json.m_Out;
    EXPECT_EQ(jsonText(files[0], "fields.path"), controllers + "Broken KQ-9999.ini");
    EXPECT_EQ(jsonText(files[0], "fields.result"), "skipped");
    EXPECT_EQ(jsonText(files[0], "fields.status"), "KQTARVOL_ERR_KEY_NOT_FOUND");

    // Key order, up to the first description that matches: the library's choice.
    const std::vector<std::string> descriptions = stepsNamed(json.m_Out, "description");
    // Two of the three loadable descriptions: KQ-8135 is tried and does not match, KQ-8840
    // matches, and the search stops before KQ-8861.
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(jsonText(descriptions[0], "fields.model"), "KQ-8135");
    EXPECT_EQ(jsonText(descriptions[0], "fields.result"), "no-match");
    EXPECT_EQ(jsonText(descriptions[1], "fields.model"), "KQ-8840");
    EXPECT_EQ(jsonText(descriptions[1], "fields.key"), "SMBIOSProduct");

    EXPECT_EQ(jsonText(json.m_Out, "outcome.via"), "smbios");
    EXPECT_EQ(jsonText(json.m_Out, "outcome.model"), "KQ-8840");
    EXPECT_EQ(jsonText(json.m_Out, "outcome.slotPath"), "1C,00");
  }
  // The text form is checked with one sample only, as the loop above has already shown that both
  // lead to the same result.
  const tChildRun text = refusingProbe({"--explain", "--smbios", samplePath(kSampleDumpFile)});
  EXPECT_EQ(text.m_ExitCode, 0);
  for (const std::string& line :
       {"driver.session result=refused status=" + std::to_string(kRefusal) + " next=smbios",
        std::string("smbios.product value=\"KQ-8840 Embedded Controller\""),
        std::string("outcome: found through SMBIOS: Brannoc KQ-8840, slot path 1C,00")}) {
    EXPECT_TRUE(hasLine(text.m_Out, line)) << line << "\n" << text.m_Out;
  }
  // The line begins with a directory that depends on the install path, so only its tail is
  // searched for. The newline at the end of the pattern makes sure that nothing follows the
  // status.
  EXPECT_NE(text.m_Out.find("Broken KQ-9999.ini\" result=skipped status=KQTARVOL_ERR_KEY_NOT_FOUND\n"), std::string::npos)
      << text.m_Out;
}

// Each case writes its own firmware block and lets a refused session lead to it. The counts follow
// the key order KQ-8135, KQ-8840, KQ-8861: a product with "KQ-8135" in it stops at 1, the exact
// KQ-8861 name is reached at 3, and a product that matches nothing also gives 3 because all were
// tried.
TEST(ProbeExplain, SaysWhichKeyMatchedOrWhyNoneDid) {
  static const struct {
    const char* manufacturer;
    const char* product;
    int exitCode;
    size_t considered;     // the descriptions discovery looks at, in key order, up to a match
    const char* matching;  // the description that matches and is chosen, or ""
    const char* key;
    const char* reason;  // when none is found
  } cases[] = {
      {"BRANNOC", "KQ-8861 Embedded Controller", 0, 3, "KQ-8861", "SMBIOSProductExact", ""},
      {"Brannoc", "Model KQ-8135 Controller", 0, 1, "KQ-8135", "SMBIOSProduct", ""},
      // The exact key is compared case-sensitively.
      {"Brannoc", "kq-8861 embedded controller", 1, 3, "", "", "no controller description matches the Product Name"},
      // Not the maker's machine: no description is looked at.
      {"Other Maker", "KQ-8840", 1, 0, "", "", "the Manufacturer does not contain \"Brannoc\" (in any case)"},
      {"Brannoc", "", 1, 0, "", "", "the SMBIOS table has no Product Name string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.manufacturer) + " / " + c.product);
    const tFirmwareFile firmware(systemInformation(c.manufacturer, c.product));
    const tChildRun json = refusingProbe({"--explain", "--smbios", firmware.path(), "--json"});
    EXPECT_EQ(json.m_ExitCode, c.exitCode) << json.m_Out << json.m_Err;
    ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
    const std::vector<std::string> descriptions = stepsNamed(json.m_Out, "description");
    // Needed beside the loop below, which checks nothing when no description was considered, as in
    // the last two cases.
    EXPECT_EQ(descriptions.size(), c.considered);
    for (const std::string& description : descriptions) {
      // For a case without a match c.matching is empty and equals no model, so each description is
      // then expected to be a "no-match".
      const bool matches = jsonText(description, "fields.model") == c.matching;
      EXPECT_EQ(jsonText(description, "fields.result"), matches ? "matched" : "no-match") << description;
      EXPECT_EQ(jsonText(description, "fields.key"), matches ? c.key : "") << description;
      // Exactly one of the two explanations is present: a match names its key and gives no "why",
      // a description that fails gives a "why" and no key.
      EXPECT_EQ(jsonText(description, "fields.why").empty(), matches) << description;
    }
    if (c.exitCode == 0) {
      EXPECT_EQ(jsonText(json.m_Out, "outcome.model"), c.matching);
    } else {
      EXPECT_EQ(jsonText(json.m_Out, "outcome.result"), "none");
      EXPECT_EQ(jsonText(json.m_Out, "outcome.reason"), c.reason);
    }
  }
}

TEST(ProbeExplain, FirmwareFilesThatCannotBeReplayedAreErrors) {
  // Ten bytes that begin with the _SM_ anchor, so the file is recognised as an entry point and
  // then found too short, instead of being taken for a raw block.
  const std::vector<uint8_t> brokenEntryPoint = {'_', 'S', 'M', '_', 0, 0x1F, 2, 8, 0, 0};
  // The Product Name's string number points past the structure's string set.
  const std::vector<uint8_t> malformed =
      tSmbiosTableBuilder().systemInformation(1, 3, {"Brannoc", "KQ-8840"}).endOfTable().rawBlock();
  const tFirmwareFile truncated(brokenEntryPoint);
  // The structure has two strings and the product number is 3. Compare number 0 in
  // systemInformation(): there the name is merely absent and the exit code is 1, while here the
  // table is malformed and the run fails with 2.
  const tFirmwareFile badString(malformed);

  // The name is relative and has spaces, and the message must repeat it unchanged, so the argument
  // has to reach the child in one piece.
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
  const std::string product = stepNamed(json.m_Out, "smbios.product");
  EXPECT_EQ(jsonText(product, "fields.result"), "unreadable");
  EXPECT_EQ(jsonText(product, "fields.status"), "KQTARVOL_ERR_SMBIOS_MALFORMED");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.result"), "error");
  // The code is a JSON number and is compared as raw JSON text through jsonAt(); jsonText() is
  // used for the fields that are strings.
  EXPECT_EQ(jsonAt(json.m_Out, "outcome.status.code"), "-240053");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.reason"), "reading the SMBIOS Product Name failed (KQTARVOL_ERR_SMBIOS_MALFORMED)");
}

// The replay is kept apart from the real discovery: its steps are under smbiosReplay.steps, the
// main steps still have no SMBIOS entry, and the outcome still says "driver" although the replay
// finds the same controller.
TEST(ProbeExplain, AFirmwareFileIsReplayedWhereTheDriverDecided) {
  const tChildRun json = probe({"--explain", "--smbios", samplePath(kSampleRawBlockFile), "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(stepNamed(json.m_Out, "smbios.manufacturer"), "");
  EXPECT_NE(jsonText(json.m_Out, "smbiosReplay.note"), "");
  EXPECT_EQ(jsonText(stepNamed(json.m_Out, "smbios.product", "smbiosReplay.steps"), "fields.value"), kSampleProduct);
  EXPECT_EQ(jsonText(json.m_Out, "smbiosReplay.result"), "found through SMBIOS: Brannoc KQ-8840, slot path 1C,00");
  EXPECT_EQ(jsonText(json.m_Out, "outcome.via"), "driver");
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
