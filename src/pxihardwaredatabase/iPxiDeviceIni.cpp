// Read-only opening and the optional-key reads shared by all description kinds.
#include "pxihardwaredatabase/iPxiDeviceIni.h"

#include <exception>

namespace nKqTalvoren_16_2 {

namespace {
constexpr uint32_t kReadOnlyFlag = 0x1;
}  // namespace

void iPxiDeviceIni::Open(const char* path, uint32_t flags, tStatus& status) {
  flags = (flags & ~kReadOnlyFlag) | (IsReadOnly() ? kReadOnlyFlag : 0);
  cIniFile::Open(path, flags, status);
  // Runs even after a failed open: every read then returns at once and the error stays.
  LoadDescription(status);
}

bool iPxiDeviceIni::IsReadOnly() { return true; }

void iPxiDeviceIni::CopyOut(const std::string& from, std::string& to, const char* siteFile, uint32_t line,
                            tStatus& status) {
  if (status.isError()) return;
  try {
    to = from;
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, siteFile, line);
  }
}

namespace {

// Runs one read with a status of its own; a missing key is no failure.
template <class tRead>
iPxiDeviceIni::tOptionalRead readOptional(tStatus& status, tRead read) {
  tStatus local;
  read(local);
  if (local.getCode() == kStatusKeyNotFound) return iPxiDeviceIni::tOptionalRead::kMissing;
  status.merge(local);
  return local.isError() ? iPxiDeviceIni::tOptionalRead::kFailed : iPxiDeviceIni::tOptionalRead::kFound;
}

}  // namespace

iPxiDeviceIni::tOptionalRead iPxiDeviceIni::ReadOptionalString(const char* section, const char* key, std::string& value, tStatus& status) {
  return readOptional(status, [&](tStatus& local) { GetString(section, key, value, local); });
}

iPxiDeviceIni::tOptionalRead iPxiDeviceIni::ReadOptionalU32(const char* section, const char* key, uint32_t& value, tStatus& status) {
  return readOptional(status, [&](tStatus& local) { GetU32(section, key, value, local); });
}

iPxiDeviceIni::tOptionalRead iPxiDeviceIni::ReadOptionalStringList(const char* section, const char* key, tStringList& values,
                                           tStatus& status) {
  return readOptional(status, [&](tStatus& local) { GetStringList(section, key, values, local); });
}

}  // namespace nKqTalvoren_16_2
