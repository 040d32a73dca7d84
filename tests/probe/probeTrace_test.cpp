// The explain mode and a host's trace on the same machine give the same steps in the same words:
// the probe's host mode is a host of kqtarvol.dll, run with KQTARVOL_TRACE set, and its explain
// mode shows the library's own report of a discovery in its process.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "probe/probeTestSupport.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

// The steps of explain's library report.
std::vector<std::string> explainedSteps(const tChildRun& run) {
  std::vector<std::string> steps;
  for (const std::string& item : jsonItems(jsonAt(run.m_Out, "libraryReport"))) steps.push_back(jsonText(item, "line"));
  return steps;
}

// The steps of a trace file: each line without its time, process and thread, without the line
// that names the trace's destination.
std::vector<std::string> tracedSteps(const fs::path& file) {
  static const std::regex head("^[0-9T:.Z-]+ pid=[0-9]+ tid=[0-9]+ ");
  std::vector<std::string> steps;
  const std::string bytes = readBytes(file);
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = bytes.substr(start, end - start);
    EXPECT_TRUE(std::regex_search(line, head)) << line;
    const std::string step = std::regex_replace(line, head, "");
    if (step.rfind("trace ", 0) != 0) steps.push_back(step);
  }
  return steps;
}

class ProbeTrace : public testing::Test {
 protected:
  // The host mode with its trace to a file, and the explain mode, with the same doubles.
  void compare(std::vector<std::string> doubles, const std::vector<std::string>& expectedSteps) {
    const fs::path file = m_Scratch.root() / "host.log";
    SetEnvironmentVariableW(L"KQTARVOL_TRACE", file.wstring().c_str());
    const tChildRun host = doubledProbe(doubles);
    SetEnvironmentVariableW(L"KQTARVOL_TRACE", nullptr);
    doubles.push_back("--explain");
    doubles.push_back("--json");
    const tChildRun explain = doubledProbe(doubles);
    ASSERT_TRUE(kqtest::tStrictJson::isValid(explain.m_Out)) << explain.m_Out;

    const std::vector<std::string> traced = tracedSteps(file);
    EXPECT_EQ(explainedSteps(explain), traced) << host.m_Out;
    std::vector<std::string> names;
    for (const std::string& step : traced) names.push_back(step.substr(0, step.find(' ')));
    EXPECT_EQ(names, expectedSteps);
  }
  tScratch m_Scratch;
};

TEST_F(ProbeTrace, DriverDiscoveryGivesTheSameSteps) {
  compare({"--double-vendor=Brannoc"}, {"driver.load", "driver.session", "driver.vendor", "driver.supported",
                                        "driver.model", "driver.slotPath", "outcome"});
}

TEST_F(ProbeTrace, SmbiosDiscoveryOverTheSampleTreeGivesTheSameSteps) {
  const fs::path firmware = m_Scratch.root() / "firmware.bin";
  const std::vector<uint8_t> block = nSmbiosTest::systemInformationBlock("Brannoc", "KQ-8861 Embedded Controller");
  writeBytes(firmware, std::string(block.begin(), block.end()));
  const std::vector<std::string> doubles = {"--double-refuse", "--double-firmware=" + firmware.u8string()};
  // The sample tree's four files, three controller descriptions among them, none for this product.
  compare(doubles, {"driver.load", "driver.session", "smbios.manufacturer", "smbios.maker", "smbios.product",
                    "descriptions.directory", "descriptions.list", "descriptions.file", "descriptions.file",
                    "descriptions.file", "descriptions.file", "description", "description", "description", "outcome"});
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
