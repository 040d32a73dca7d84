// The list and name readers of the INI file class with memory running out at every allocation
// in turn (native build): each must end either complete or with -52000 and never throw, since
// its callers only look at the status.
#include <functional>
#include <string>
#include <type_traits>

#include "cIniFileTestSupport.h"
#include "support/allocFailure.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// A reader run with the injector armed, and its output written as text once it is disarmed.
struct tReader {
  const char* name;
  std::function<void(cIniFile&, tStatus&)> run;
  std::function<std::string()> output;
  const char* complete;
};

template <class tList>
std::string joined(const tList& values) {
  std::string text;
  for (const auto& value : values) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(value)>>) text += std::to_string(value) + ";";
    else text += value + ";";
  }
  return text;
}

TEST_F(tIniFileTest, ListReadersReportExhaustedMemoryInsteadOfThrowing) {
  tI32List numbers;
  tStringList texts;
  tStringVector names;
  const tReader readers[] = {
      {"GetI32List", [&](cIniFile& f, tStatus& s) { f.GetI32List("S", "k", numbers, s); },
       [&] { return joined(numbers); }, "1;22;333;55555;666666;"},
      {"GetStringList", [&](cIniFile& f, tStatus& s) { f.GetStringList("S", "k", texts, s); },
       [&] { return joined(texts); }, "1;22;333;55555;666666;"},
      {"GetSectionNames", [&](cIniFile& f, tStatus& s) { f.GetSectionNames(names, s); },
       [&] { return joined(names); }, "S;A section with a name too long for any short-string buffer;"},
  };
  cIniFile file;
  ASSERT_TRUE(hasStatus(open(file, "[S]\nk = 1,22,333,55555,666666\n"
                                   "[A section with a name too long for any short-string buffer]\nx = 1\n"),
                        0, 0));
  for (const tReader& reader : readers) {
    bool completed = false;
    for (size_t k = 0; !completed && k < 200; ++k) {
      numbers.clear();
      texts.clear();
      names.clear();
      tStatus status;
      bool threw = false;
      kqtest::failAllocationNumber(k);
      try {
        reader.run(file, status);
      } catch (...) {
        threw = true;
      }
      const bool failed = kqtest::injectedFailureHappened();
      kqtest::stopFailingAllocations();

      SCOPED_TRACE(std::string(reader.name) + " allocation " + std::to_string(k));
      EXPECT_FALSE(threw);
      if (failed) {
        EXPECT_EQ(status.getCode(), kqveskerr_memoryFull);
      } else {
        completed = true;
        EXPECT_TRUE(hasStatus(status, 0, 0));
        EXPECT_EQ(reader.output(), reader.complete);
      }
    }
    EXPECT_TRUE(completed) << reader.name;
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
