// Benchmark of the trace's cost: what a reported step costs when no sink is there (every host that
// asked for no trace), set against the floor of one opaque function call, and what it costs with
// a sink that only builds the step and with the file sink; then a driver discovery through the
// doubles without a sink and with the discarding one; and what reading the switch costs, which a
// process does once, at its first open (the environment, then on Windows the registry value).
// A benchmark program, not a test. By hand (one process is one round):
//   taskset -c N bin/bench_trace            (under build/<dir>/kq-wine in the Windows build)
#include <algorithm>
#include <stdexcept>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "err/kqException.h"
#include "kqDoubleState.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "source/traceDiscovery.h"
#include "trace/tHostTrace.h"

namespace nKqTalvoren_16_2 {
namespace {

using tClock = std::chrono::steady_clock;

void emptyStep(const std::string&) {}
void (*volatile gFloor)(const std::string&) = emptyStep;

struct tDiscard : nTrace::iSink {
  void write(const nTrace::tStep& step) override { m_Fields += step.fields().size(); }
  size_t m_Fields = 0;
};

// Nanoseconds per call, the best of five batches.
template <class tCall>
double nanosecondsPer(size_t calls, tCall&& call) {
  double best = 1e300;
  for (int batch = 0; batch < 5; ++batch) {
    const auto start = tClock::now();
    for (size_t i = 0; i < calls; ++i) call();
    best = std::min(best, std::chrono::duration<double, std::nano>(tClock::now() - start).count() / calls);
  }
  return best;
}

// Discoveries per batch: each loads and frees the driver double, and under Windows every load
// of a library with the statically linked threads runtime keeps one of the process's TLS
// indexes (about a thousand), so the discovery rows stay well below that.
constexpr size_t kDiscoveries = 40;

void driverDiscovery() {
  tControllerList list;
  discoverViaControllerDriver(list, nullptr);
}

int run() {
  kqdouble_reset();
  kqdouble_setCntString(0x10000000, "Brannoc", 0);
  kqdouble_setCntU32(0x20000500, 1);
  kqdouble_setCntString(0x10000100, "KQ-8840", 0);
  kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
  const std::string vendor = "Brannoc";

  const double floor = nanosecondsPer(1000000, [&] { gFloor(vendor); });
  const double off = nanosecondsPer(1000000, [&] { traceDriverVendor(vendor); });
  const double discoveryOff = nanosecondsPer(kDiscoveries, driverDiscovery);
  const double switchRead = nanosecondsPer(200, [] {
    if (nTrace::readTraceDestination().m_Set) throw std::runtime_error("KQTARVOL_TRACE or the registry value is set");
  });
  std::string unused;
  const double environmentRead = nanosecondsPer(200, [&] { nWinlap::ReadEnvironmentText(nTrace::kTraceVariable, unused); });
  double on = 0;
  double discoveryOn = 0;
  {
    tDiscard discard;
    nTrace::tSinkScope scope(&discard);
    on = nanosecondsPer(100000, [&] { traceDriverVendor(vendor); });
    discoveryOn = nanosecondsPer(kDiscoveries, driverDiscovery);
  }
  double file = 0;
  {
    const std::string path = "/tmp/kqtarvol-bench-trace-" + std::to_string(nWinlap::CurrentProcessId()) + ".log";
    nTrace::tLineSink sink(path);
    nTrace::tSinkScope scope(&sink);
    file = nanosecondsPer(2000, [&] { traceDriverVendor(vendor); });
    std::remove(path.c_str());
  }
  kqdouble_reset();

  std::printf("row            ns/step   x floor\n");
  std::printf("floor call     %8.2f   %7.2f\n", floor, 1.0);
  std::printf("step, no sink  %8.2f   %7.2f\n", off, off / floor);
  std::printf("step, discard  %8.2f   %7.2f\n", on, on / floor);
  std::printf("step, file     %8.2f   %7.2f\n", file, file / floor);
  std::printf("row                      us   x no sink\n");
  std::printf("discovery, no sink %8.2f   %7.3f\n", discoveryOff / 1000, 1.0);
  std::printf("discovery, discard %8.2f   %7.3f\n", discoveryOn / 1000, discoveryOn / discoveryOff);
  std::printf("switch read        %8.2f   %7.3f\n", switchRead / 1000, switchRead / discoveryOff);
  std::printf("  environment      %8.2f   %7.3f\n", environmentRead / 1000, environmentRead / discoveryOff);
  return 0;
}

}  // namespace
}  // namespace nKqTalvoren_16_2

int main() {
  try {
    return nKqTalvoren_16_2::run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_trace: %s\n", error.what());
    return 1;
  }
}
