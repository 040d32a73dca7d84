// Without a sink, which is what every host that asked for no trace gets, reporting a step
// allocates nothing: each of discovery's reporting calls is run with the allocation counter on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "err/tJsonStatus.h"
#include "source/tProductMatch.h"
#include "source/traceDiscovery.h"
#include "support/allocFailure.h"
#include "trace/tTrace.h"

namespace nKqTalvoren_16_2 {
namespace {

size_t allocationsOf(void (*steps)()) {
  kqtest::failAllocationNumber(SIZE_MAX);  // counts, never fails
  steps();
  const size_t seen = kqtest::allocationsSeen();
  kqtest::stopFailingAllocations();
  return seen;
}

TEST(TraceNoSink, ReportingAStepAllocatesNothing) {
  ASSERT_EQ(nTrace::g_Sink.load(), nullptr);
  static const tJsonStatus loaded;
  static tJsonStatus failed;
  failed.setCodeOnly(-52005);
  static const std::string text = "a text long enough to need memory of its own when copied";
  static const tControllerList list;
  static tProductMatch match;
  match.m_HasContained = true;
  match.m_Contained = text;
  static const struct {
    const char* name;
    void (*steps)();
  } cases[] = {
      {"driver load", [] { traceDriverLoad(loaded); traceDriverLoad(failed); }},
      {"driver answers", [] {
         traceDriverSession(nullptr, 7);
         traceDriverVendor(text);
         traceDriverAnswer("driver.supported", 0x20000500, 1u);
         traceDriverAnswer("driver.model", 0x10000100, text);
         traceDriverSlotPath(text, text);
       }},
      {"smbios", [] { traceManufacturer(text, true); }},
      {"outcome", [] { traceFound(list); }},
      {"a step of the database", [] {
         nTrace::report("descriptions.list", [](nTrace::tStep& step) { step.text("pattern", text); });
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(allocationsOf(c.steps), 0u) << c.name;

  // The counter does count: the same steps with a sink allocate.
  struct tDiscard : nTrace::iSink {
    void write(const nTrace::tStep&) override {}
  } discard;
  nTrace::tSinkScope scope(&discard);
  EXPECT_GT(allocationsOf(cases[1].steps), 0u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
