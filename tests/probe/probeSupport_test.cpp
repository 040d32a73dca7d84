// What a support engineer reads off the probe: which kqtarvol.dll and driver a host here loads
// and their versions (a simulator named as such), codes that are a driver's and not ours, the
// registry value behind the install path, the firmware table captured and replayed, strings
// shown byte for byte, and a command line it cannot use.
#include <gtest/gtest.h>

#include "probe/probeTestSupport.h"
#include "probe/sampleFirmware.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using kqtest::tStrictJson;
using nSmbiosTest::tSmbiosTableBuilder;

// Taken from the build's KQ_PROJECT_VERSION. The tests expect the DLL's file version to be this
// text plus ".0", while the probe prints it without that last part.
const std::string kVersion = KQ_PROJECT_VERSION;

// Paths are handed to the child as UTF-8 text, hence u8string(). fs::u8path is the way back
// wherever a test opens the same file itself.
std::string samplePath(const char* file) { return examplesPath(std::string("smbios/") + file).u8string(); }

// The probe copied into a scratch directory beside the given files of the build's bin/ (as
// "source" or "source=name"), so that loading by name finds those.
class tBesideProbe {
 public:
  // Names are relative to the working directory, as kProbe is, so the tests have to run where the
  // build put its binaries. fs::copy_file throws on a missing source and on a target that exists,
  // so two entries with the same file name cannot be combined.
  explicit tBesideProbe(const std::vector<std::string>& files) {
    fs::copy_file(kProbe, m_Dir.root() / kProbe);
    for (const std::string& file : files) {
      const fs::path source = fs::u8path(file);
      // Only the last path component is kept: "otherversion/kqtarvol.dll" lands beside the probe
      // as "kqtarvol.dll", the name under which it is loaded.
      fs::copy_file(source, m_Dir.root() / source.filename());
    }
  }
  // Starts the copy by its full path. The bare name kProbe would mean the probe in the working
  // directory, with the build's own DLLs beside it.
  tChildRun run(const std::vector<std::string>& arguments) const {
    return runChild((m_Dir.root() / kProbe).u8string(), arguments);
  }
  // Gives the path the probe should report for a file loaded from the scratch directory. Comparing
  // the whole path proves that this copy was loaded and not one of the same name elsewhere.
  std::string path(const char* file) const { return (m_Dir.root() / file).u8string(); }

 private:
  // Owns the directory, which goes away with this object, so the object has to outlive each run
  // made with it.
  tScratch m_Dir;
};

// The size test must come first. jsonText gives "" for an absent member, and with the 13
// characters of "\kqtarvol.dll" the subtraction 0 - 13 would wrap to a huge position, on which
// compare throws instead of letting the expectation fail.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ProbeVersion, PrintsItsOwnVersionAndThatOfTheDllAHostLoads) {
  const tChildRun text = probe({"--version"});
  EXPECT_EQ(text.m_ExitCode, 0) << text.m_Out << text.m_Err;
  EXPECT_TRUE(hasLine(text.m_Out, "kqtarvol-probe: " + kVersion)) << text.m_Out;
  EXPECT_TRUE(hasLine(text.m_Out, "version: " + kVersion + ".0")) << text.m_Out;

  const tChildRun json = probe({"--version", "--json"});
  EXPECT_EQ(json.m_ExitCode, 0);
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "mode"), "version");
  EXPECT_EQ(jsonText(json.m_Out, "probe"), kVersion);
  // Only the file name is compared, because the directory depends on where the build tree lies.
  EXPECT_TRUE(endsWith(jsonText(json.m_Out, "kqtarvol.path"), "\\kqtarvol.dll")) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "kqtarvol.version"), kVersion + ".0");
  EXPECT_EQ(jsonAt(json.m_Out, "kqtarvol.matchesProbe"), "true");
  // jsonAt returns raw JSON, so "" means that the member is absent. A warning that is present but
  // empty would come back as two quote characters and fail here.
  EXPECT_EQ(jsonAt(json.m_Out, "kqtarvol.warning"), "");

  // Another version beside the probe: named with a warning, in --version and in --explain.
  const tBesideProbe other({"otherversion/kqtarvol.dll"});
  // Both modes report the DLL through the same members, so one set of expectations serves for the
  // two runs.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version", "--json"}, std::vector<std::string>{"--explain", "--json"}}) {
    SCOPED_TRACE(arguments.front());
    const tChildRun run = other.run(arguments);
    ASSERT_TRUE(tStrictJson::isValid(run.m_Out)) << run.m_Out;
    EXPECT_EQ(jsonText(run.m_Out, "kqtarvol.path"), other.path("kqtarvol.dll"));
    EXPECT_EQ(jsonText(run.m_Out, "kqtarvol.version"), "9.1.3.0");
    EXPECT_EQ(jsonAt(run.m_Out, "kqtarvol.matchesProbe"), "false");
    // The warning has to name both sides of the mismatch, the version found and the probe's own,
    // so that it can be understood when quoted alone.
    const std::string warning = jsonText(run.m_Out, "kqtarvol.warning");
    EXPECT_NE(warning.find("9.1.3.0"), std::string::npos) << warning;
    EXPECT_NE(warning.find(kVersion), std::string::npos) << warning;
  }
}

TEST(ProbeExplain, NamesTheDriverLibraryLoadedAndASimulatorAsSuch) {
  const tChildRun doubles = probe({"--explain", "--json"});
  ASSERT_TRUE(tStrictJson::isValid(doubles.m_Out)) << doubles.m_Out;
  EXPECT_TRUE(endsWith(jsonText(doubles.m_Out, "driverLibrary.path"), "\\kqcntdrv.dll")) << doubles.m_Out;
  EXPECT_EQ(jsonAt(doubles.m_Out, "driverLibrary.version"), "null");  // the doubles have no resource
  EXPECT_EQ(jsonAt(doubles.m_Out, "driverLibrary.simulator"), "false");
  EXPECT_TRUE(endsWith(jsonText(doubles.m_Out, "bridgeDriver.path"), "\\kqpcibrd.dll")) << doubles.m_Out;

  const tBesideProbe marked({"kqtarvol.dll", "marked/kqcntdrv.dll", "kqpcibrd.dll", "kqdoublestate.dll"});
  const tChildRun json = marked.run({"--explain", "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "driverLibrary.path"), marked.path("kqcntdrv.dll"));
  EXPECT_EQ(jsonText(json.m_Out, "driverLibrary.version"), "1.4.0.7");
  EXPECT_EQ(jsonAt(json.m_Out, "driverLibrary.simulator"), "true");
  EXPECT_EQ(jsonText(json.m_Out, "bridgeDriver.path"), marked.path("kqpcibrd.dll"));
  EXPECT_EQ(jsonAt(json.m_Out, "bridgeDriver.simulator"), "false");
  const tChildRun text = marked.run({"--explain"});
  EXPECT_TRUE(hasLine(text.m_Out, "simulator: yes")) << text.m_Out;
}

TEST(ProbeExplain, CodesOfTheDriverAreLabelledAsItsResults) {
  // The library's report gives a driver's result as its number, its own codes by name.
  const tChildRun refused = refusingProbe({"--explain", "--smbios", samplePath(kSampleRawBlockFile), "--json"});
  ASSERT_TRUE(tStrictJson::isValid(refused.m_Out)) << refused.m_Out;
  EXPECT_EQ(jsonText(stepNamed(refused.m_Out, "driver.session"), "fields.status"), std::to_string(kRefusal));
  EXPECT_EQ(jsonText(stepNamed(refused.m_Out, "descriptions.file"), "fields.status"), "KQTARVOL_ERR_KEY_NOT_FOUND");

  const tChildRun text = refusingProbe({"--explain", "--smbios", samplePath(kSampleRawBlockFile)});
  EXPECT_TRUE(hasLine(text.m_Out, "driver.session result=refused status=" + std::to_string(kRefusal) + " next=smbios"))
      << text.m_Out;

  // A driver that cannot answer an attribute: openList passes its code on, labelled as the driver's;
  // the answers it gave end before the one it did not.
  const tChildRun failing = doubledProbe({"--double-fail=KQCNTDRV_getAttributeU32:-26921", "--explain", "--json"});
  EXPECT_EQ(failing.m_ExitCode, 2) << failing.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(failing.m_Out)) << failing.m_Out;
  const std::vector<std::string> steps = jsonItems(jsonAt(failing.m_Out, "libraryReport"));
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(jsonText(steps[steps.size() - 2], "step"), "driver.vendor");
  EXPECT_EQ(jsonText(steps.back(), "fields.status"), "-26921");
  EXPECT_EQ(jsonAt(failing.m_Out, "outcome.status.code"), "-26921");
  EXPECT_EQ(jsonText(failing.m_Out, "outcome.status.source"), "kqcntdrv.dll");
  EXPECT_EQ(jsonAt(failing.m_Out, "outcome.status.details").front(), '{') << failing.m_Out;
  EXPECT_EQ(jsonText(failing.m_Out, "outcome.result"), "error");
  EXPECT_EQ(jsonText(failing.m_Out, "outcome.reason"),
            "the driver did not answer an attribute that discovery reads (its answers are the steps before)");
}

TEST(ProbeExplain, SaysWhatIsWrongWithTheRegistryValuePath) {
  using namespace std::string_literals;
  const std::string install = environment().install().u8string();
  const std::string missing = environment().scratch().u8string() + "\\nowhere\\";
  static const char kNoBackslash[] = "does not end with \"\\\"";
  const struct {
    const char* name;
    uint32_t type;
    std::string data;
    const char* typeName;
    std::vector<std::string> problems;  // a part of each problem, in order
  } cases[] = {
      {"sound", kRegSz, install + "\\" + "\0"s, "REG_SZ", {}},
      {"no backslash at the end", kRegSz, install + "\0"s, "REG_SZ",
       {kNoBackslash + std::string(": the library appends \"Hardware Descriptions\\Controllers\\\" directly, giving ") +
        install + "Hardware Descriptions\\Controllers\\"}},
      {"expandable", kRegExpandSz, "%ProgramFiles%\\Brannoc\\\0"s, "REG_EXPAND_SZ",
       {"REG_EXPAND_SZ, which the library does not expand", "the directory %ProgramFiles%\\Brannoc\\ does not exist"}},
      {"a number", kRegDword, "\x01\x00\x00\x00"s, "REG_DWORD",
       {"is REG_DWORD, not a string", kNoBackslash, "does not exist"}},
      {"a directory that is not there", kRegSz, missing + "\0"s, "REG_SZ", {"the directory " + missing + " does not exist"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", c.type, c.data));
    const tChildRun json = refusingProbe({"--explain", "--smbios", samplePath(kSampleRawBlockFile), "--json"});
    ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
    EXPECT_EQ(jsonText(json.m_Out, "registry.key"), "HKEY_LOCAL_MACHINE\\" + kInstallKey);
    EXPECT_EQ(jsonText(json.m_Out, "registry.value"), "Path");
    EXPECT_NE(jsonText(json.m_Out, "registry.view").find("32-bit"), std::string::npos);
    EXPECT_EQ(jsonText(json.m_Out, "registry.type"), c.typeName);
    const std::vector<std::string> problems = jsonItems(jsonAt(json.m_Out, "registry.problems"));
    ASSERT_EQ(problems.size(), c.problems.size()) << jsonAt(json.m_Out, "registry.problems");
    for (size_t i = 0; i < problems.size(); ++i) {
      EXPECT_NE(jsonText(problems[i], "problem").find(c.problems[i]), std::string::npos) << problems[i];
    }
  }
  ASSERT_TRUE(nTestRegistry::RemoveKey(kInstallKey));
  const tChildRun absent = refusingProbe({"--explain", "--smbios", samplePath(kSampleRawBlockFile), "--json"});
  EXPECT_EQ(jsonAt(absent.m_Out, "registry.readStatus.code"), "-52006") << absent.m_Out;
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, install + "\\" + "\0"s));
}

TEST(ProbeDumpSmbios, WritesTheFirmwareBlockAsReturnedForReplay) {
  const tScratch dir;
  const std::string out = (dir.root() / "this machine.rsmb").u8string();
  const std::string sample = samplePath(kSampleRawBlockFile);
  const tChildRun json = doubledProbe({"--double-firmware=" + sample, "--dump-smbios", out, "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "mode"), "dumpSmbios");
  EXPECT_EQ(jsonText(json.m_Out, "version"), "3.4");
  const std::string written = readBytes(fs::u8path(out));
  EXPECT_EQ(written, readBytes(fs::u8path(sample)));
  EXPECT_EQ(jsonAt(json.m_Out, "bytes"), std::to_string(written.size()));
  EXPECT_EQ(jsonAt(json.m_Out, "tableBytes"), std::to_string(written.size() - 8));

  const tChildRun replay = refusingProbe({"--explain", "--smbios", out, "--json"});
  EXPECT_EQ(replay.m_ExitCode, 0) << replay.m_Out;
  EXPECT_EQ(jsonText(replay.m_Out, "smbiosFile.form"), "firmwareBlock");
  EXPECT_EQ(jsonText(stepNamed(replay.m_Out, "smbios.product"), "fields.value"), kSampleProduct);

  const std::string none = (dir.root() / "none.rsmb").u8string();
  const tChildRun failed = doubledProbe({"--double-no-firmware", "--dump-smbios", none, "--json"});
  EXPECT_EQ(failed.m_ExitCode, 2);
  ASSERT_TRUE(tStrictJson::isValid(failed.m_Out)) << failed.m_Out;
  EXPECT_EQ(jsonText(failed.m_Out, "error"), "the firmware table call gives no SMBIOS table here (Windows error 1)");
  EXPECT_FALSE(fs::exists(fs::u8path(none)));

  const tChildRun unwritable = doubledProbe({"--double-firmware=" + sample, "--dump-smbios",
                                            (dir.root() / "no such dir" / "x.rsmb").u8string()});
  EXPECT_EQ(unwritable.m_ExitCode, 2);
  EXPECT_TRUE(hasLineStarting(unwritable.m_Out, "error: cannot write ")) << unwritable.m_Out;
}

TEST(ProbeExplain, StringsAreShownByteForByte) {
  // A backslash and a control byte; a byte that is no UTF-8 and a trailing space.
  const std::vector<uint8_t> block = tSmbiosTableBuilder()
                                         .systemInformation(1, 2, {"Brannoc\\Sys\x01", "KQ-8840 \xE9 "})
                                         .endOfTable()
                                         .rawBlock();
  const tScratch dir;
  const fs::path file = dir.root() / "bytes.rsmb";
  writeBytes(file, std::string(block.begin(), block.end()));

  // The text form has the library's lines as its trace writes them: control bytes, '"' and '%' as
  // %XX, every other byte as it is.
  const tChildRun text = refusingProbe({"--explain", "--smbios", file.u8string()});
  EXPECT_TRUE(hasLine(text.m_Out, "smbios.manufacturer value=\"Brannoc\\Sys%01\"")) << text.m_Out;
  EXPECT_TRUE(hasLine(text.m_Out, "smbios.product value=\"KQ-8840 \xE9 \"")) << text.m_Out;

  const tChildRun json = refusingProbe({"--explain", "--smbios", file.u8string(), "--json"});
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  const std::string manufacturer = stepNamed(json.m_Out, "smbios.manufacturer");
  EXPECT_EQ(jsonText(manufacturer, "fields.value"), "Brannoc\\Sys\x01");
  EXPECT_EQ(jsonAt(manufacturer, "fields.valueBytes"), "");  // valid UTF-8: the text says it all
  const std::string product = stepNamed(json.m_Out, "smbios.product");
  EXPECT_EQ(jsonAt(product, "fields.value"), "\"KQ-8840 \\ufffd \"");
  EXPECT_EQ(jsonText(product, "fields.valueBytes"), "KQ-8840 \\xE9 ");
  EXPECT_EQ(jsonText(product, "lineBytes"), "smbios.product value=\"KQ-8840 \\xE9 \"");
}

TEST(ProbeOptions, AUsageErrorIsOneLineWithAHintAndHelpHasAJsonForm) {
  const tChildRun text = probe({"--version", "--check", "C:\\"});
  EXPECT_EQ(text.m_ExitCode, 2);
  EXPECT_EQ(text.m_Out, "");
  // Comparing the whole stream, with its single newline at the end, is what proves that the error
  // is one line.
  EXPECT_EQ(text.m_Err, "kqtarvol-probe: --version and --check exclude each other (kqtarvol-probe --help shows "
                        "the options)\n");
  // --json is not swallowed as the missing value of --dump-smbios: it still selects the output
  // form, so the error arrives as JSON on standard output and standard error stays empty.
  const tChildRun json = probe({"--dump-smbios", "--json"});
  EXPECT_EQ(json.m_ExitCode, 2);
  EXPECT_EQ(json.m_Err, "");
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "error"), "--dump-smbios needs a value");
  EXPECT_EQ(jsonAt(json.m_Out, "exitCode"), "2");

  const tChildRun help = probe({"--help", "--json"});
  EXPECT_EQ(help.m_ExitCode, 0);
  ASSERT_TRUE(tStrictJson::isValid(help.m_Out)) << help.m_Out;
  EXPECT_EQ(jsonText(help.m_Out, "mode"), "help");
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(jsonText(help.m_Out, "text").rfind("usage: kqtarvol-probe", 0), 0u);
  // --help wins over a mode given with it.
  EXPECT_EQ(probe({"--explain", "--help"}).m_ExitCode, 0);
}

TEST(ProbeOptions, EveryModeGivesItsModeExitCodeAndStatusesInOneShape) {
  const std::vector<std::vector<std::string>> runs = {
      {"--json"}, {"--explain", "--json"}, {"--version", "--json"}, {"--check", environment().install().u8string() + "\\Hardware Descriptions\\Controllers", "--json"},
      {"--bogus", "--json"}, {"--help", "--json"}};
  for (const auto& arguments : runs) {
    SCOPED_TRACE(arguments.front());
    const tChildRun run = probe(arguments);
    ASSERT_TRUE(tStrictJson::isValid(run.m_Out)) << run.m_Out;
    EXPECT_NE(jsonText(run.m_Out, "mode"), "");
    // Compared with the exit code the process really returned, not with a fixed number, so the
    // check fits runs that fail, such as "--bogus", as well as those that succeed.
    EXPECT_EQ(jsonAt(run.m_Out, "exitCode"), std::to_string(run.m_ExitCode));
  }
  // A status has the same members in the host mode as in the explain mode.
  const tChildRun host = runChild(kDoubledProbe, {"--double-fail=KQCNTDRV_getAttributeU32:-26921", "--json"});
  ASSERT_TRUE(tStrictJson::isValid(host.m_Out)) << host.m_Out;
  EXPECT_EQ(jsonAt(host.m_Out, "openList.code"), "-26921") << host.m_Out;
  EXPECT_EQ(jsonAt(host.m_Out, "openList.name"), "null");
  EXPECT_EQ(jsonText(host.m_Out, "openList.source"), "kqcntdrv.dll");
  EXPECT_NE(jsonText(host.m_Out, "openList.meaning"), "");
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
