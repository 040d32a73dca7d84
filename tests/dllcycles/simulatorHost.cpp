// A small host run from a folder that holds kqtarvol.dll, the shipped driver simulators and a
// kqsimulator.ini: it reads the bridge attribute READS times within one load, then loads, opens,
// reads, closes and frees the library CYCLES times, and prints the process's figures before and
// after each part (after a warm-up) as "reads|cycles TLS HANDLES PRIVATE HEAP TLS HANDLES PRIVATE HEAP".
// Exit code 0 when every call gave what the simulators' file says.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dllcycles/cycleFigures.h"
#include "e2e_concurrency/productModule.h"
#include "kqtarvol.h"

namespace {

constexpr int kWarmUp = 20;
constexpr uint32_t kBridgeValue = 5;  // Attribute20000300 of the ini the test writes

bool fail(const std::string& what) {
  std::printf("failed: %s\n", what.c_str());
  return false;
}

bool open(const kqtest::tFinder& product, kqtarvol_handle* list) {
  uint32_t count = 0;
  const int32_t code = product.openList(&count, list);
  if (code != 0 || count != 1) return fail("open gave " + std::to_string(code) + ", count " + std::to_string(count));
  return true;
}

bool readBridge(const kqtest::tFinder& product, kqtarvol_handle list) {
  uint32_t value = 0;
  const int32_t code = product.getU32Attribute(list, KQTARVOL_ATTR_BRIDGE, &value);
  if (code != 0 || value != kBridgeValue) {
    return fail("bridge read gave " + std::to_string(code) + ", value " + std::to_string(value));
  }
  return true;
}

void print(const char* part, const kqtest::tCycleFigures& from, const kqtest::tCycleFigures& to) {
  std::printf("%s %u %llu %llu %llu %u %llu %llu %llu\n", part, from.m_LowestFreeTls,
              static_cast<unsigned long long>(from.m_Handles), static_cast<unsigned long long>(from.m_PrivateBytes),
              static_cast<unsigned long long>(from.m_HeapBytes), to.m_LowestFreeTls,
              static_cast<unsigned long long>(to.m_Handles), static_cast<unsigned long long>(to.m_PrivateBytes),
              static_cast<unsigned long long>(to.m_HeapBytes));
}

bool bridgeReads(int reads) {
  kqtest::tLoadedProduct loaded;
  const kqtest::tFinder& product = loaded.functions();
  kqtarvol_handle list = nullptr;
  if (!loaded.error().empty()) return fail(loaded.error());
  if (!open(product, &list)) return false;
  kqtest::tCycleFigures before;
  for (int i = 0; i < kWarmUp + reads; ++i) {
    if (i == kWarmUp) before = kqtest::cycleFigures();
    if (!readBridge(product, list)) return fail("read " + std::to_string(i));
  }
  const kqtest::tCycleFigures after = kqtest::cycleFigures();
  product.closeList(list);
  loaded.unload();
  print("reads", before, after);
  return true;
}

bool loadCycles(int cycles) {
  kqtest::tCycleFigures before;
  for (int i = 0; i < kWarmUp + cycles; ++i) {
    if (i == kWarmUp) before = kqtest::cycleFigures();
    kqtest::tLoadedProduct loaded;
    const kqtest::tFinder& product = loaded.functions();
    kqtarvol_handle list = nullptr;
    if (!loaded.error().empty()) return fail(loaded.error() + " in cycle " + std::to_string(i));
    const char* vendor = nullptr;
    const bool good = open(product, &list) && readBridge(product, list) &&
                      product.getStringAttribute(list, KQTARVOL_ATTR_VENDOR, &vendor) == 0 &&
                      std::strcmp(vendor, "Brannoc") == 0;
    if (list != nullptr) product.closeList(list);
    loaded.unload();
    if (!good) return fail("cycle " + std::to_string(i));
  }
  print("cycles", before, kqtest::cycleFigures());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int reads = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 200;
  const bool good = bridgeReads(reads) && loadCycles(cycles);
  std::fflush(stdout);
  return good ? 0 : 1;
}
