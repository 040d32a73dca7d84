// The doubles' call log as a vector, for comparisons in tests.
#pragma once
#include <string>
#include <vector>

#include "kqDoubleState.h"

namespace kqtest {

using tCallLog = std::vector<std::string>;

inline tCallLog doubleLog() {
  tCallLog log;
  for (uint32_t i = 0; i < kqdouble_logSize(); ++i) log.push_back(kqdouble_logEntry(i));
  return log;
}

}  // namespace kqtest
