// What discovery reports, step by step, to a sink of the test's own: the driver way, the SMBIOS
// way with the matching rule's verdict on each description, and a sink that fails, which must
// change no result. Also the line form that the host trace writes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e_smbios/smbiosE2e.h"
#include "err/kqException.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "support/raised.h"
#include "trace/collectingSink.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosE2e {
namespace {

using nTrace::tStep;
using nTraceTest::tCollectingSink;

::testing::Environment* const kEnvironment = [] {
  // This initializer runs before main, so the environment is registered before gtest starts the
  // tests. gtest takes ownership of the pointer and deletes it, and instance() only lends it out,
  // so nothing here may delete it.
  auto* environment = new nDbTest::tInstallEnvironment;
  nDbTest::tInstallEnvironment::instance() = environment;
  return ::testing::AddGlobalTestEnvironment(environment);
}();

// The reset drops the answers of the case before. Only the vendor varies: the supported flag, the
// model and the slot path are set each time, so steps missing after a differing vendor come from
// the comparison and not from an answer the double lacked.
void driverAnswers(const char* vendor) {
  kqdouble_reset();
  kqdouble_setCntString(0x10000000, vendor, 0);
  kqdouble_setCntU32(0x20000500, 1);
  kqdouble_setCntString(0x10000100, "KQ-8840", 0);
  kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
}

// The vendor must equal "Brannoc" byte for byte. A lower-case first letter or one trailing blank
// gives "differs", and the walk stops after driver.vendor, so the model and slot path are not
// asked for.
TEST(TraceReport, DriverDiscoveryReportsEachAnswerAndTheComparison) {
  static const struct {
    const char* vendor;
    std::vector<std::string> steps;
    const char* result;
  } cases[] = {
      {"Brannoc",
       {"driver.load", "driver.session", "driver.vendor", "driver.supported", "driver.model", "driver.slotPath"},
       "same"},
      {"brannoc", {"driver.load", "driver.session", "driver.vendor"}, "differs"},
      {"Brannoc ", {"driver.load", "driver.session", "driver.vendor"}, "differs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    driverAnswers(c.vendor);
    tCollectingSink sink;
    tControllerList list;
    {
      // The inner block ends the scope before the checks, so the steps are read with the sink
      // already taken out of the global.
      nTrace::tSinkScope scope(&sink);
      // What raisedBy gives back is ignored: this test judges the reported steps and not how
      // discovery ends.
      kqtest::raisedBy([&] { discoverViaControllerDriver(list, nullptr); });
    }
    EXPECT_EQ(sink.names(), c.steps);
    // at(0) throws when the step was never reported, where an index would read past an empty
    // vector.
    const tStep vendor = sink.all("driver.vendor").at(0);
    EXPECT_EQ(vendor.value("value"), c.vendor);
    EXPECT_EQ(vendor.value("expected"), "Brannoc");
    EXPECT_EQ(vendor.value("compared"), "byte-for-byte");
    EXPECT_EQ(vendor.value("result"), c.result);
    EXPECT_EQ(sink.all("driver.load").at(0).value("result"), "loaded");
    EXPECT_NE(sink.all("driver.load").at(0).value("path").find("kqcntdrv.dll"), std::string::npos);
  }
  EXPECT_EQ(nTrace::g_Sink.load(), nullptr) << "the scope gives the sink back";
}

class TraceReportSmbios : public tSmbiosE2eTest {
 protected:
  // Runs one discovery under a fresh sink and hands back its steps, leaving the discovery's own
  // result in m_Found. The scope is declared after the sink and so destroyed before it, which
  // keeps the global from pointing at a dead sink.
  tCollectingSink traced() {
    tCollectingSink sink;
    nTrace::tSinkScope scope(&sink);
    m_Found = openOnce();
    return sink;
  }
  // Result of the latest traced() call; each call overwrites it.
  tFound m_Found;
};

// The matching rule's verdict for each kind of description, in the words the trace and the
// probe give.
TEST_F(TraceReportSmbios, EachDescriptionSaysWhichKeyMatchedOrWhyNot) {
  // All cases meet the Product Name "Model 7301 Controller". A matches because "model 73" is part
  // of it when letter case is ignored; B needs the whole name and has it. C differs from the name
  // in case only, which gets wording of its own, while D's "Model 7301" is just a part and so
  // fails the exact key. An empty text counts as no key, as in E.
  static const struct {
    tDescription description;
    const char* key;  // "" for no match
    const char* why;
  } cases[] = {
      {{"Brannoc", "A", "model 73"}, "SMBIOSProduct", ""},
      {{"Brannoc", "B", "", "Model 7301 Controller"}, "SMBIOSProductExact", ""},
      {{"Brannoc", "C", "", "MODEL 7301 CONTROLLER"}, "",
       "no `SMBIOSProduct`; `SMBIOSProductExact` MODEL 7301 CONTROLLER is not the Product Name Model 7301 Controller "
       "(compared exactly: they differ in letter case only)"},
      {{"Brannoc", "D", "7302", "Model 7301"}, "",
       "`SMBIOSProduct` 7302 is not part of the Product Name Model 7301 Controller (compared ignoring letter case); "
       "`SMBIOSProductExact` Model 7301 is not the Product Name Model 7301 Controller (compared exactly, byte for "
       "byte)"},
      {{"Brannoc", "E", "", ""}, "", "no `SMBIOSProduct`; no `SMBIOSProductExact`"},
      {{"Brannoc", "F", "8840", ""}, "",
       "`SMBIOSProduct` 8840 is not part of the Product Name Model 7301 Controller (compared ignoring letter case); "
       "no `SMBIOSProductExact`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description.m_Model);
    // Each case needs the directory to itself. Were A.ini left behind, it could match first and
    // end the walk, and the single "description" step checked below would belong to the wrong
    // file.
    fs::remove_all(m_Controllers);
    fs::create_directories(m_Controllers);
    machine("Brannoc", "Model 7301 Controller");
    describe(c.description.m_Model + ".ini", c.description);
    const tCollectingSink sink = traced();
    EXPECT_EQ(m_Found.m_Listed, c.key[0] != '\0');
    const std::vector<tStep> descriptions = sink.all("description");
    // An ASSERT, since the next line indexes the first element.
    ASSERT_EQ(descriptions.size(), 1u);
    const tStep& step = descriptions[0];
    EXPECT_EQ(step.value("model"), c.description.m_Model);
    EXPECT_EQ(step.value("product"), "Model 7301 Controller");
    EXPECT_EQ(step.value("result"), c.key[0] ? "matched" : "no-match");
    EXPECT_EQ(step.value("key"), c.key);
    // The way of comparing follows from the key that matched, and stays empty when neither did.
    EXPECT_EQ(step.value("compared"), std::string(c.key) == "SMBIOSProduct"        ? "contained-ignoring-case"
                                      : std::string(c.key) == "SMBIOSProductExact" ? "byte-for-byte"
                                                                                  : "");
    EXPECT_EQ(step.value("why"), c.why);
    EXPECT_NE(step.value("file").find(c.description.m_Model + ".ini"), std::string::npos) << step.value("file");
  }
}

// "SMBIOSProduct" is tried first, and a match there ends the description: its exact key is not
// compared, and no later description is considered.
TEST_F(TraceReportSmbios, TheFirstMatchEndsTheWalk) {
  // Both files would match this product: "7301" is part of "Model 7301", and b.ini gives the full
  // name. Only the order of the walk makes A the answer.
  machine("Brannoc", "Model 7301");
  describe("a.ini", {"Brannoc", "A", "7301", "something else"});
  describe("b.ini", {"Brannoc", "B", "Model 7301"});
  const tCollectingSink sink = traced();
  EXPECT_EQ(m_Found.m_Model, "A");
  const std::vector<tStep> descriptions = sink.all("description");
  ASSERT_EQ(descriptions.size(), 1u);
  EXPECT_EQ(descriptions[0].value("key"), "SMBIOSProduct");
  // a.ini does hold an exact key, "something else"; its absence from the step shows that it was
  // not compared.
  EXPECT_EQ(descriptions[0].value("SMBIOSProductExact"), "");
  // Two descriptions.file steps come before the one description step: both files are reported
  // before matching starts, and the match then leaves b.ini unconsidered.
  EXPECT_EQ(sink.names(), (std::vector<std::string>{"driver.load", "driver.session", "smbios.manufacturer",
                                                    "smbios.maker", "smbios.product", "descriptions.directory",
                                                    "descriptions.list", "descriptions.file", "descriptions.file",
                                                    "description", "outcome"}));
  EXPECT_EQ(sink.all("descriptions.list").at(0).value("files"), "2");
  EXPECT_EQ(sink.all("outcome").at(0).value("status"), "KQTARVOL_SUCCESS");
}

TEST_F(TraceReportSmbios, AnAbsentStringIsReportedWithItsStatus) {
  // In SMBIOS a string number of 0 means that there is no string, so the block has a manufacturer,
  // string 1, but no product.
  machineBlock(nSmbiosTest::systemInformationBlock(1, 0, {"Brannoc"}));
  const tCollectingSink sink = traced();
  EXPECT_FALSE(m_Found.m_Listed);
  const std::vector<tStep> product = sink.all("smbios.product");
  ASSERT_EQ(product.size(), 1u);
  EXPECT_EQ(product[0].value("result"), "absent");
  EXPECT_EQ(product[0].value("status"), "KQTARVOL_ERR_FEATURE_UNSUPPORTED");
  // Finding nothing is no failure to the caller: the outcome is "none" and success is returned,
  // while the unsupported status stays on the smbios.product step.
  EXPECT_EQ(sink.all("outcome").at(0).value("result"), "none");
  EXPECT_EQ(sink.all("outcome").at(0).value("returns"), "KQTARVOL_SUCCESS");
}

// A sink that throws at every step loses the steps, never the result.
TEST_F(TraceReportSmbios, ASinkThatFailsChangesNothing) {
  struct tFailingSink : nTrace::iSink {
    void write(const tStep&) override {
      // Counted before the throw, so the count covers the steps that were lost.
      ++m_Calls;
      throw std::bad_alloc();
    }
    int m_Calls = 0;
  } failing;
  machine("Brannoc", "Model 7301");
  describe("a.ini", {"Brannoc", "A", "7301"});
  // The run without a sink is the yardstick for the traced one.
  const tFound plain = openOnce();
  tFound traced;
  {
    nTrace::tSinkScope scope(&failing);
    traced = openOnce();
  }
  // More than one call proves that reporting goes on after the first throw and does not switch the
  // sink off.
  EXPECT_GT(failing.m_Calls, 5);
  EXPECT_EQ(traced.m_Code, plain.m_Code);
  EXPECT_EQ(traced.m_Model, "A");
  EXPECT_EQ(traced.m_SlotPath, plain.m_SlotPath);
}

// Values given by text() are quoted, those of word() and number() stand bare. Inside the quotes
// the quote mark, tab, percent sign, CR and LF become %22, %09, %25, %0D and %0A, so a step stays
// on one line; backslashes, blanks and UTF-8 bytes pass unchanged.
TEST(TraceLine, HoldsTimeProcessThreadStepAndEscapedFields) {
  tStep step("description");
  step.text("path", "C:\\Osterlund\\a b.ini").word("result", "no-match").number("files", -3);
  step.text("why", "say \"no\"\t100%\r\nnext").text("utf8", "Brannoc \xC3\xA9").status(-52002).status(-26950, "driver");
  // The last member is milliseconds, padded to three digits: 6 is written as ".006".
  const nWinlap::tUtcTime time = {2027, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(nTrace::formatLine(step, time, 17, 4242),
            "2027-01-02T03:04:05.006Z pid=17 tid=4242 description path=\"C:\\Osterlund\\a b.ini\" result=no-match "
            "files=-3 why=\"say %22no%22%09100%25%0D%0Anext\" utf8=\"Brannoc \xC3\xA9\" "
            "status=KQTARVOL_ERR_FEATURE_UNSUPPORTED driver=-26950\n");
}

// A code without a name comes back as its decimal text, so the number is still there to read.
TEST(TraceLine, StatusNamesComeFromTheHeader) {
  EXPECT_EQ(nTrace::statusName(0), "KQTARVOL_SUCCESS");
  EXPECT_EQ(nTrace::statusName(-313327), "KQTARVOL_ERR_FILE_SEARCH_FAILED");
  EXPECT_EQ(nTrace::statusName(-26950), "-26950");  // a driver's own result
}

}  // namespace
}  // namespace nSmbiosE2e
}  // namespace nKqTalvoren_16_2
