// Test seam of the SMBIOS provider: lets a test decide what a provider, the process-wide one
// included, reads as its raw firmware block, in both builds. Only tests link it (the library
// kq_kqsmbios_testseam); the product never replaces its source.
#pragma once
#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {
namespace nTestSeam {

// From now on the provider reads its raw block from source (an empty source: the firmware table
// call again). Drops the copy, so the next request reads the new source. Returns the old source.
tRawBlockSource replaceBlockSource(cKqSmBiosWindowsProvider& provider, tRawBlockSource source);

// The same for the process-wide provider.
tRawBlockSource replaceProcessBlockSource(tRawBlockSource source);

}  // namespace nTestSeam
}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
