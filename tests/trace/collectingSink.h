// A sink that keeps every step it is given, for tests of what discovery reports.
#pragma once
#include <string>
#include <vector>

#include "trace/tTrace.h"

namespace nKqTalvoren_16_2 {
namespace nTraceTest {

struct tCollectingSink : nTrace::iSink {
  void write(const nTrace::tStep& step) override { m_Steps.push_back(step); }
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const nTrace::tStep& step : m_Steps) names.push_back(step.name());
    return names;
  }
  // The steps of this name.
  std::vector<nTrace::tStep> all(const std::string& name) const {
    std::vector<nTrace::tStep> found;
    for (const nTrace::tStep& step : m_Steps) {
      if (name == step.name()) found.push_back(step);
    }
    return found;
  }
  std::vector<nTrace::tStep> m_Steps;
};

}  // namespace nTraceTest
}  // namespace nKqTalvoren_16_2
