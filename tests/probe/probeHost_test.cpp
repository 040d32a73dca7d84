// The probe's default mode, options and failures as a support engineer meets them: the child
// process runs beside the driver doubles, which answer as a demo controller.
#include <gtest/gtest.h>

#include "probe/probeTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using kqtest::tStrictJson;

::testing::Environment* const kEnvironment = [] {
  // Created with new and not deleted here, because AddGlobalTestEnvironment() takes ownership and
  // GoogleTest deletes the environment itself.
  auto* environment = new tProbeEnvironment;
  tProbeEnvironment::instance() = environment;
  // Registration has to happen before RUN_ALL_TESTS(), which calls the environment's SetUp().
  // Initialising a namespace-scope variable achieves that without a main() of its own; the
  // variable's value is not used otherwise in this file.
  return ::testing::AddGlobalTestEnvironment(environment);
}();

// The probe, the DLL and the doubles that lack a driver function, side by side in a directory.
class tIncompleteDrivers {
 public:
  // Source paths are relative, so the tests must be started in the directory that has the probe,
  // the DLL and the "incomplete" folder. A file that cannot be copied makes copy_file() throw,
  // which fails the test before any child is started.
  tIncompleteDrivers() {
    for (const char* file : {kProbe, "kqtarvol.dll"}) fs::copy_file(file, m_Dir.root() / file);
    for (const char* file : {"kqcntdrv.dll", "kqpcibrd.dll", "kqdoublestate.dll"}) {
      fs::copy_file(fs::path("incomplete") / file, m_Dir.root() / file);
    }
  }
  // Starts the copy of the probe and not the original: Windows looks for DLLs in the directory of
  // the executable first, and so the copy meets the incomplete doubles lying next to it.
  tChildRun run(const std::vector<std::string>& arguments) const {
    return runChild((m_Dir.root() / kProbe).u8string(), arguments);
  }

 private:
  tScratch m_Dir;
};

// The same values are read in both forms, for instance attribute 0x10001, which is "1
// (0x00000001)" in the text and the plain number 1 in the JSON. The text check of the IDSEL map
// covers only the start of the line; its full length of 32 entries is checked in the JSON.
TEST(ProbeHostMode, ReportsWhatAHostReadsThroughTheOrdinals) {
  const tChildRun text = probe({});
  EXPECT_EQ(text.m_ExitCode, 0) << text.m_Out << text.m_Err;
  for (const char* line : {"items: 1", "vendor: Brannoc", "model: KQ-8840", "slot path: 1C,00",
                           "u32 0x00000: 1 (0x00000001)", "u32 0x10000: 1 (0x00000001)",
                           "u32 0x10001: 1 (0x00000001)"}) {
    EXPECT_TRUE(hasLine(text.m_Out, line)) << line << "\n" << text.m_Out;
  }
  EXPECT_TRUE(hasLineStarting(text.m_Out, "IDSEL map: FF")) << text.m_Out;

  const tChildRun json = probe({"--json"});
  EXPECT_EQ(json.m_ExitCode, 0);
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "mode"), "host");
  EXPECT_EQ(jsonAt(json.m_Out, "items"), "1");
  EXPECT_EQ(jsonText(json.m_Out, "strings.slotPath"), "1C,00");
  EXPECT_EQ(jsonAt(json.m_Out, "u32.0x10001"), "1");
  EXPECT_EQ(jsonItems(jsonAt(json.m_Out, "idselMap")).size(), 32u);
}

// A driver library that is present but lacks a function is a failed load, reported with exit code
// 2. It differs from a refused session, after which discovery would go on to SMBIOS.
TEST(ProbeHostMode, AMissingDriverFunctionIsAnErrorWithItsCodeAndName) {
  const tIncompleteDrivers drivers;
  const tChildRun text = drivers.run({});
  EXPECT_EQ(text.m_ExitCode, 2) << text.m_Out << text.m_Err;
  EXPECT_TRUE(hasLineStarting(text.m_Out, "openList failed: -52005 KQTARVOL_ERR_INVALID_PARAMETER")) << text.m_Out;

  const tChildRun json = drivers.run({"--json"});
  EXPECT_EQ(json.m_ExitCode, 2);
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonAt(json.m_Out, "openList.code"), "-52005");
  EXPECT_EQ(jsonText(json.m_Out, "openList.name"), "KQTARVOL_ERR_INVALID_PARAMETER");

  // The explain mode meets the same library and stops there: no SMBIOS after a failed load.
  const tChildRun explain = drivers.run({"--explain", "--json"});
  EXPECT_EQ(explain.m_ExitCode, 2);
  ASSERT_TRUE(tStrictJson::isValid(explain.m_Out)) << explain.m_Out;
  const std::string load = stepNamed(explain.m_Out, "driver.load");
  EXPECT_EQ(jsonText(load, "fields.result"), "failed");
  EXPECT_EQ(jsonText(load, "fields.status"), "KQTARVOL_ERR_INVALID_PARAMETER");
  EXPECT_EQ(jsonText(load, "fields.details").front(), '{') << explain.m_Out;
  EXPECT_EQ(stepNamed(explain.m_Out, "smbios.manufacturer"), "");
  EXPECT_EQ(jsonText(explain.m_Out, "outcome.result"), "error");
  // rfind() with position 0 can match only at the very start, so this tests for a prefix and
  // leaves the rest of the reason open.
  EXPECT_EQ(jsonText(explain.m_Out, "outcome.reason").rfind("the controller driver library could not be loaded", 0), 0u)
      << explain.m_Out;
  EXPECT_EQ(jsonAt(explain.m_Out, "outcome.status.code"), "-52005");
}

TEST(ProbeOptions, HelpNamesEveryKindAndBadCommandLinesAreErrors) {
  const tChildRun help = probe({"--help"});
  EXPECT_EQ(help.m_ExitCode, 0);
  for (const char* kind : {"controller", "pxie-controller", "remote-controller", "chassis-driver", "chassis",
                           "chassis-without-star"}) {
    // The space after the name matters: without it the line for "chassis-driver" would also
    // satisfy the search for "chassis".
    EXPECT_TRUE(hasLineStarting(help.m_Out, std::string(kind) + " ")) << kind;
  }

  // In the third case --check is followed directly by --kind, which must be seen as the next
  // option and not taken for the directory. The sixth gives a kind that is one letter off, so the
  // complaint also has to suggest the nearest name.
  static const struct {
    std::vector<std::string> arguments;
    const char* complaint;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--strict"}, "--strict goes with --check"},
      {{"--check", "--kind", "chassis"}, "--kind goes with --check DIR"},
      {{"--smbios", "x.bin"}, "--smbios goes with --explain"},
      {{"--kind", "chassis"}, "--kind goes with --check"},
      {{"--check", "C:\\", "--kind", "controllers"}, "unknown kind controllers; did you mean controller?"},
      {{"--explain", "--check", "C:\\"}, "--explain and --check exclude each other"},
  };
  // Every bad command line runs twice, because the complaint goes to different places: to the
  // error stream in text mode, where other text may surround it, and to the "error" field on
  // standard output with --json, where it must be the whole value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    const tChildRun text = probe(c.arguments);
    EXPECT_EQ(text.m_ExitCode, 2);
    EXPECT_NE(text.m_Err.find(c.complaint), std::string::npos) << text.m_Err;
    std::vector<std::string> withJson = c.arguments;
    withJson.push_back("--json");
    const tChildRun json = probe(withJson);
    EXPECT_EQ(json.m_ExitCode, 2);
    ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
    EXPECT_EQ(jsonText(json.m_Out, "error"), c.complaint);
  }
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
