// The description linter in the test's own process: a table of files, each with the exact
// diagnostics it must give, and for each file the library's own verdict (its description class
// opened through the database's creation step): a file the library loads has no error, one it
// refuses has at least one error of the linter's own rules. Then the checks across files.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "descriptionFiles.h"
#include "lint.h"
#include "probe/probeTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using nKqProbe::kChassisByStarList;
using nKqProbe::kModuleByStyle;
using nKqProbe::tDescriptionOpener;
using nKqProbe::tLintedFile;

const std::string kController =
    "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-1\r\nSMBIOSProduct = KQ-1\r\n";
const std::string kEmbedded = "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n";
const std::string kValidController = kController + kEmbedded;
const std::string kPxieController =
    "[ModuleParams]\nModuleStyle = Embedded\n[ModuleId]\nVendor = Brannoc\nModel = KQ-8880\n";
// Eight lines, without any downstream port. It serves alone as a file of the wrong kind, and as
// the base to which the cases append their own `[ModuleParams]` lines.
const std::string kRemoteHead =
    "[ModuleParams]\nModuleStyle = Remote\nIntegrated = No\n[ModuleId]\nVendor = Brannoc\nModel = KQ-8381\n"
    "[UpstreamPort]\nTraversalMap = 00:01,00\n";
// It opens `[ModuleParams]` a second time after the head already has one, so the valid remote case
// also depends on both parts being read as one section. `DownstreamPorts = 0` names the port `0`,
// which is why the section below must be called `[DownstreamPort0]`.
const std::string kRemotePorts =
    "[ModuleParams]\nDownstreamPorts = 0\nLabels = x4\n[DownstreamPort0]\nTraversalMap = 01:00,00\n";
const std::string kChassis =
    "[Chassis]\nVendor = Brannoc\nModel = KQ-1085\nStarSystemTimingSetList = 0\nTriggerBusList = 0,1\n";

// Whether the library loads the file as the kind, as the database's scan does (for the automatic
// kinds: as either kind the directory may hold).
bool libraryLoads(tDeviceKind kind, const std::string& path) {
  // An automatic kind is resolved by calling this function again with the two concrete kinds, so
  // the recursion is one level deep. The second kind is tried only when the first one refuses the
  // file.
  if (kind == kModuleByStyle) {
    return libraryLoads(kPxieEmbeddedController, path) || libraryLoads(kPxieRemoteController, path);
  }
  if (kind == kChassisByStarList) {
    return libraryLoads(kChassisWithStarTiming, path) || libraryLoads(kChassisWithoutStarTiming, path);
  }
  tStatus lockStatus;
  tDescriptionOpener opener(lockStatus);
  std::shared_ptr<iPxiDeviceIni> description;
  tStatus status;
  // The kind is passed on as given, so the two automatic kinds must have been resolved above and
  // don't reach this call.
  opener.CreateDescription(kind, path.c_str(), description, status);
  std::string vendor;
  std::string model;
  // A file counts as loaded only if creation and both reads succeed. Each read is skipped once the
  // status holds an error, which also keeps the pointer from being used when creation failed and
  // left it empty.
  if (!status.isError()) description->GetVendor(vendor, status);
  if (!status.isError()) description->GetModel(model, status);
  return !status.isError();
}

// Turns a file's diagnostics into the short form the tables hold, keeping their order, so that a
// comparison of the whole vector also catches a surplus, absent or reordered diagnostic.
std::vector<std::string> linesOf(const tLintedFile& linted, const std::string& path) {
  std::vector<std::string> lines;
  for (const auto& diagnostic : linted.m_Diagnostics) {
    std::string line = nKqProbe::diagnosticLine(diagnostic);
    // The scratch path differs from run to run, so it is cut off together with its colon: for the
    // path `x.ini`, `x.ini:4: error: ...` loses 6 characters and becomes `4: error: ...`. A line
    // that does not begin with the path stays whole and then fails the comparison.
    if (line.compare(0, path.size() + 1, path + ":") == 0) line.erase(0, path.size() + 1);
    lines.push_back(line);
  }
  return lines;
}

struct tLintCase {
  const char* name;
  tDeviceKind kind;
  // A std::string, not a C string, because some cases hold NUL bytes. Literals with embedded NULs
  // must be built with their explicit length, such as 8 or 16 for the UTF-16 cases, or they would
  // end at the first NUL.
  std::string bytes;
  std::vector<std::string> expected;  // "LINE: severity: message", in order
  // A case that lists only the first four members gets false. The flag matters only for a file the
  // library loads: a refused file must have an error whichever value is set here.
  bool stricter = false;              // the library loads it, yet the file has an error (it would mislead)
};

// Each case is judged twice, against the exact list of diagnostics and against the library's
// verdict on the same file. A new rule in the linter therefore needs its expected lines here, and
// also has to agree with what the library does, unless the case is marked stricter.
TEST(ProbeLint, EachMistakeGivesItsLinesAndAgreesWithTheLibrary) {
  // The padding is one comment line, so the size is the only thing wrong with the file: 123 bytes
  // of valid description, 2 for `; `, 1048576 of `x` and 2 for the line end make 1048703, just
  // over the limit. The expected message takes its number from `large.size()`, so a change to the
  // shared texts does not break it.
  const std::string large = kValidController + "; " + std::string(1048576, 'x') + "\r\n";
  const tLintCase cases[] = {
      {"valid", kPxiEmbeddedController, kValidController, {}},
      {"missing Model",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nSMBIOSProduct = KQ-1\r\n" + kEmbedded,
       {"1: error: required key `Model` missing in [Controller]; add `Model = VALUE` under [Controller]"}},
      {"typo Modell",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModell = KQ-1\r\nSMBIOSProduct = KQ-1\r\n" + kEmbedded,
       {"4: error: required key `Model` missing in [Controller]; line 4 has `Modell`; add `Model = VALUE` under [Controller]",
        "4: warning: `Modell`: unknown key in [Controller]; did you mean `Model`?"}},
      {"lower-case section",
       kPxiEmbeddedController,
       "[controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-1\r\n" + kEmbedded,
       {"1: warning: `[controller]`: unknown section; did you mean `[Controller]`? (names are compared case-sensitively)",
        "2: error: required key `Type` missing: no section [Controller]; line 2 has it in [controller]; add `Type = VALUE` under [Controller]",
        "3: error: required key `Vendor` missing: no section [Controller]; line 3 has it in [controller]; add `Vendor = VALUE` under [Controller]",
        "4: error: required key `Model` missing: no section [Controller]; line 4 has it in [controller]; add `Model = VALUE` under [Controller]"}},
      {"key without value",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded\r\nvendor =\r\nModel = KQ-1\r\nSMBIOSProduct = KQ-1\r\n" + kEmbedded,
       {"3: error: required key `Vendor` missing in [Controller]; line 3 has `vendor` (names are compared case-sensitively); add `Vendor = VALUE` under [Controller]",
        "3: warning: `vendor =` in [Controller]: no value, so the reader skips the line (write `vendor = \"\"` for an empty value)",
        "3: warning: `vendor`: unknown key in [Controller]; did you mean `Vendor`? (names are compared case-sensitively)"}},
      {"no section header",
       kPxiEmbeddedController,
       "Type = Embedded\r\nVendor = Brannoc\r\nModel = KQ-1\r\n" + kEmbedded,
       {"1: error: required key `Type` missing: no section [Controller]; line 1 has it before any section header, where the reader ignores it; add `Type = VALUE` under [Controller]",
        "1: warning: keys before the first section header are ignored (3 key lines); put them below the header of the section they belong to",
        "2: error: required key `Vendor` missing: no section [Controller]; line 2 has it before any section header, where the reader ignores it; add `Vendor = VALUE` under [Controller]",
        "3: error: required key `Model` missing: no section [Controller]; line 3 has it before any section header, where the reader ignores it; add `Model = VALUE` under [Controller]"}},
      {"empty file", kPxiEmbeddedController, "", {"1: error: the file is empty: write the description's sections into it, or remove it"}},
      {"header without bracket",
       kPxiEmbeddedController,
       kController + "[Embedded\r\nPCISlotPath = MR00:1C,00\r\n",
       {"6: error: `[Embedded`: section header without `]`; the reader skips the line: end it with `]`",
        "7: error: required key `PCISlotPath` missing: no section [Embedded]; line 7 has it in [Controller]; add `PCISlotPath = VALUE` under [Embedded]",
        "7: warning: `PCISlotPath`: unknown key in [Controller]; it belongs in [Embedded]: move it there"}},
      // The library reads on, so this one is stricter than the library: the author meant a section.
      {"header without bracket the library passes",
       kPxiEmbeddedController,
       kValidController + "[Notes\r\n",
       {"8: error: `[Notes`: section header without `]`; the reader skips the line: end it with `]`"},
       true},
      {"type in lower case",
       kPxiEmbeddedController,
       "[Controller]\r\nType = embedded\r\nVendor = Brannoc\r\nModel = KQ-1\r\nSMBIOSProduct = KQ-1\r\n" + kEmbedded,
       {"2: error: `Type = embedded` in [Controller]: expected `Embedded` (compared exactly, letter case included)"}},
      {"slot path that does not parse",
       kPxiEmbeddedController,
       kController + "[Embedded]\r\nPCISlotPath = mr00:1c,00\r\n",
       {"7: error: `PCISlotPath = mr00:1c,00` in [Embedded]: not a slot path; write it as `MR00:1C,00` or `1C,00`"}},
      {"slot path that reads differently",
       kPxiEmbeddedController,
       kController + "[Embedded]\r\nPCISlotPath = MR00:1G,00\r\n",
       {"7: error: `PCISlotPath = MR00:1G,00` in [Embedded] reads back as slot `01,00`, which is what the host gets; write the slot meant with hexadecimal digits (0-9, A-F)"},
       true},
      // Other forms the parser takes read back as written.
      {"slot path forms", kPxiEmbeddedController, kController + "[Embedded]\r\nPCISlotPath = 10:1c,00\r\n", {}},
      {"empty slot path",
       kPxiEmbeddedController,
       kController + "[Embedded]\r\nPCISlotPath = \"\"\r\n",
       {"7: warning: `PCISlotPath` in [Embedded] is empty: the host gets an empty slot path; give the controller's slot, such as `MR00:1C,00`"}},
      {"no SMBIOS key",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-1\r\nSMBIOSProductExact = \"\"\r\n" +
           kEmbedded,
       {"1: error: SMBIOS discovery can never find this description: neither `SMBIOSProduct` nor `SMBIOSProductExact` in [Controller] has a value; add `SMBIOSProduct = TEXT` with a text the machine's SMBIOS Product Name contains (kqtarvol-probe --explain shows that name)"},
       true},
      {"key given twice",
       kPxiEmbeddedController,
       kController + "Model = KQ-2\r\n" + kEmbedded,
       {"6: warning: `Model` given twice in [Controller] (lines 4 and 6): the last one wins, `KQ-2`; keep one of them"}},
      {"comment after a value",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded ; the only type\r\nVendor = Brannoc\r\nModel = \"KQ-1 ; quoted\"\r\n"
       "SMBIOSProduct = KQ-1\r\n" +
           kEmbedded,
       {"2: error: `Type = Embedded ; the only type` in [Controller]: expected `Embedded` (compared exactly, letter case included)",
        "2: warning: `; the only type` after the value of `Type` in [Controller] looks like a comment, but comments are whole lines: the value is `Embedded ; the only type`; put the comment on a line of its own"}},
      {"ANSI text",
       kPxiEmbeddedController,
       "; Br\xE4nnoc\r\n" + kValidController,
       {"1: warning: bytes that are not UTF-8 (1 line): they are read as they are and the host gets them unchanged; save the file as UTF-8"}},
      {"NUL byte",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded\r\nVendor = Brannoc" + std::string(1, '\0') +
           "junk\r\nModel = KQ-1\r\nSMBIOSProduct = KQ-1\r\n" + kEmbedded,
       {"3: warning: NUL byte: the reader ends the line there; remove it",
        "4: warning: `junk` in [Controller]: no `=`; the reader skips the line: write it as `key = value`, or begin it with `;` as a comment"}},
      {"UTF-16",
       kPxiEmbeddedController,
       std::string("\xFF\xFE[\0C\0]\0", 8),
       {"1: error: UTF-16: save the file as UTF-8"}},
      {"UTF-16 without a byte order mark",
       kPxiEmbeddedController,
       std::string("[\0C\0]\0\r\0\n\0T\0=\0E\0", 16),
       {"1: error: UTF-16 without a byte order mark: save the file as UTF-8"}},
      {"larger than 1 MiB",
       kPxiEmbeddedController,
       large,
       {"1: error: the file has " + std::to_string(large.size()) +
        " bytes, more than 1 MiB (1048576 bytes): no description is that large, and the library refuses it; shorten it"},
       true},
      {"lines the reader skips",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded\r\nVendor Brannoc\r\n= x\r\n[ ]\r\nModel = KQ-1\r\nSMBIOSProduct = KQ-1\r\n" +
           kEmbedded,
       {"3: error: required key `Vendor` missing in [Controller]; line 3 has no `=`, so the reader skips it; add `Vendor = VALUE` under [Controller]",
        "3: warning: `Vendor Brannoc` in [Controller]: no `=`; the reader skips the line: write it as `key = value`, or begin it with `;` as a comment",
        "4: warning: `= x` in [Controller]: no key before `=`; the reader skips the line: write it as `key = value`, or begin it with `;` as a comment",
        "5: warning: `[ ]`: empty section name; the reader skips the line: name the section or remove it"}},
      {"unknown names",
       kPxiEmbeddedController,
       kController + "IsUnknownController = yes\r\nColour = red\r\n" + kEmbedded + "[Notes]\r\nText = x\r\n",
       {"6: warning: `IsUnknownController = yes` in [Controller]: only `Yes` sets the flag, so this reads as `No`; write `Yes` or `No`",
        "7: warning: `Colour`: unknown key in [Controller], which the description ignores; remove it, or make it a comment with `;`",
        "10: warning: `[Notes]`: unknown section, which the description ignores; remove it, or make its lines comments with `;`"}},

      // The engine joins numbered continuation lines into one key.
      {"continuation lines",
       kPxiEmbeddedController,
       "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel Line1 = KQ\r\nModel Line2 = -1\r\n"
       "SMBIOSProduct = KQ-1\r\n" +
           kEmbedded,
       {}},
      {"PXI Express controller", kPxieEmbeddedController, kPxieController, {}},
      {"remote file as a PXI Express controller",
       kPxieEmbeddedController,
       kRemoteHead,
       {"2: error: `ModuleStyle = Remote` in [ModuleParams]: expected `Embedded` (compared exactly, letter case included)",
        "3: warning: `Integrated`: unknown key in [ModuleParams], which the description ignores; remove it, or make it a comment with `;`",
        "7: warning: `[UpstreamPort]`: unknown section, which the description ignores; remove it, or make its lines comments with `;`"}},
      {"remote controller", kPxieRemoteController, kRemoteHead + kRemotePorts, {}},
      {"remote controller values",
       kPxieRemoteController,
       "[ModuleParams]\nModuleStyle = Remote\nIntegrated = yes\nDownstreamPorts = A\nLabels = x4\nLinkWidthPerLabel = "
       "2\n"
       "[ModuleId]\nVendor = Brannoc\nModel = KQ-8381\n[UpstreamPort]\nTraversalMap = 00:01,00\n",
       {"3: error: `Integrated = yes` in [ModuleParams]: expected `Yes` or `No` (compared exactly, letter case included)",
        "4: error: required key `TraversalMap` missing: no section [DownstreamPortA]; `DownstreamPorts` names the port `A`; add `TraversalMap = VALUE` under [DownstreamPortA]",
        "6: error: `LinkWidthPerLabel = 2` in [ModuleParams]: expected `1`, `4`, `8` or `16` (compared exactly, letter case included)"}},
      {"remote controller width not a number",
       kPxieRemoteController,
       kRemoteHead + kRemotePorts + "[ModuleParams]\nLinkWidthPerLabel = x4\n",
       {"15: error: `LinkWidthPerLabel = x4` in [ModuleParams]: not an unsigned decimal number; expected 1, 4, 8 or 16"}},
      {"remote controller without ports",
       kPxieRemoteController,
       kRemoteHead + "[ModuleParams]\nLabels = x4\n",
       {"10: warning: `Labels` in [ModuleParams] is read only together with `DownstreamPorts`, which is not given; add `DownstreamPorts` or remove the key"}},
      {"module by its style", kModuleByStyle, kRemoteHead + kRemotePorts, {}},
      {"module of no style",
       kModuleByStyle,
       "[ModuleParams]\nModuleStyle = Local\n[ModuleId]\nVendor = Brannoc\n",
       {"2: error: `ModuleStyle = Local` in [ModuleParams]: expected `Embedded` or `Remote` (compared exactly, letter case included)",
        "3: error: required key `Model` missing in [ModuleId]; add `Model = VALUE` under [ModuleId]"}},

      {"chassis driver", kPxieChassisDriver, "[Chassis]\nVendor = Brannoc\nModel = KQ-1085\n", {}},
      {"chassis driver without model",
       kPxieChassisDriver,
       "[Chassis]\nVendor = Brannoc\n",
       {"1: error: required key `Model` missing in [Chassis]; add `Model = VALUE` under [Chassis]"}},
      {"chassis", kChassisWithStarTiming, kChassis, {}},
      {"chassis by its star list", kChassisByStarList, kChassis, {}},
      {"chassis of the other star kind",
       kChassisWithoutStarTiming,
       kChassis,
       {"4: error: `StarSystemTimingSetList` in [Chassis]: a chassis without star system timing must not have it; remove it, or check the file as a chassis with star system timing"}},
      {"chassis without vendor",
       kChassisWithStarTiming,
       "[Chassis]\nModel = KQ-1085\nStarSystemTimingSetList = 0\nTriggerBusList = 0\n",
       {"1: error: required key `Vendor` missing in [Chassis]; the database's scan of the whole directory fails at this file; add `Vendor = VALUE` under [Chassis]"}},
  };
  const tScratch dir;
  for (const tLintCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name becomes the file name, so it may hold only characters that a file name allows.
    // The same UTF-8 string goes to the linter and to the library, and it is the prefix that
    // linesOf cuts off.
    const std::string path = (dir.root() / (std::string(c.name) + ".ini")).u8string();
    // u8path turns the UTF-8 text back into a path; building the path from the plain string would
    // read it in the platform's narrow encoding.
    writeBytes(fs::u8path(path), c.bytes);
    const tLintedFile linted = nKqProbe::lintFile(c.kind, path);
    EXPECT_EQ(linesOf(linted, path), c.expected);
    const bool loads = libraryLoads(c.kind, path);
    // The linter must hold a description exactly when the library loads the file, also for the
    // stricter cases, where errors and a loaded description go together.
    EXPECT_EQ(loads, linted.m_File.m_Description != nullptr);
    // Three outcomes meet here: a loaded file must have no error, a refused one must have at least
    // one, and a stricter case must have one even though it may load. Warnings don't count, so a
    // file such as the one with the empty slot path still agrees with the library.
    if (loads && !c.stricter) {
      EXPECT_EQ(linted.errors(), 0u);
    } else {
      EXPECT_NE(linted.errors(), 0u);
    }
    for (const auto& diagnostic : linted.m_Diagnostics) {
      // With this check ruled out, the error demanded above for a refused file has to come from
      // another rule, one that tells the reader what to change.
      EXPECT_NE(diagnostic.m_Check, "libraryRejects");
      // Every check has its number for --format=msvc and its name for --ignore.
      EXPECT_NE(nKqProbe::findCheck(diagnostic.m_Check), nullptr) << diagnostic.m_Check;
    }
  }
}

// The plain edit distance, the reference the banded one is held to.
size_t referenceDistance(const std::string& a, const std::string& b) {
  // `d[i][j]` is the distance between the first i characters of a and the first j of b. The table
  // has one row and one column more than the names have characters, so an empty name needs no
  // special case: the result is then the length of the other one.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  // Going from i characters to none takes i deletions; the next loop is the mirror case, j
  // insertions. Both borders must be filled before the main loop, which reads the cells above and
  // to the left.
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      // The three candidates are a deletion, an insertion, and a replacement that costs nothing
      // when the characters are equal. Case counts as a difference: `ab` to `Ab` is 1.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    }
  }
  return d[a.size()][b.size()];
}

TEST(ProbeLint, TheBoundedEditDistanceAgreesWithThePlainOneOnRandomNames) {
  // The seed is fixed and the standard defines the generator's sequence, so each run tests the
  // same names and a failure can be repeated.
  std::mt19937 random(11);
  // Names have 0 to 12 characters, so empty ones occur and the reference table stays within 13 by
  // 13 cells. Only five characters are drawn from, in both cases, so that equal stretches and
  // pairs differing in case come up often.
  const auto name = [&] {
    std::string text(random() % 13, ' ');
    for (char& c : text) c = "abAB-"[random() % 5];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string a = name();
    const std::string b = name();
    const size_t limit = random() % 9;
    // The bounded function gives the true distance up to the limit and limit + 1 for everything
    // beyond it: with limit 3, a distance of 2 stays 2 and a distance of 7 becomes 4. The
    // assertion ends the test at the first mismatch instead of reporting up to 20000.
    ASSERT_EQ(nKqProbe::editDistanceWithin(a, b, limit), std::min(referenceDistance(a, b), limit + 1))
        << "`" << a << "` `" << b << "` within " << limit;
  }
  // A name of any length against the known ones: no hint, whatever it costs to say so.
  const std::vector<std::string> known = {"Model", "Vendor"};
  EXPECT_EQ(nKqProbe::closestName(std::string(1 << 20, 'M'), known), nullptr);
  // Two plain edits lie between `modell` and `Model`, the case of the first letter and the surplus
  // `l`, and the hint must still be given.
  const std::string* close = nKqProbe::closestName("modell", known);
  // Must be an assertion that stops the test, since the next line dereferences the pointer.
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(*close, "Model");
}

// Files written to a scratch directory and linted together, in the order given (the listing's).
std::vector<tLintedFile> lintTogether(const tScratch& dir,
                                      const std::vector<std::pair<std::string, std::string>>& files) {
  // The result keeps the order of the input, so `linted[i]` belongs to `files[i]`. That order
  // stands for the directory listing whatever the names are, which lets a test put `A.ini` last.
  std::vector<tLintedFile> linted;
  for (const auto& file : files) {
    const fs::path path = dir.root() / file.first;
    writeBytes(path, file.second);
    linted.push_back(nKqProbe::lintFile(kPxiEmbeddedController, path.u8string()));
  }
  // Runs once, after each file has been linted alone, because it compares the files with one
  // another. Its findings are added to the same elements, so a caller sees a file's own
  // diagnostics and the shared ones in one list.
  nKqProbe::lintAcrossFiles(linted);
  return linted;
}

std::string controller(const std::string& model, const std::string& keys) {
  return "[Controller]\nType = Embedded\nVendor = Brannoc\nModel = " + model + "\n" + keys +
         "[Embedded]\nPCISlotPath = 1C,00\n";
}

// Two different orders decide here: between files with the same vendor and model the listing order
// counts, while between descriptions matching the same product the byte order of vendor and model
// counts. The groups of files are chosen so that the two orders disagree.
TEST(ProbeLint, AcrossFilesTheDatabaseAndDiscoveryChoicesAreNamed) {
  const tScratch dir;
  // B and C share vendor and model with different keys: the database keeps B, the first listed,
  // and the host silently gets B's values, so C is an error. A's contained key matches B's exact
  // product, and A comes first in (vendor, model) order, so it wins there.
  const std::vector<tLintedFile> first =
      lintTogether(dir, {{"B.ini", controller("KQ-2", "SMBIOSProductExact = KQ-2 Controller\n")},
                         {"C.ini", controller("KQ-2", "SMBIOSProduct = KQ-2\n")},
                         {"A.ini", controller("KQ-1", "SMBIOSProduct = kq\n")}});
  EXPECT_EQ(linesOf(first[0], first[0].m_File.m_Path), std::vector<std::string>{});
  // The whole list is compared, so this also shows that C gets no warning about overlapping
  // products, although its `KQ-2` is part of B's `KQ-2 Controller`.
  EXPECT_EQ(linesOf(first[1], first[1].m_File.m_Path),
            std::vector<std::string>{"4: error: vendor `Brannoc` and model `KQ-2` are also described by B.ini, which comes first in directory listing order: the database keeps that file and ignores this one, and their values differ ([Controller] `SMBIOSProduct`: `KQ-2` here, none in B.ini; [Controller] `SMBIOSProductExact`: none here, `KQ-2 Controller` in B.ini): the host gets the values of B.ini; remove the file that is wrong, or give this one its own `Model`"});
  EXPECT_EQ(first[1].m_File.m_DuplicateOf, "B.ini");
  // `kq` is part of `KQ-2 Controller` once letter case is ignored. A was listed last and still
  // wins, because `KQ-1` sorts before `KQ-2`.
  EXPECT_EQ(linesOf(first[2], first[2].m_File.m_Path),
            std::vector<std::string>{"5: warning: `SMBIOSProduct = kq` also matches the product `KQ-2 Controller` of B.ini (`Brannoc` `KQ-2`); for that product discovery chooses A.ini (`Brannoc` `KQ-1`), the first in (Vendor, Model) byte order; make the key match only the products meant, or use `SMBIOSProductExact`"});

  // Here the description written for the product comes first, and keeps it.
  const tScratch other;
  // `BOX` is part of `KQ-3 Box` without regard to case, but `KQ-0` sorts before `KQ-9`, so D keeps
  // its product although E is listed first. The warning still goes to E, whose key is the one that
  // matches too much.
  const std::vector<tLintedFile> second =
      lintTogether(other, {{"E.ini", controller("KQ-9", "SMBIOSProduct = BOX\n")},
                           {"D.ini", controller("KQ-0", "SMBIOSProductExact = KQ-3 Box\n")}});
  EXPECT_EQ(linesOf(second[0], second[0].m_File.m_Path),
            std::vector<std::string>{"5: warning: `SMBIOSProduct = BOX` also matches the product `KQ-3 Box` of D.ini (`Brannoc` `KQ-0`); for that product discovery chooses D.ini (`Brannoc` `KQ-0`), the first in (Vendor, Model) byte order; make the key match only the products meant, or use `SMBIOSProductExact`"});
  EXPECT_EQ(linesOf(second[1], second[1].m_File.m_Path), std::vector<std::string>{});

  // A copy with the same values harms no host: a warning, whatever the comments and layout.
  const tScratch copies;
  const std::string original = controller("KQ-5", "SMBIOSProduct = KQ-5\n");
  const std::vector<tLintedFile> copied =
      lintTogether(copies, {{"F.ini", original}, {"G.ini", "; a copy\n" + original + "[Embedded]\n"}});
  EXPECT_EQ(linesOf(copied[1], copied[1].m_File.m_Path),
            std::vector<std::string>{"5: warning: vendor `Brannoc` and model `KQ-5` are also described by F.ini, which comes first in directory listing order: the database keeps that file and ignores this one; both give the same values, so remove the copy"});
  // Differing in many keys, the message names a few and counts the rest.
  const tScratch many;
  const std::vector<tLintedFile> differing = lintTogether(
      many, {{"H.ini", controller("KQ-6", "A1 = 1\nA2 = 2\nA3 = 3\nA4 = 4\nA5 = 5\n")},
             {"I.ini", controller("KQ-6", "SMBIOSProduct = KQ-6\n")}});
  // `at` throws on an empty list, so an absent diagnostic fails the test instead of reading past
  // the end.
  const std::string message = differing[1].m_Diagnostics.at(0).m_Message;
  EXPECT_TRUE(differing[1].m_Diagnostics.at(0).m_Error);
  EXPECT_NE(message.find("([Controller] `SMBIOSProduct`: `KQ-6` here, none in H.ini; [Controller] `A1`: none here, "
                         "`1` in H.ini; [Controller] `A2`: none here, `2` in H.ini; 3 more)"),
            std::string::npos)
      << message;
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
