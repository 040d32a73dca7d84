// Serving a firmware block that a test (or the probe replaying a customer's file) chooses to the
// process-wide SMBIOS provider, in both builds. It is no seam of its own: the block source is
// put behind the platform's firmware call table (nWinlap::firmwareCalls), the one place where
// the firmware call can be replaced, and the provider is made to read again. Only tests and the
// probe link it (the library kq_kqsmbios_testseam); the product never replaces the call.
#pragma once
#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {
namespace nTestSeam {

// From now on the firmware call serves the 'RSMB' table from source (other providers reach the
// call as it was); an empty source puts back the call that was in the table before the first
// replacement. Drops the process-wide provider's copy, so its next request reads the new source.
// Returns the source replaced (empty when there was none).
tRawBlockSource replaceProcessBlockSource(tRawBlockSource source);

}  // namespace nTestSeam
}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
