// The trace a host switches on from outside, with the shipped DLL in this program: what each
// kind of discovery writes to the file that KQTARVOL_TRACE or the registry value names, that
// nothing is written without either, and that lines of two threads stay whole.
#include <thread>

#include "e2e_trace/traceHost.h"
#include "kqDoubleState.h"
#include "support/hostInstallTree.h"
#include "support/importPatch.h"
#include "support/smbiosTableBuilder.h"

namespace nTraceE2e {
namespace {

using tBytes = std::vector<uint8_t>;

tBytes gBlock;  // the machine's firmware table while a case runs

// Follows the two-call protocol of GetSystemFirmwareTable: a null or too small buffer gets only
// the needed size back, and the bytes are copied once the buffer can hold them. An empty gBlock
// gives 0, which is how the Windows function reports failure, so a case without a machine has no
// firmware table.
UINT WINAPI fakeGetSystemFirmwareTable(DWORD, DWORD, PVOID buffer, DWORD size) {
  const DWORD needed = static_cast<DWORD>(gBlock.size());
  if (buffer != nullptr && size >= needed && needed != 0) std::memcpy(buffer, gBlock.data(), needed);
  return needed;
}

using kqtest::kInstallKey;
using kqtest::tInstallTree;

// Registered during static initialization, so that googletest sets the tree up before the first
// case. Googletest owns and deletes the environment; gTree is only a borrowed pointer.
tInstallTree* gTree = static_cast<tInstallTree*>(testing::AddGlobalTestEnvironment(new tInstallTree("kqtarvol-e2e-trace-")));

// Each case starts with a driver double that opens a session and describes one controller, an
// emptied install tree and no firmware table. A case that wants SMBIOS discovery calls
// smbiosMachine before its open.
class TraceE2E : public testing::Test {
 protected:
  void SetUp() override {
    gTree->clear();
    gBlock.clear();
    // The reset comes before the answers below and also drops the forced session failure that an
    // earlier smbiosMachine call left behind; otherwise a driver case would end up in SMBIOS
    // discovery.
    kqdouble_reset();
    kqdouble_setCntString(0x10000000, "Brannoc", 0);
    kqdouble_setCntU32(0x20000500, 1);
    kqdouble_setCntString(0x10000100, "KQ-8840", 0);
    kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
    // The name holds the process id and the case's name, so cases and parallel runs do not share a
    // file. A leftover must go first, because the library appends and old lines would be counted
    // as new ones.
    m_Path = tracePath(testing::UnitTest::GetInstance()->current_test_info()->name());
    DeleteFileA(m_Path.c_str());
  }
  void TearDown() override {
    // An empty m_Path means that the case leaves its file for a reader outside this program.
    if (!m_Path.empty()) DeleteFileA(m_Path.c_str());
  }

  // The SMBIOS way: the driver opens no session, the firmware table is the case's.
  static void smbiosMachine(const std::string& manufacturer, const std::string& product) {
    kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);
    gBlock = nKqTalvoren_16_2::nSmbiosTest::systemInformationBlock(manufacturer, product);
  }

  // One first open of a freshly loaded DLL with the trace going to the case's file.
  int32_t tracedOpen(uint32_t* count = nullptr) const {
    // The variable is set before the library loads, and reverse destruction unloads the library
    // before the variable is unset. Each call therefore reads the switch anew, and the file is no
    // longer in use by the DLL when the case reads it.
    tTraceVariable variable(m_Path.c_str());
    tProduct product;
    EXPECT_TRUE(product.ready());
    // ASSERT macros cannot be used in a function that returns a value, hence the early return. Any
    // nonzero code also fails the callers, which expect 0.
    if (!product.ready()) return 1;
    // Redirects the import of this one loaded module, so it must be repeated after each load and
    // done before the open. Without it an SMBIOS case would read the real machine's firmware.
    // Cases that create tProduct themselves skip it, as their driver session opens and discovery
    // never gets to SMBIOS.
    EXPECT_NE(nKqTalvoren_16_2::nTestSupport::patchImport(product.module(), "kernel32.dll", "GetSystemFirmwareTable",
                                                           reinterpret_cast<const void*>(&fakeGetSystemFirmwareTable)),
              nullptr);
    return product.openOnce(count);
  }

  // For files that hold nothing but trace lines: a torn or malformed line fails here, as does one
  // from another process.
  std::vector<tLine> trace() const {
    std::vector<tLine> lines = readTrace(m_Path);
    for (const tLine& line : lines) {
      EXPECT_TRUE(line.m_Whole) << line.m_Text;
      EXPECT_EQ(line.m_Process, GetCurrentProcessId()) << line.m_Text;
    }
    return lines;
  }

  std::string m_Path;
};

TEST_F(TraceE2E, DriverDiscoveryWritesEachStepWithTheLoadedLibrarysPath) {
  uint32_t count = 0;
  EXPECT_EQ(tracedOpen(&count), 0);
  EXPECT_EQ(count, 1u);
  const std::vector<tLine> lines = trace();
  // The whole sequence is compared, so this also shows that no SMBIOS or description step runs
  // when the driver answers.
  EXPECT_EQ(stepsOf(lines), (std::vector<std::string>{"trace", "driver.load", "driver.session", "driver.vendor",
                                                      "driver.supported", "driver.model", "driver.slotPath",
                                                      "outcome"}));
  for (const tLine& line : lines) EXPECT_EQ(line.m_Thread, GetCurrentThreadId()) << line.m_Text;
  EXPECT_EQ(stepLine(lines, "trace").field("source"), "environment");
  EXPECT_EQ(stepLine(lines, "trace").field("destination"), m_Path);
  const tLine load = stepLine(lines, "driver.load");
  EXPECT_EQ(load.field("result"), "loaded");
  EXPECT_EQ(load.field("path"), programDirectory() + "\\kqcntdrv.dll");
  EXPECT_EQ(load.field("status"), "KQTARVOL_SUCCESS");
  EXPECT_EQ(stepLine(lines, "driver.session").field("session"), "7");
  const tLine vendor = stepLine(lines, "driver.vendor");
  EXPECT_EQ(vendor.field("value"), "Brannoc");
  EXPECT_EQ(vendor.field("result"), "same");
  EXPECT_EQ(stepLine(lines, "driver.slotPath").field("value"), "0A:1C,00");
  // The elements are the part after the colon: "0A:1C,00" gives "1C,00".
  EXPECT_EQ(stepLine(lines, "driver.slotPath").field("elements"), "1C,00");
  const tLine outcome = stepLine(lines, "outcome");
  EXPECT_EQ(outcome.field("result"), "found");
  EXPECT_EQ(outcome.field("model"), "KQ-8840");
  EXPECT_EQ(outcome.field("status"), "KQTARVOL_SUCCESS");
}

TEST_F(TraceE2E, TheFileIsAppendedToAndNeverTruncated) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // library opens the file.
  std::ofstream(m_Path, std::ios::binary) << "kept\n";
  EXPECT_EQ(tracedOpen(), 0);
  EXPECT_EQ(tracedOpen(), 0);
  std::ifstream in(m_Path, std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "kept");
  // Read with readTrace and not trace(), because "kept" has no time, process or thread and would
  // fail the check for whole lines. That first line is then removed before counting.
  std::vector<tLine> lines = readTrace(m_Path);
  lines.erase(lines.begin());
  size_t outcomes = 0;
  for (const tLine& line : lines) outcomes += line.m_Step == "outcome";
  EXPECT_EQ(outcomes, 2u);
}

TEST_F(TraceE2E, SmbiosDiscoveryThatMatchesNamesTheKeyThatMatched) {
  smbiosMachine("BRANNOC SYSTEMS INC", "Model 7301 Controller");
  // "model 73" matches because it is part of "Model 7301 Controller" when letter case is ignored.
  // The empty fourth text stands for a description without SMBIOSProductExact.
  const std::string file = gTree->write({"Brannoc", "KQ-8840", "model 73", "", "MR00:1C,00"});
  uint32_t count = 0;
  EXPECT_EQ(tracedOpen(&count), 0);
  EXPECT_EQ(count, 1u);
  const std::vector<tLine> lines = trace();
  EXPECT_EQ(stepsOf(lines), (std::vector<std::string>{"trace", "driver.load", "driver.session", "smbios.manufacturer",
                                                      "smbios.maker", "smbios.product", "descriptions.directory",
                                                      "descriptions.list", "descriptions.file", "description",
                                                      "outcome"}));
  EXPECT_EQ(stepLine(lines, "driver.session").field("result"), "refused");
  EXPECT_EQ(stepLine(lines, "driver.session").field("status"), "-26950");
  EXPECT_EQ(stepLine(lines, "smbios.manufacturer").field("value"), "BRANNOC SYSTEMS INC");
  EXPECT_EQ(stepLine(lines, "smbios.maker").field("result"), "contained");
  EXPECT_EQ(stepLine(lines, "smbios.product").field("value"), "Model 7301 Controller");
  const tLine directory = stepLine(lines, "descriptions.directory");
  EXPECT_EQ(directory.field("key"), std::string("HKEY_LOCAL_MACHINE\\") + kInstallKey);
  EXPECT_EQ(directory.field("value"), "Path");
  EXPECT_EQ(directory.field("directory"), gTree->controllers() + "\\");
  EXPECT_EQ(stepLine(lines, "descriptions.list").field("files"), "1");
  EXPECT_EQ(stepLine(lines, "descriptions.file").field("result"), "loaded");
  EXPECT_EQ(stepLine(lines, "descriptions.file").field("path"), file);
  EXPECT_EQ(stepLine(lines, "description").field("file"), file);
  const tLine description = stepLine(lines, "description");
  EXPECT_EQ(description.field("model"), "KQ-8840");
  EXPECT_EQ(description.field("result"), "matched");
  EXPECT_EQ(description.field("key"), "SMBIOSProduct");
  EXPECT_EQ(description.field("SMBIOSProduct"), "model 73");
  EXPECT_EQ(stepLine(lines, "outcome").field("slotPath"), "1C,00");
}

TEST_F(TraceE2E, SmbiosDiscoveryThatMatchesNothingSaysWhyForEachDescription) {
  smbiosMachine("Brannoc", "KQ-8861 Embedded Controller");
  gTree->write({"Brannoc", "KQ-8840", "KQ-8840", "", "MR00:1C,00"});
  gTree->write({"Brannoc", "KQ-8861", "", "KQ-8861 EMBEDDED CONTROLLER", "MR00:1C,00"});
  gTree->write({"Brannoc", "KQ-9000", "", "", "MR00:1C,00"});
  // A description with nothing beyond its type is skipped with a line of its own, and the other
  // three are still compared.
  std::ofstream(gTree->controllers() + "\\broken.ini", std::ios::binary) << "[Controller]\r\nType = Embedded\r\n";
  // openOnce seeds its own count with 77, so the 0 expected below must have been stored by the
  // library.
  uint32_t count = 7;
  EXPECT_EQ(tracedOpen(&count), 0);
  EXPECT_EQ(count, 0u);
  const std::vector<tLine> lines = trace();
  std::map<std::string, std::string> why;
  size_t skipped = 0;
  for (const tLine& line : lines) {
    if (line.m_Step == "description") {
      EXPECT_EQ(line.field("result"), "no-match") << line.m_Text;
      // Keyed by model, so the check does not depend on the order in which the files are listed.
      why[line.field("model")] = line.field("why");
    }
    if (line.m_Step == "descriptions.file" && line.field("result") == "skipped") {
      ++skipped;
      EXPECT_EQ(line.field("path"), gTree->controllers() + "\\broken.ini");
    }
  }
  EXPECT_EQ(skipped, 1u);
  EXPECT_EQ(why, (std::map<std::string, std::string>{
                     {"KQ-8840", "`SMBIOSProduct` KQ-8840 is not part of the Product Name KQ-8861 Embedded Controller "
                                 "(compared ignoring letter case); no `SMBIOSProductExact`"},
                     {"KQ-8861", "no `SMBIOSProduct`; `SMBIOSProductExact` KQ-8861 EMBEDDED CONTROLLER is not the "
                                 "Product Name KQ-8861 Embedded Controller (compared exactly: they differ in letter "
                                 "case only)"},
                     {"KQ-9000", "no `SMBIOSProduct`; no `SMBIOSProductExact`"}}));
  // Finding no controller is no error for the host: the trace keeps the inner status, while the
  // open returns success with a count of 0.
  const tLine outcome = stepLine(lines, "outcome");
  EXPECT_EQ(outcome.field("result"), "none");
  EXPECT_EQ(outcome.field("status"), "KQTARVOL_ERR_FEATURE_UNSUPPORTED");
  EXPECT_EQ(outcome.field("returns"), "KQTARVOL_SUCCESS");
}

TEST_F(TraceE2E, AnotherMakersMachineEndsAtTheMakerCheck) {
  smbiosMachine("Other \"Maker\"\tInc", "Model 7301");
  EXPECT_EQ(tracedOpen(), 0);
  const std::vector<tLine> lines = trace();
  EXPECT_EQ(stepsOf(lines).back(), "outcome");
  // Quotes and control bytes of the firmware's text are escaped, so the line stays one line.
  EXPECT_EQ(stepLine(lines, "smbios.maker").field("manufacturer"), "Other %22Maker%22%09Inc");
  EXPECT_EQ(stepLine(lines, "smbios.maker").field("result"), "not-contained");
  // stepLine gives an empty line for a step that is absent, so the empty name shows that the
  // descriptions were never listed after the maker check failed.
  EXPECT_EQ(stepLine(lines, "descriptions.list").m_Step, "");
}

TEST_F(TraceE2E, WithoutTheVariableOrTheValueNothingIsWritten) {
  tProduct product;
  ASSERT_TRUE(product.ready());
  EXPECT_EQ(product.openOnce(), 0);
  EXPECT_FALSE(fileExists(m_Path));
}

TEST_F(TraceE2E, TheRegistryValueSwitchesTheTraceOnWhereTheEnvironmentCannot) {
  // The size of a REG_SZ value includes the terminating null, hence the + 1.
  ASSERT_EQ(RegSetValueExA(gTree->key(), "Trace", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_Path.c_str()),
                           static_cast<DWORD>(m_Path.size() + 1)),
            ERROR_SUCCESS);
  {
    tProduct product;
    ASSERT_TRUE(product.ready());
    EXPECT_EQ(product.openOnce(), 0);
  }
  // Removed once the library is unloaded, so that later cases do not find the trace switched on.
  RegDeleteValueA(gTree->key(), "Trace");
  const std::vector<tLine> lines = trace();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].field("source"), "registry");
  EXPECT_EQ(stepsOf(lines).back(), "outcome");
}

TEST_F(TraceE2E, AFileThatCannotBeWrittenChangesNoResult) {
  // The parent directory does not exist, so the file cannot be created, yet the open must still
  // list its one controller.
  const std::string directory = gTree->root() + "no such directory\\trace.log";
  tTraceVariable variable(directory.c_str());
  tProduct product;
  ASSERT_TRUE(product.ready());
  uint32_t count = 0;
  EXPECT_EQ(product.openOnce(&count), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(fileExists(directory));
}

// "debug" sends the same lines to the debugger. Under Wine they show in the debugstr channel:
// the test's script runs this case with WINEDEBUG=+debugstr and compares them with the file trace
// of the same discovery, written where KQ_TRACE_REFERENCE names.
TEST_F(TraceE2E, DebugSendsTheSameLinesToTheDebugger) {
  char reference[MAX_PATH] = "";
  // SetUp deleted only the case's own path, so a file named by the script must not exist
  // beforehand, or the check after the first open fails.
  if (GetEnvironmentVariableA("KQ_TRACE_REFERENCE", reference, sizeof reference) != 0) m_Path = reference;
  {
    tTraceVariable variable("debug");
    tProduct product;
    ASSERT_TRUE(product.ready());
    EXPECT_EQ(product.openOnce(), 0);
  }
  EXPECT_FALSE(fileExists(m_Path));
  // "debug" must be taken as a keyword and not as a relative file name.
  EXPECT_FALSE(fileExists("debug"));
  EXPECT_EQ(tracedOpen(), 0);
  EXPECT_EQ(stepsOf(trace()).back(), "outcome");
  if (reference[0] != '\0') m_Path.clear();  // the script reads it
}

// Each thread opens and closes in turn with the other, so many discoveries run and write; every
// line stays whole and each discovery's lines run from "trace" to "outcome" on one thread.
TEST_F(TraceE2E, TwoHostThreadsWriteWholeLines) {
  tTraceVariable variable(m_Path.c_str());
  tProduct product;
  ASSERT_TRUE(product.ready());
  const auto opener = [&product] {
    // An open that overlaps the other thread's shares the existing list, and only a first open
    // discovers. The 80 opens thus give a varying number of discoveries, which is why only a lower
    // bound is checked at the end.
    for (int i = 0; i < 40; ++i) product.openOnce();
  };
  std::thread first(opener);
  std::thread second(opener);
  first.join();
  second.join();
  const std::vector<tLine> lines = trace();
  ASSERT_FALSE(lines.empty());
  // No Windows thread that runs code here has the id 0, so a line ahead of the first "trace" step
  // fails the comparison below. After that, a line of the other thread inside a discovery fails it
  // too.
  uint32_t thread = 0;
  size_t discoveries = 0;
  for (const tLine& line : lines) {
    if (line.m_Step == "trace") {
      thread = line.m_Thread;
      ++discoveries;
    }
    EXPECT_EQ(line.m_Thread, thread) << line.m_Text;
  }
  EXPECT_EQ(stepsOf(lines).back(), "outcome");
  EXPECT_GE(discoveries, 2u);
}

}  // namespace
}  // namespace nTraceE2e
