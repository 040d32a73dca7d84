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

void iPxiDeviceIni::GetKey(tDescriptionKeyId id, std::string& value, tStatus& status, const char* section) {
  const tDescriptionKeyRule& row = descriptionKey(id);
  GetString(section != nullptr ? section : row.m_Section, row.m_Key, value, status);
}

void iPxiDeviceIni::GetKey(tDescriptionKeyId id, tStringList& values, tStatus& status) {
  GetStringList(descriptionKey(id).m_Section, descriptionKey(id).m_Key, values, status);
}

iPxiDeviceIni::tOptionalRead iPxiDeviceIni::ReadOptionalKey(tDescriptionKeyId id, std::string& value, tStatus& status) {
  return readOptional(status, [&](tStatus& local) { GetKey(id, value, local); });
}

iPxiDeviceIni::tOptionalRead iPxiDeviceIni::ReadOptionalKey(tDescriptionKeyId id, uint32_t& value, tStatus& status) {
  const tDescriptionKeyRule& row = descriptionKey(id);
  return readOptional(status, [&](tStatus& local) { GetU32(row.m_Section, row.m_Key, value, local); });
}

iPxiDeviceIni::tOptionalRead iPxiDeviceIni::ReadOptionalKey(tDescriptionKeyId id, tStringList& values, tStatus& status) {
  return readOptional(status, [&](tStatus& local) { GetKey(id, values, local); });
}

bool iPxiDeviceIni::CheckAllowed(tDescriptionKeyId id, const std::string& value, tStatus& status) {
  const tDescriptionKeyRule& row = descriptionKey(id);
  if (isAllowedValue(row, value)) return true;
  status.set(row.m_Site.m_Code, row.m_Site.m_File, row.m_Site.m_Line);
  return false;
}

}  // namespace nKqTalvoren_16_2
