// A host whose directory holds no controller driver, with the trace on: the failing load is in
// the trace with each place the library looked and why the driver was not taken from it.
#include "e2e_trace/traceHost.h"

namespace nTraceE2e {
namespace {

TEST(TraceNoDriverE2E, TheFailedLoadNamesEachPlaceTried) {
  const std::string path = tracePath("nodriver");
  DeleteFileA(path.c_str());
  {
    tTraceVariable variable(path.c_str());
    tProduct product;
    ASSERT_TRUE(product.ready());
    EXPECT_EQ(product.openOnce(), KQTARVOL_ERR_INVALID_PARAMETER);
  }
  const std::vector<tLine> lines = readTrace(path);
  DeleteFileA(path.c_str());
  EXPECT_EQ(stepsOf(lines), (std::vector<std::string>{"trace", "driver.load", "driver.candidate", "driver.candidate",
                                                      "outcome"}));
  const tLine load = stepLine(lines, "driver.load");
  EXPECT_EQ(load.field("result"), "failed");
  EXPECT_EQ(load.field("status"), "KQTARVOL_ERR_INVALID_PARAMETER");
  // The load status's own details: the name it loaded and Windows' error 126.
  EXPECT_NE(load.field("details").find("kqcntdrv.dll"), std::string::npos) << load.m_Text;
  EXPECT_NE(load.field("details").find("126"), std::string::npos) << load.m_Text;

  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  EXPECT_EQ(lines[2].field("path"), programDirectory() + "\\kqcntdrv.dll");
  EXPECT_EQ(lines[3].field("path"), std::string(system) + "\\kqcntdrv.dll");
  for (const tLine& candidate : {lines[2], lines[3]}) EXPECT_EQ(candidate.field("refused"), "no-such-file");
  EXPECT_EQ(lines[4].field("result"), "error");
  EXPECT_EQ(lines[4].field("returns"), "KQTARVOL_ERR_INVALID_PARAMETER");
}

}  // namespace
}  // namespace nTraceE2e
