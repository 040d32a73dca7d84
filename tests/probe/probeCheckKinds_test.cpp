// The check mode as an author meets it on a folder or on single files: each file's kind from its
// directory's name or its sections, what the database passes over and why, the command line in
// any order with "did you mean", and the linter's conventions (check names, --ignore,
// --format=msvc, --quiet).
#include <gtest/gtest.h>

#include "probe/probeTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using kqtest::tStrictJson;

const std::string kController =
    "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-1\r\nSMBIOSProduct = KQ-1\r\n"
    "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n";
const std::string kModule = "[ModuleParams]\nModuleStyle = Embedded\n[ModuleId]\nVendor = Brannoc\nModel = KQ-8880\n";
const std::string kChassis =
    "[Chassis]\nVendor = Brannoc\nModel = KQ-1085\nStarSystemTimingSetList = 0\nTriggerBusList = 0,1\n";
const std::string kChassisDriver = "[Chassis]\nVendor = Brannoc\nModel = KQ-1085\n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST(ProbeCheckKinds, EachFileIsCheckedAsTheKindItsDirectoryOrItsSectionsSay) {
  // The sample's shared folder holds two kinds: its name says so, no --kind needed.
  const std::string modules = (environment().install() / "PXIe System Modules").u8string();
  const tChildRun sample = probe({"--check", modules, "--json"});
  EXPECT_EQ(sample.m_ExitCode, 0) << sample.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(sample.m_Out)) << sample.m_Out;
  EXPECT_EQ(jsonText(sample.m_Out, "kind"), "pxie-controller or remote-controller");
  EXPECT_EQ(jsonText(jsonItemWith(jsonAt(sample.m_Out, "files"), "name", "KQ-8381.ini"), "kind"), "remote-controller");

  // Elsewhere each file by its sections.
  const tScratch dir;
  const struct {
    const char* name;
    const std::string* bytes;
    const char* kind;
  } files[] = {{"A controller.ini", &kController, "controller"},
               {"A module.ini", &kModule, "pxie-controller"},
               {"A chassis.ini", &kChassis, "chassis"},
               {"A chassis driver.ini", &kChassisDriver, "chassis-driver"}};
  for (const auto& file : files) writeBytes(dir.root() / file.name, *file.bytes);
  const tChildRun mixed = probe({"--check", dir.root().u8string(), "--json"});
  EXPECT_EQ(mixed.m_ExitCode, 0) << mixed.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(mixed.m_Out)) << mixed.m_Out;
  EXPECT_EQ(jsonText(mixed.m_Out, "kind"), "each file by its sections");
  for (const auto& file : files) {
    const std::string entry = jsonItemWith(jsonAt(mixed.m_Out, "files"), "name", file.name);
    EXPECT_EQ(jsonText(entry, "kind"), file.kind) << file.name;
    EXPECT_EQ(jsonAt(entry, "valid"), "true") << entry;
  }
  EXPECT_EQ(jsonAt(mixed.m_Out, "diagnostics"), "[]");

  // --kind forces one kind on every file.
  const tChildRun forced = probe({"--kind", "controller", "--check", dir.root().u8string(), "--json"});
  EXPECT_EQ(forced.m_ExitCode, 1) << forced.m_Out;
  EXPECT_EQ(jsonAt(forced.m_Out, "summary.invalid"), "3");
}

TEST(ProbeCheckKinds, FilesGivenByNameAreCheckedAsIsAndTogether) {
  const tScratch dir;
  fs::create_directories(dir.root() / "Controllers");
  const fs::path first = dir.root() / "Controllers" / "One.ini";
  const fs::path second = dir.root() / "Two.ini";
  writeBytes(first, kController);
  writeBytes(second, kController + "[Notes]\r\n");
  const tChildRun json = probe({"--check", first.u8string(), second.u8string(), "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  const std::vector<std::string> files = jsonItems(jsonAt(json.m_Out, "files"));
  ASSERT_EQ(files.size(), 2u) << json.m_Out;
  EXPECT_EQ(jsonText(files[0], "path"), first.u8string());
  EXPECT_EQ(jsonText(files[0], "kind"), "controller");
  // Given together, the two are one vendor and model, as in one folder.
  EXPECT_NE(jsonItemWith(jsonAt(json.m_Out, "diagnostics"), "check", "duplicateDescription"), "") << json.m_Out;
  EXPECT_NE(jsonItemWith(jsonAt(json.m_Out, "diagnostics"), "check", "unknownSection"), "");

  // A single file: no listing, no backslash appended.
  const tChildRun one = probe({"--check", first.u8string()});
  EXPECT_EQ(one.m_ExitCode, 0) << one.m_Out;
  EXPECT_TRUE(hasLine(one.m_Out, "summary: all 1 files are valid")) << one.m_Out;
}

TEST(ProbeCheckKinds, WhatTheDatabasePassesOverIsListedWithWhy) {
  const tScratch dir;
  writeBytes(dir.root() / "Good.ini", kController);
  writeBytes(dir.root() / "Old.ini.txt", kController);
  writeBytes(dir.root() / "Copy.INI.bak", kController);
  writeBytes(dir.root() / "README.txt", "notes\r\n");
  fs::create_directories(dir.root() / "Folder.ini");
  const tChildRun json = probe({"--check", dir.root().u8string(), "--json"});
  EXPECT_EQ(json.m_ExitCode, 1) << json.m_Out;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  const std::string directory = jsonText(json.m_Out, "directory");
  const std::string diagnostics = jsonAt(json.m_Out, "diagnostics");
  const std::string folder = jsonItemWith(diagnostics, "check", "notAFile");
  EXPECT_EQ(jsonText(folder, "file"), directory + "Folder.ini");
  EXPECT_EQ(jsonText(folder, "severity"), "error");
  EXPECT_EQ(jsonText(folder, "message").rfind("a directory, not a file", 0), 0u) << folder;
  // Only the good file is linted; the others are named with why.
  EXPECT_EQ(jsonAt(json.m_Out, "summary.files"), "1");
  const std::string skipped = jsonAt(json.m_Out, "skipped");
  EXPECT_EQ(jsonText(jsonItemWith(skipped, "name", "Old.ini.txt"), "why"),
            "its name ends in `.txt`, and the database reads only files whose names end in .ini");
  EXPECT_NE(jsonItemWith(skipped, "name", "README.txt"), "");
  EXPECT_EQ(jsonText(jsonItemWith(skipped, "name", "Folder.ini"), "why"), "a directory, not a file");
  // Names meant as descriptions are warned about; a README is not.
  size_t warned = 0;
  for (const std::string& item : jsonItems(diagnostics)) {
    if (jsonText(item, "check") != "skippedFile") continue;
    ++warned;
    EXPECT_EQ(jsonText(item, "severity"), "warning");
    EXPECT_EQ(jsonText(item, "file").find("README"), std::string::npos) << item;
  }
  EXPECT_EQ(warned, 2u) << diagnostics;
}

TEST(ProbeCheckKinds, OptionsComeInAnyOrderAndMistakesGetDidYouMean) {
  const tScratch dir;
  writeBytes(dir.root() / "Good.ini", kController);
  const std::string path = dir.root().u8string();
  for (const std::vector<std::string>& order :
       {std::vector<std::string>{"--check", path, "--kind", "controller", "--strict"},
        std::vector<std::string>{"--strict", "--kind=controller", path, "--check"},
        std::vector<std::string>{"--kind", "controller", "--check", "--strict", path}}) {
    const tChildRun run = probe(order);
    EXPECT_EQ(run.m_ExitCode, 0) << order[0] << run.m_Out << run.m_Err;
  }
  static const struct {
    std::vector<std::string> arguments;
    const char* complaint;
  } cases[] = {
      {{"--check", "--strickt"}, "unknown option --strickt; did you mean --strict?"},
      {{"--check", "x", "--kind", "chasis"}, "unknown kind chasis; did you mean chassis?"},
      {{"--check", "--ignore", "unknownkeys"}, "unknown check unknownkeys; did you mean unknownKey? (kqtarvol-probe "
                                               "--help lists the checks)"},
      {{"--check", "--format=vs"}, "unknown format vs (formats: gcc, msvc)"},
      {{"--quiet"}, "--quiet goes with --check"},
      {{"--explain", "x"}, "unexpected argument `x` (only --check takes paths)"},
      {{"--json=yes"}, "--json takes no value"},
      {{"--dump-smbios", "x", "--dump-smbios-format", "text"}, "unknown dump format text (dump formats: block, "
                                                               "dmidecode)"},
  };
  for (const auto& c : cases) {
    const tChildRun run = probe(c.arguments);
    EXPECT_EQ(run.m_ExitCode, 2);
    EXPECT_EQ(run.m_Err, std::string("kqtarvol-probe: ") + c.complaint + " (kqtarvol-probe --help shows the options)\n");
  }
}

TEST(ProbeCheckKinds, LinterConventionsNamesNumbersIgnoreAndQuiet) {
  const tScratch dir;
  writeBytes(dir.root() / "Twice.ini", kController + "[Controller]\r\nModel = KQ-2\r\n");
  const std::string path = dir.root().u8string();
  const std::string file = path + "\\Twice.ini";

  const tChildRun msvc = probe({"--check", path, "--format=msvc", "--quiet"});
  EXPECT_EQ(msvc.m_ExitCode, 0) << msvc.m_Out;
  // --quiet: the problems alone, in the form Visual Studio's error list reads.
  ASSERT_EQ(lines(msvc.m_Out).size(), 1u) << msvc.m_Out;
  EXPECT_EQ(lines(msvc.m_Out)[0].rfind(file + "(9): warning KQ2006: `Model` given twice in [Controller]", 0), 0u)
      << msvc.m_Out;
  EXPECT_NE(msvc.m_Out.find(" [duplicateKey]"), std::string::npos);

  const tChildRun gcc = probe({"--check", path});
  EXPECT_EQ(gcc.m_Out.rfind(file + ":9: warning: `Model` given twice", 0), 0u) << gcc.m_Out;
  EXPECT_GT(lines(gcc.m_Out).size(), 3u);  // the files and the summary follow

  // Ignored, the warning no longer fails --strict; other checks still count.
  EXPECT_EQ(probe({"--check", path, "--strict"}).m_ExitCode, 1);
  const tChildRun ignored = probe({"--check", path, "--strict", "--ignore", "duplicateKey", "--json"});
  EXPECT_EQ(ignored.m_ExitCode, 0) << ignored.m_Out;
  EXPECT_EQ(jsonAt(ignored.m_Out, "diagnostics"), "[]");
  const tChildRun json = probe({"--check", path, "--json"});
  EXPECT_EQ(jsonText(jsonItems(jsonAt(json.m_Out, "diagnostics")).at(0), "code"), "KQ2006") << json.m_Out;
  writeBytes(dir.root() / "Empty.ini", "");
  EXPECT_EQ(probe({"--check", path, "--ignore", "duplicateKey"}).m_ExitCode, 1);

  // --help lists every check with its number.
  const tChildRun help = probe({"--help"});
  EXPECT_TRUE(hasLineStarting(help.m_Out, "KQ2006 duplicateKey ")) << help.m_Out;
  EXPECT_TRUE(hasLineStarting(help.m_Out, "KQ1007 notAFile "));
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
