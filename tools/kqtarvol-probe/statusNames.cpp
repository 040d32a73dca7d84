#include "statusNames.h"

#include "kqtarvol.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {
// One row per return code of kqtarvol.h.
#define KQ_ROW(code, meaning) {code, #code, meaning}
const tStatusName kNames[] = {
    KQ_ROW(KQTARVOL_SUCCESS, "success (also: no supported controller, count 0)"),
    KQ_ROW(KQTARVOL_ERR_MEMORY_FULL, "memory exhausted"),
    KQ_ROW(KQTARVOL_ERR_FEATURE_UNSUPPORTED, "not supported"),
    KQ_ROW(KQTARVOL_ERR_INTERNAL, "internal failure or unexpected exception"),
    KQ_ROW(KQTARVOL_ERR_INVALID_PARAMETER, "invalid argument; driver library or function missing"),
    KQ_ROW(KQTARVOL_ERR_NOT_FOUND, "not found (e.g. registry key or value)"),
    KQ_ROW(KQTARVOL_ERR_TIMEOUT, "time-out"),
    KQ_ROW(KQTARVOL_ERR_WINDOWS_INTERNAL, "internal error reported by Windows"),
    KQ_ROW(KQTARVOL_ERR_ACCESS_DENIED, "access denied"),
    KQ_ROW(KQTARVOL_ERR_NOT_READY, "device not ready"),
    KQ_ROW(KQTARVOL_WARN_PENDING, "warning: operation pending"),
    KQ_ROW(KQTARVOL_ERR_END_OF_FILE, "end of file"),
    KQ_ROW(KQTARVOL_ERR_ALREADY_EXISTS, "already exists"),
    KQ_ROW(KQTARVOL_ERR_BUFFER_TOO_SMALL, "buffer too small"),
    KQ_ROW(KQTARVOL_ERR_DEVICE_REMOVED, "device removed"),
    KQ_ROW(KQTARVOL_ERR_NOT_ENOUGH_POWER, "not enough power"),
    KQ_ROW(KQTARVOL_ERR_BUSY, "busy"),
    KQ_ROW(KQTARVOL_WARN_NO_FILE_MATCHES, "warning: no file matches, or no directory time"),
    KQ_ROW(KQTARVOL_ERR_OBJECT_NOT_CREATED, "an object could not be created"),
    KQ_ROW(KQTARVOL_ERR_MISSING_PATH, "missing or empty path"),
    KQ_ROW(KQTARVOL_ERR_FILE_NOT_LOADED, "a file could not be loaded or looked up"),
    KQ_ROW(KQTARVOL_ERR_INI_NOT_OPEN, "INI file operation without an open document"),
    KQ_ROW(KQTARVOL_ERR_INI_READ_ONLY, "change refused: INI file opened read-only"),
    KQ_ROW(KQTARVOL_ERR_WRITE_FAILED, "writing a file or storing a value failed"),
    KQ_ROW(KQTARVOL_ERR_INVALID_NUMBER, "not a valid number in range, or wrong description type"),
    KQ_ROW(KQTARVOL_ERR_SECTION_NOT_FOUND, "INI section not found"),
    KQ_ROW(KQTARVOL_ERR_KEY_NOT_FOUND, "INI key not found"),
    KQ_ROW(KQTARVOL_ERR_VALUE_NOT_ALLOWED, "value could not be scanned or is not allowed"),
    KQ_ROW(KQTARVOL_ERR_BAD_TEXT, "text not convertible, bad slot path or argument"),
    KQ_ROW(KQTARVOL_ERR_EMPTY_PATTERN, "empty file pattern"),
    KQ_ROW(KQTARVOL_ERR_FILE_SEARCH_FAILED, "file search failed (e.g. missing directory)"),
    KQ_ROW(KQTARVOL_ERR_UNEXPECTED, "unexpected failure"),
    KQ_ROW(KQTARVOL_ERR_UNKNOWN_KIND, "unknown or unloaded description kind, chassis check"),
    KQ_ROW(KQTARVOL_ERR_CONTROLLER_NOT_FOUND, "controller description not found"),
    KQ_ROW(KQTARVOL_ERR_EMPTY_SMBIOS_PRODUCT, "SMBIOS product text of a description is empty"),
    KQ_ROW(KQTARVOL_ERR_NO_BRIDGE, "no PCI bridge at the slot path"),
    KQ_ROW(KQTARVOL_WARN_SMBIOS_ABSENT, "warning: SMBIOS string not present"),
    KQ_ROW(KQTARVOL_ERR_SMBIOS_BUFFER, "SMBIOS buffer too small"),
    KQ_ROW(KQTARVOL_ERR_SMBIOS_UNKNOWN_ITEM, "unknown SMBIOS item or structure"),
    KQ_ROW(KQTARVOL_ERR_SMBIOS_MALFORMED, "malformed SMBIOS table"),
    KQ_ROW(KQTARVOL_ERR_SMBIOS_UNREADABLE, "SMBIOS firmware table could not be read"),
};
#undef KQ_ROW
}  // namespace

const tStatusName* findStatusName(int32_t code) {
  for (const tStatusName& row : kNames) {
    if (row.m_Code == code) return &row;
  }
  return nullptr;
}

std::string describeStatus(int32_t code) {
  const tStatusName* row = findStatusName(code);
  if (row == nullptr) return std::to_string(code) + " (unknown code)";
  return std::to_string(code) + " " + row->m_Name + " (" + row->m_Meaning + ")";
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
