// The host trace's switch and its line sink over the POSIX platform: the variable's text names
// the destination, a file is appended to and never truncated, and a file that cannot be opened
// loses the line without a word.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/scratchDirectory.h"
#include "trace/tHostTrace.h"

namespace nKqTalvoren_16_2 {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(HostTrace, TheVariableNamesTheDestination) {
  unsetenv("KQTARVOL_TRACE");
  EXPECT_FALSE(nTrace::readTraceDestination().m_Set);
  setenv("KQTARVOL_TRACE", "", 1);
  EXPECT_FALSE(nTrace::readTraceDestination().m_Set) << "an empty text asks for nothing";
  setenv("KQTARVOL_TRACE", "/tmp/some trace.log", 1);
  const nTrace::tTraceDestination destination = nTrace::readTraceDestination();
  EXPECT_TRUE(destination.m_Set);
  EXPECT_EQ(destination.m_Target, "/tmp/some trace.log");
  EXPECT_STREQ(destination.m_Source, "environment");
  unsetenv("KQTARVOL_TRACE");
}

TEST(HostTrace, TheFileSinkAppendsOneLinePerStep) {
  nTestSupport::tScratchDirectory scratch("kq-trace");
  const std::string path = (scratch.root() / "trace.log").string();
  { std::ofstream(path, std::ios::binary) << "earlier\n"; }
  nTrace::tLineSink sink(path);
  sink.write(nTrace::tStep("first").word("result", "ok"));
  sink.write(nTrace::tStep("second"));
  const std::string text = contents(path);
  ASSERT_EQ(text.rfind("earlier\n", 0), 0u) << text;
  EXPECT_NE(text.find(" first result=ok\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 8), " second\n") << text;

  nTrace::tLineSink lost((scratch.root() / "no such directory" / "trace.log").string());
  lost.write(nTrace::tStep("dropped"));  // neither throws nor creates anything
  EXPECT_FALSE(std::filesystem::exists(scratch.root() / "no such directory"));
}

}  // namespace
}  // namespace nKqTalvoren_16_2
