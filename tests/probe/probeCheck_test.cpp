// The check mode in a child process: the sample descriptions of each kind, the deliberately
// broken controller description, the first malformed line the INI reader records, and the exit
// codes for valid, invalid, empty and missing directories.
#include <gtest/gtest.h>

#include "probe/probeTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using kqtest::tStrictJson;

TEST(ProbeCheck, NamesTheBrokenSampleControllerWithItsStatus) {
  const std::string controllers = (environment().install() / "Hardware Descriptions" / "Controllers").u8string();
  const tChildRun json = probe({"--check", controllers, "--json"});
  EXPECT_EQ(json.m_ExitCode, 1) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "kind"), "controller");
  const std::string files = jsonAt(json.m_Out, "files");
  EXPECT_EQ(jsonItems(files).size(), 4u);
  const std::string broken = jsonItemWith(files, "name", "Broken KQ-9999.ini");
  EXPECT_EQ(jsonAt(broken, "valid"), "false") << files;
  EXPECT_EQ(jsonAt(broken, "status.code"), "-313322");
  EXPECT_EQ(jsonText(broken, "status.name"), "KQTARVOL_ERR_KEY_NOT_FOUND");
  EXPECT_EQ(jsonText(broken, "status.site.file"), "pxidrivertools\\inifile\\cinifile");
  // Its lines are all well formed: the status is all there is to say.
  EXPECT_EQ(jsonAt(broken, "firstMalformedLine"), "null");
  const std::string valid = jsonItemWith(files, "name", "KQ-8840.ini");
  EXPECT_EQ(jsonAt(valid, "valid"), "true");
  EXPECT_EQ(jsonText(valid, "model"), "KQ-8840");
  // Blank lines are skipped by the reader too, but are no news to an author.
  EXPECT_EQ(jsonAt(valid, "firstMalformedLine"), "null");
  EXPECT_EQ(jsonAt(json.m_Out, "summary.invalid"), "1");

  const tChildRun text = probe({"--check", controllers});
  EXPECT_EQ(text.m_ExitCode, 1);
  EXPECT_TRUE(hasLine(text.m_Out, "file: Broken KQ-9999.ini")) << text.m_Out;
  EXPECT_TRUE(hasLineStarting(text.m_Out, "status: -313322 KQTARVOL_ERR_KEY_NOT_FOUND (INI key not found)"));
  EXPECT_TRUE(hasLine(text.m_Out, "summary: 1 of 4 files are invalid"));
}

TEST(ProbeCheck, EachKindByNameAndTheExitCodes) {
  const tScratch empty;
  static const struct {
    const char* directory;  // below examples/, or "" for an empty directory
    const char* kind;
    int exitCode;
    int files;
    int invalid;
  } cases[] = {
      {"install/PXIe Chassis", "chassis-driver", 0, 1, 0},
      {"install/PXIe System Modules", "pxie-controller", 1, 2, 1},
      {"install/PXIe System Modules", "remote-controller", 1, 2, 1},
      {"chassis", "chassis", 0, 1, 0},
      {"chassis", "chassis-without-star", 1, 1, 1},
      {"", "controller", 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " as " + c.kind);
    const std::string directory = *c.directory ? examplesPath(c.directory).u8string() : empty.root().u8string();
    const tChildRun json = probe({"--check", directory, "--kind", c.kind, "--json"});
    EXPECT_EQ(json.m_ExitCode, c.exitCode) << json.m_Out << json.m_Err;
    ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
    EXPECT_EQ(jsonAt(json.m_Out, "summary.files"), std::to_string(c.files));
    EXPECT_EQ(jsonAt(json.m_Out, "summary.invalid"), std::to_string(c.invalid));
  }

  const tChildRun missing = probe({"--check", (empty.root() / "missing").u8string(), "--json"});
  EXPECT_EQ(missing.m_ExitCode, 2);
  ASSERT_TRUE(tStrictJson::isValid(missing.m_Out)) << missing.m_Out;
  EXPECT_EQ(jsonAt(missing.m_Out, "listStatus.code"), "-313327");
  EXPECT_EQ(jsonText(jsonItems(jsonAt(missing.m_Out, "diagnostics")).at(0), "check"), "unlistable");
}

TEST(ProbeCheck, ReportsTheFirstMalformedLineTheReaderSaw) {
  const tScratch dir;
  // The key line without "=" is skipped by the reader, so Vendor is missing; the blank line
  // before it is not what an author needs to see.
  writeBytes(dir.root() / "Typo.ini",
             "; typo\r\n[Controller]\r\n \t\r\nType = Embedded\r\nVendor Brannoc\r\nModel = KQ-1\r\n"
             "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  // Valid, with single LF line ends and a malformed line that a report must escape.
  writeBytes(dir.root() / "Odd.ini",
             "[Controller]\nType = Embedded\nVendor = Brannoc\nModel = KQ-2\nno \"separator\"\there \xFF\n"
             "SMBIOSProduct = KQ-2\n[Embedded]\nPCISlotPath = MR00:1C,00\n");
  const tChildRun json = probe({"--check", dir.root().u8string(), "--json"});
  EXPECT_EQ(json.m_ExitCode, 1) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  const std::string files = jsonAt(json.m_Out, "files");

  const std::string typo = jsonItemWith(files, "name", "Typo.ini");
  EXPECT_EQ(jsonAt(typo, "status.code"), "-313322");
  EXPECT_EQ(jsonAt(typo, "firstMalformedLine.line"), "5");
  EXPECT_EQ(jsonText(typo, "firstMalformedLine.text"), "Vendor Brannoc");

  const std::string odd = jsonItemWith(files, "name", "Odd.ini");
  EXPECT_EQ(jsonAt(odd, "valid"), "true");
  EXPECT_EQ(jsonAt(odd, "firstMalformedLine.line"), "5");
  EXPECT_EQ(jsonAt(odd, "firstMalformedLine.text"), "\"no \\\"separator\\\"\\there \\ufffd\"");

  const tChildRun text = probe({"--check", dir.root().u8string()});
  EXPECT_TRUE(hasLine(text.m_Out, "first malformed line: line 5: Vendor Brannoc")) << text.m_Out;
}

TEST(ProbeCheck, ReadsDirectoriesNamedInAnyLanguage) {
  const tScratch dir;
  // Cyrillic and CJK letters, which no single ANSI code page holds together.
  const fs::path named = dir.root() / fs::u8path(u8"\u041a\u043e\u043d\u0442\u0440\u043e\u043b\u043b\u0435\u0440\u044b \u63a7\u5236\u5668");
  fs::create_directories(named);
  fs::copy_file(environment().install() / "Hardware Descriptions" / "Controllers" / "KQ-8840.ini", named / "KQ-8840.ini");
  const tChildRun json = probe({"--check", named.u8string(), "--json"});
  EXPECT_EQ(json.m_ExitCode, 0) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  EXPECT_EQ(jsonText(json.m_Out, "directory"), named.u8string() + "\\");
  EXPECT_EQ(jsonText(jsonItems(jsonAt(json.m_Out, "files")).at(0), "model"), "KQ-8840");
}

TEST(ProbeCheck, ShowsTheSizeOfAFileTooLargeToBeADescription) {
  const tScratch dir;
  writeBytes(dir.root() / "Huge.ini", "[Controller]\r\n;" + std::string(1048576, 'x') + "\r\n");
  const tChildRun json = probe({"--check", dir.root().u8string(), "--json"});
  EXPECT_EQ(json.m_ExitCode, 1) << json.m_Out << json.m_Err;
  ASSERT_TRUE(tStrictJson::isValid(json.m_Out)) << json.m_Out;
  const std::string huge = jsonItemWith(jsonAt(json.m_Out, "files"), "name", "Huge.ini");
  EXPECT_EQ(jsonAt(huge, "status.code"), "-313316");
  EXPECT_EQ(jsonAt(huge, "status.details.size"), "1048593");
  EXPECT_EQ(jsonAt(huge, "status.details.limit"), "1048576");

  const tChildRun text = probe({"--check", dir.root().u8string()});
  EXPECT_NE(text.m_Out.find("file of 1048593 bytes, larger than the limit of 1048576"), std::string::npos) << text.m_Out;
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
