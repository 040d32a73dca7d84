// The texts a support engineer reads: plain words in the text form (no library sites or JSON
// blobs, no codes nobody can look up) while JSON keeps every detail; why each description did
// not match; the root cause repeated in the outcome; the open's code and a hint by default.
#include <gtest/gtest.h>

#include "probe/probeTestSupport.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using kqtest::tStrictJson;
using nSmbiosTest::tSmbiosTableBuilder;

// A raw firmware block in a scratch file.
class tFirmware {
 public:
  tFirmware(const std::string& manufacturer, const std::string& product) {
    tSmbiosTableBuilder builder;
    if (product.empty()) builder.systemInformation(1, 0, {manufacturer});
    else builder.systemInformation(1, 2, {manufacturer, product});
    const std::vector<uint8_t> block = builder.endOfTable().rawBlock();
    writeBytes(m_Path, std::string(block.begin(), block.end()));
  }
  std::string path() const { return m_Path.u8string(); }

 private:
  tScratch m_Dir;
  fs::path m_Path = m_Dir.root() / "firmware.bin";
};

// The line of the text form that starts with a label (indentation and list marks dropped).
std::string lineStarting(const std::string& text, const std::string& label) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    line.erase(0, line.find_first_not_of(' '));
    if (line.compare(0, 2, "- ") == 0) line.erase(0, 2);
    if (line.compare(0, label.size(), label) == 0) return line;
    start = end + 1;
  }
  return "";
}

TEST(ProbeSupportTexts, TheTextFormHasWordsAndJsonKeepsTheDetails) {
  // The broken sample's status carries a library site; a string the firmware lacks is not
  // specified, not a code.
  const tFirmware firmware("Brannoc", "");
  const tChildRun text = refusingProbe({"--explain", "--smbios", firmware.path()});
  EXPECT_EQ(text.m_ExitCode, 1) << text.m_Out << text.m_Err;
  for (const char* internal : {"site ", "details {", "error_constant", "-5001", "\\inifile\\"}) {
    EXPECT_EQ(text.m_Out.find(internal), std::string::npos) << internal << "\n" << text.m_Out;
  }
  EXPECT_EQ(lineStarting(text.m_Out, "smbios.product"),
            "smbios.product result=absent status=KQTARVOL_ERR_FEATURE_UNSUPPORTED")
      << text.m_Out;
  EXPECT_EQ(lineStarting(text.m_Out, "outcome:"),
            "outcome: no supported controller: the SMBIOS table has no Product Name string")
      << text.m_Out;

  const tChildRun json = refusingProbe({"--explain", "--smbios", firmware.path(), "--json"});
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(stepNamed(json.m_Out, "smbios.product"), "fields.result"), "absent");

  // The library's lines in the text form leave out where in the library a failure was raised;
  // JSON's lines keep it, as the host trace does.
  const std::vector<std::string> failing = {"--double-fail=KQCNTDRV_getAttributeU32:-26921", "--explain"};
  const tChildRun failed = doubledProbe(failing);
  EXPECT_EQ(failed.m_Out.find("error_constant"), std::string::npos) << failed.m_Out;
  EXPECT_TRUE(hasLine(failed.m_Out, "outcome result=error status=-26921 returns=-26921 count=0")) << failed.m_Out;
  const tChildRun failedJson = doubledProbe({failing[0], failing[1], "--json"});
  EXPECT_NE(jsonText(stepNamed(failedJson.m_Out, "outcome"), "line").find(" details=\"{%22error_constant%22:"),
            std::string::npos)
      << failedJson.m_Out;

  // The driver's load failure: its JSON details stay out of the text.
  const tChildRun check = probe({"--check", (environment().install() / "Hardware Descriptions" / "Controllers").u8string()});
  EXPECT_EQ(check.m_Out.find(", site "), std::string::npos) << check.m_Out;
}

TEST(ProbeSupportTexts, WhenNothingMatchesEachDescriptionSaysWhyAndTheCheckIsNamed) {
  // "KQ-8135" is part of "KQ-8135 controller": the first description matches and no why is given.
  const tFirmware other("Brannoc", "KQ-8135 controller");
  const tChildRun found = refusingProbe({"--explain", "--smbios", other.path(), "--json"});
  ASSERT_TRUE(tStrictJson::isValid(found.m_Out)) << found.m_Out;
  const std::vector<std::string> matched = stepsNamed(found.m_Out, "description");
  ASSERT_EQ(matched.size(), 1u) << found.m_Out;
  EXPECT_EQ(jsonText(matched[0], "fields.why"), "");

  const tFirmware caseOnly("Brannoc", "KQ-8861 EMBEDDED CONTROLLER");
  const tChildRun json = refusingProbe({"--explain", "--smbios", caseOnly.path(), "--json"});
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  // Each of the three says why not, the last in key order being the one with the exact key only.
  const std::vector<std::string> descriptions = stepsNamed(json.m_Out, "description");
  ASSERT_EQ(descriptions.size(), 3u) << json.m_Out;
  const std::string exactOnly = descriptions.back();
  EXPECT_EQ(jsonText(exactOnly, "fields.model"), "KQ-8861");
  EXPECT_EQ(jsonText(exactOnly, "fields.why"),
            "no `SMBIOSProduct`; `SMBIOSProductExact` KQ-8861 Embedded Controller is not the Product Name "
            "KQ-8861 EMBEDDED CONTROLLER (compared exactly: they differ in letter case only)");

  const tChildRun text = refusingProbe({"--explain", "--smbios", caseOnly.path()});
  EXPECT_EQ(text.m_ExitCode, 1) << text.m_Out;
  EXPECT_NE(text.m_Out.find(" why=\"`SMBIOSProduct` KQ-8840 is not part of the Product Name KQ-8861 EMBEDDED "
                            "CONTROLLER (compared ignoring letter case); no `SMBIOSProductExact`\"\n"),
            std::string::npos)
      << text.m_Out;
  EXPECT_EQ(lineStarting(text.m_Out, "outcome:"),
            "outcome: no supported controller: no controller description matches the Product Name");
  const std::string controllers = environment().install().u8string() + "\\Hardware Descriptions\\Controllers\\";
  EXPECT_EQ(lineStarting(text.m_Out, "hint:"), "hint: kqtarvol-probe --check \"" + controllers +
                                                   "\" says what is wrong with each description file, line by line")
      << text.m_Out;
}

TEST(ProbeSupportTexts, TheOutcomeRepeatsTheRootCauseOfAFailedDatabase) {
  // A file where the controllers directory should be: the scan cannot list it.
  const tScratch tree;
  fs::create_directories(tree.root() / "install" / "Hardware Descriptions");
  writeBytes(tree.root() / "install" / "Hardware Descriptions" / "Controllers", "not a directory");
  using namespace std::string_literals;
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, (tree.root() / "install").u8string() + "\\\0"s));
  const tFirmware firmware("Brannoc", "KQ-8840 Embedded Controller");
  const tChildRun json = refusingProbe({"--explain", "--smbios", firmware.path(), "--json"});
  const tChildRun text = refusingProbe({"--explain", "--smbios", firmware.path()});
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, environment().install().u8string() + "\\\0"s));
  EXPECT_EQ(json.m_ExitCode, 2) << json.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "outcome.reason"), "the description database failed: the controllers directory cannot be listed");
  EXPECT_NE(lineStarting(text.m_Out, "outcome: error").find("the controllers directory cannot be listed"), std::string::npos)
      << text.m_Out;
}

TEST(ProbeSupportTexts, TheDefaultReportGivesTheOpensCodeAndOnFailureAHint) {
  const tChildRun found = probe({});
  EXPECT_EQ(found.m_ExitCode, 0);
  EXPECT_TRUE(hasLineStarting(found.m_Out, "openList: 0 KQTARVOL_SUCCESS")) << found.m_Out;
  EXPECT_EQ(lineStarting(found.m_Out, "hint:"), "");

  const tChildRun refused = refusingProbe({});
  EXPECT_EQ(lineStarting(refused.m_Out, "hint:"),
            "hint: kqtarvol-probe --explain shows each step of the discovery and why it ended so")
      << refused.m_Out;
  const tChildRun json = refusingProbe({"--json"});
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_NE(jsonText(json.m_Out, "hint"), "");
}

TEST(ProbeSupportTexts, ADumpInDmidecodesFormIsWhatDmidecodeWritesAndSaysItHoldsSerials) {
  const tScratch dir;
  const std::string sample = examplesPath("smbios/kq-8840-rsmb.bin").u8string();
  const std::string out = (dir.root() / "this machine.bin").u8string();
  const tChildRun text =
      doubledProbe({"--double-firmware=" + sample, "--dump-smbios", out, "--dump-smbios-format=dmidecode"});
  EXPECT_EQ(text.m_ExitCode, 0) << text.m_Out << text.m_Err;
  // The committed sample dump is the same table as dmidecode --dump-bin lays it out.
  EXPECT_EQ(readBytes(fs::u8path(out)), readBytes(examplesPath("smbios/kq-8840-dmi-dump.bin")));
  EXPECT_NE(lineStarting(text.m_Out, "privacy:").find("serial numbers and UUIDs"), std::string::npos) << text.m_Out;
  EXPECT_TRUE(hasLineStarting(text.m_Out, "format (dmidecode --dump-bin; dmidecode --from-dump FILE reads it)"));

  const tChildRun replay = refusingProbe({"--explain", "--smbios", out, "--json"});
  EXPECT_EQ(replay.m_ExitCode, 0) << replay.m_Out;
  EXPECT_EQ(jsonText(replay.m_Out, "smbiosFile.form"), "dumpBin");

  // The default form says so too.
  const tChildRun block = doubledProbe({"--double-firmware=" + sample, "--dump-smbios", out, "--json"});
  ASSERT_TRUE(tStrictJson::isValid(block.m_Out)) << block.m_Out;
  EXPECT_EQ(jsonText(block.m_Out, "format"), "block");
  EXPECT_NE(jsonText(block.m_Out, "privacy").find("serial numbers and UUIDs"), std::string::npos);
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
