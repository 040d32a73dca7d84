// The check mode as a linter in a child process: the compiler-style lines and the JSON objects
// with the same fields, the exit codes with and without --strict, the directories this machine's
// registry names with each file as its own kind, and where files are expected when the
// directory given is above them.
#include <gtest/gtest.h>

#include "probe/probeTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using kqtest::tStrictJson;

const std::string kController =
    "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-1\r\nSMBIOSProduct = KQ-1\r\n";
// The linter reports this slot path as "1C,00", without the part up to the colon.
const std::string kEmbedded = "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n";

// One directory is checked as text and as JSON and the two must say the same: the text line is put
// together here from the same file, line, message and check name that the JSON object has as
// separate fields.
TEST(ProbeLintRun, PrintsCompilerLinesAndJsonObjectsAndExitsByErrorsAndStrictWarnings) {
  const tScratch dir;
  writeBytes(dir.root() / "Twice.ini", kController + "Model = KQ-2\r\n" + kEmbedded);
  const tChildRun text = probe({"--check", dir.root().u8string()});
  const tChildRun json = probe({"--check", dir.root().u8string(), "--json"});
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  // Built from the directory the probe reports, which already ends in a separator, and not from
  // the scratch path, so the test compares names in the probe's own spelling.
  const std::string file = jsonText(json.m_Out, "directory") + "Twice.ini";
  const std::string warning =
      "`Model` given twice in [Controller] (lines 4 and 6): the last one wins, `KQ-2`; keep one of them";
  // Only warnings: success, unless --strict.
  EXPECT_EQ(text.m_ExitCode, 0) << text.m_Out << text.m_Err;
  EXPECT_TRUE(hasLine(text.m_Out, file + ":6: warning: " + warning + " [duplicateKey]")) << text.m_Out;
  EXPECT_EQ(json.m_ExitCode, 0);
  const std::vector<std::string> diagnostics = jsonItems(jsonAt(json.m_Out, "diagnostics"));
  ASSERT_EQ(diagnostics.size(), 1u) << json.m_Out;
  EXPECT_EQ(jsonText(diagnostics[0], "file"), file);
  EXPECT_EQ(jsonAt(diagnostics[0], "line"), "6");
  EXPECT_EQ(jsonText(diagnostics[0], "severity"), "warning");
  EXPECT_EQ(jsonText(diagnostics[0], "check"), "duplicateKey");
  EXPECT_EQ(jsonText(diagnostics[0], "message"), warning);
  EXPECT_EQ(jsonText(diagnostics[0], "section"), "Controller");
  EXPECT_EQ(jsonText(diagnostics[0], "key"), "Model");
  EXPECT_EQ(jsonText(diagnostics[0], "value"), "KQ-2");
  // The file stays valid in spite of its warning, and at(0) throws on an empty list, which fails
  // the test in a defined way.
  const std::string entry = jsonItems(jsonAt(json.m_Out, "files")).at(0);
  EXPECT_EQ(jsonAt(entry, "valid"), "true");
  EXPECT_EQ(jsonText(entry, "slotPath"), "1C,00");
  EXPECT_EQ(jsonText(entry, "SMBIOSProduct"), "KQ-1");
  EXPECT_EQ(jsonAt(entry, "SMBIOSProductExact"), "null");
  EXPECT_EQ(jsonAt(entry, "warnings"), "1");
  // The same directory and the same single warning as before: only the option turns exit code 0
  // into 1.
  EXPECT_EQ(probe({"--check", dir.root().u8string(), "--strict"}).m_ExitCode, 1);

  // An error fails without --strict; fields that do not apply are null.
  writeBytes(dir.root() / "Empty.ini", "");
  const tChildRun failing = probe({"--check", dir.root().u8string(), "--json"});
  EXPECT_EQ(failing.m_ExitCode, 1) << failing.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(failing.m_Out)) << failing.m_Out;
  // Picked by its check name, since the list now has the diagnostics of two files and the test
  // does not depend on their order.
  const std::string empty = jsonItemWith(jsonAt(failing.m_Out, "diagnostics"), "check", "emptyFile");
  EXPECT_EQ(jsonText(empty, "severity"), "error");
  EXPECT_EQ(jsonAt(empty, "line"), "1");
  EXPECT_EQ(jsonAt(empty, "key"), "null");
  EXPECT_EQ(jsonAt(failing.m_Out, "summary.errors"), "1");
  EXPECT_EQ(jsonAt(failing.m_Out, "summary.warnings"), "1");
}

// Goes through three states of the registry: the sample install with its one broken file, a copy
// without that file plus a chassis path, and no install path at all. The exit codes are 1, 0 and
// 2: errors found in files, nothing wrong, and a run that could not check anything.
TEST(ProbeLintRun, WithoutADirectoryChecksEveryDirectoryTheRegistryNamesEachFileAsItsOwnKind) {
  const tChildRun sample = probe({"--check", "--json"});
  EXPECT_EQ(sample.m_ExitCode, 1) << sample.m_Out << sample.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(sample.m_Out)) << sample.m_Out;
  const std::vector<std::string> directories = jsonItems(jsonAt(sample.m_Out, "directories"));
  // The fixed order is controllers, PXI Express modules, chassis drivers, chassis; the indexes
  // below rely on it. A directory that the registry does not name still has its entry, with a
  // status in place of files.
  ASSERT_EQ(directories.size(), 4u) << sample.m_Out;
  const std::string install = environment().install().u8string() + "\\";
  EXPECT_EQ(jsonText(directories[0], "directory"), install + "Hardware Descriptions\\Controllers\\");
  EXPECT_EQ(jsonItems(jsonAt(directories[0], "files")).size(), 4u);
  // The shared directory passes: each file is valid as the kind its ModuleStyle names.
  EXPECT_EQ(jsonText(directories[1], "directory"), install + "PXIe System Modules\\");
  const std::string modules = jsonAt(directories[1], "files");
  // Two files of one directory come out as different kinds, so they are looked up by name and not
  // by position.
  EXPECT_EQ(jsonText(jsonItemWith(modules, "name", "KQ-8880.ini"), "kind"), "pxie-controller");
  EXPECT_EQ(jsonText(jsonItemWith(modules, "name", "KQ-8381.ini"), "kind"), "remote-controller");
  for (const std::string& file : jsonItems(modules)) EXPECT_EQ(jsonAt(file, "valid"), "true") << file;
  EXPECT_EQ(jsonText(jsonItems(jsonAt(directories[2], "files")).at(0), "kind"), "chassis-driver");
  // No chassis description path in the registry: nothing to check there.
  EXPECT_EQ(jsonAt(directories[3], "directoryStatus.code"), "-52006");
  // The one error, and the one warning, are the broken sample's.
  const std::vector<std::string> diagnostics = jsonItems(jsonAt(sample.m_Out, "diagnostics"));
  ASSERT_EQ(diagnostics.size(), 2u) << sample.m_Out;
  for (const std::string& diagnostic : diagnostics) {
    EXPECT_EQ(jsonText(diagnostic, "file"), install + "Hardware Descriptions\\Controllers\\Broken KQ-9999.ini");
    EXPECT_EQ(jsonAt(diagnostic, "line"), "7");
  }
  EXPECT_EQ(jsonText(diagnostics[0], "check"), "missingKey");
  EXPECT_EQ(jsonText(diagnostics[1], "check"), "unknownKey");
  EXPECT_EQ(jsonText(diagnostics[1], "value"), "MR00:1C,00");

  // A tree without the broken file, and chassis descriptions where the registry says.
  const tScratch tree;
  // The install tree is copied so that the broken file can be removed without touching the shared
  // one that other tests read.
  fs::copy(environment().install(), tree.root() / "install", fs::copy_options::recursive);
  fs::remove(tree.root() / "install" / "Hardware Descriptions" / "Controllers" / "Broken KQ-9999.ini");
  fs::copy(examplesPath("chassis"), tree.root() / "chassis", fs::copy_options::recursive);
  using namespace std::string_literals;
  const std::string chassisKey = "SOFTWARE\\PXISA\\CurrentVersion";
  // The s suffix makes a std::string that keeps the \0 written in the literal; as a plain C string
  // it would end before it. The registry text is thus stored with its terminating null, after the
  // backslash that closes the directory.
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, (tree.root() / "install").u8string() + "\\\0"s));
  ASSERT_TRUE(nTestRegistry::SetValue(chassisKey, "ChassisDescriptionFilePath", kRegSz,
                                      (tree.root() / "chassis").u8string() + "\\\0"s));
  // Both runs come before the registry is restored, and their results are checked only afterwards.
  // A failed fatal check on them then cannot leave the changed paths behind for later tests.
  const tChildRun clean = probe({"--check", "--json"});
  const tChildRun cleanText = probe({"--check"});
  nTestRegistry::RemoveKey(chassisKey);
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, environment().install().u8string() + "\\\0"s));
  EXPECT_EQ(clean.m_ExitCode, 0) << clean.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(clean.m_Out)) << clean.m_Out;
  const std::string chassis = jsonItems(jsonAt(clean.m_Out, "directories")).at(3);
  EXPECT_EQ(jsonText(jsonItems(jsonAt(chassis, "files")).at(0), "kind"), "chassis");
  // Three controller descriptions remain of the four, and with two modules, one chassis driver and
  // one chassis that makes 7.
  EXPECT_EQ(jsonAt(clean.m_Out, "summary.files"), "7");
  EXPECT_EQ(jsonAt(clean.m_Out, "summary.errors"), "0");
  EXPECT_EQ(cleanText.m_ExitCode, 0);
  EXPECT_TRUE(hasLine(cleanText.m_Out, "summary: all 7 files are valid")) << cleanText.m_Out;

  // Without the install path there is nothing to check: an error of the run.
  nTestRegistry::RemoveKey(kInstallKey);
  const tChildRun noPath = probe({"--check", "--json"});
  // Restored right after the child has ended and before its result is looked at, because the other
  // tests need the install path too.
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, environment().install().u8string() + "\\\0"s));
  EXPECT_EQ(noPath.m_ExitCode, 2) << noPath.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(noPath.m_Out)) << noPath.m_Out;
  // The same code as for the missing chassis path above, but here it ends the run with 2: without
  // the install path no directory is known, while a single missing directory is only noted in its
  // entry.
  EXPECT_EQ(jsonAt(noPath.m_Out, "installPathStatus.code"), "-52006");
}

// The hint depends on how far above the files the directory is: the install root names all three
// places, and "Hardware Descriptions" names only the Controllers folder below it. The expected
// lines are built at run time, as they repeat the install path of this run.
TEST(ProbeLintRun, ADirectoryAboveTheFilesSaysWhereTheyAreExpected) {
  const std::string install = environment().install().u8string() + "\\";
  const std::string descriptions = install + "Hardware Descriptions\\";
  const struct {
    std::string directory;
    std::string line;
  } cases[] = {
      {install, install +
                    ": error: no description files (*.ini): this is the install root: controller descriptions "
                    "are expected in " +
                    install + "Hardware Descriptions\\Controllers\\, PXI Express modules in " + install +
                    "PXIe System Modules\\ and PXI Express chassis drivers in " + install +
                    "PXIe Chassis\\ (--check without a directory checks what this machine has installed) [noFiles]"},
      {descriptions, descriptions + ": error: no description files (*.ini): controller descriptions are expected in " +
                         descriptions + "Controllers\\ [noFiles]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    const tChildRun text = probe({"--check", c.directory});
    // Finding no description files is an error of the check, so the code is 1 as for a faulty
    // file, and not 2.
    EXPECT_EQ(text.m_ExitCode, 1);
    EXPECT_TRUE(hasLine(text.m_Out, c.line)) << text.m_Out;
  }
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
