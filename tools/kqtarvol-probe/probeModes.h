// The probe's reports. Exit codes: 0 a controller was found (or every file is valid), 1 none was
// found (or a file is invalid), 2 an error.
#pragma once
#include <string>

namespace kqprobe {

constexpr int kExitFound = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitError = 2;

int runHostMode(bool json);

}  // namespace kqprobe
