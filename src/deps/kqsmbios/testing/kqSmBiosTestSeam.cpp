// Replacing the block source of a provider, for tests only.
#include "deps/kqsmbios/testing/kqSmBiosTestSeam.h"

#include <utility>

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {
namespace nTestSeam {

tRawBlockSource replaceBlockSource(cKqSmBiosWindowsProvider& provider, tRawBlockSource source) {
  std::lock_guard<std::recursive_mutex> lock(provider.m_Lock);
  provider.dropTable();
  std::swap(provider.m_Source, source);
  return source;
}

tRawBlockSource replaceProcessBlockSource(tRawBlockSource source) {
  return replaceBlockSource(getSmBiosProvider(), std::move(source));
}

}  // namespace nTestSeam
}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
