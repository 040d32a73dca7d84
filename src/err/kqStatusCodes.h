// The status codes that operations of the library report: 0 success, below 0 error, above 0
// warning. Their values, names and meanings live in one list in the host header; these are the
// library's own names for them. Only four codes carry names in the library; the others are named
// here by meaning.
#pragma once
#include <cstdint>

#include "kqtarvol.h"

namespace nKqTalvoren_16_2 {

// Platform layer.
constexpr int32_t kqveskerr_memoryFull = KQTARVOL_ERR_MEMORY_FULL;
constexpr int32_t kqveskerr_featureUnsupported = KQTARVOL_ERR_FEATURE_UNSUPPORTED;
constexpr int32_t kqveskerr_softwareFaultVESKInternalUseOnly = KQTARVOL_ERR_INTERNAL;
constexpr int32_t kqveskerr_invalidParameter = KQTARVOL_ERR_INVALID_PARAMETER;
constexpr int32_t kStatusNotFound = KQTARVOL_ERR_NOT_FOUND;
constexpr int32_t kStatusTimeout = KQTARVOL_ERR_TIMEOUT;
constexpr int32_t kStatusWindowsInternalError = KQTARVOL_ERR_WINDOWS_INTERNAL;
constexpr int32_t kStatusAccessDenied = KQTARVOL_ERR_ACCESS_DENIED;
constexpr int32_t kStatusDeviceNotReady = KQTARVOL_ERR_NOT_READY;
constexpr int32_t kStatusOperationPending = KQTARVOL_WARN_PENDING;  // warning
constexpr int32_t kStatusEndOfFile = KQTARVOL_ERR_END_OF_FILE;
constexpr int32_t kStatusAlreadyExists = KQTARVOL_ERR_ALREADY_EXISTS;
constexpr int32_t kStatusBufferTooSmall = KQTARVOL_ERR_BUFFER_TOO_SMALL;
constexpr int32_t kStatusDeviceRemoved = KQTARVOL_ERR_DEVICE_REMOVED;
constexpr int32_t kStatusNotEnoughPower = KQTARVOL_ERR_NOT_ENOUGH_POWER;
constexpr int32_t kStatusBusy = KQTARVOL_ERR_BUSY;

// Driver tools, description database and text helpers.
constexpr int32_t kStatusNoFileMatches = KQTARVOL_WARN_NO_FILE_MATCHES;  // warning; also an unreadable directory time
constexpr int32_t kStatusObjectNotCreated = KQTARVOL_ERR_OBJECT_NOT_CREATED;
constexpr int32_t kStatusMissingPath = KQTARVOL_ERR_MISSING_PATH;
constexpr int32_t kStatusFileNotLoaded = KQTARVOL_ERR_FILE_NOT_LOADED;
constexpr int32_t kStatusIniNotOpen = KQTARVOL_ERR_INI_NOT_OPEN;
constexpr int32_t kStatusIniReadOnly = KQTARVOL_ERR_INI_READ_ONLY;
constexpr int32_t kStatusWriteFailed = KQTARVOL_ERR_WRITE_FAILED;
constexpr int32_t kStatusInvalidNumber = KQTARVOL_ERR_INVALID_NUMBER;
constexpr int32_t kStatusSectionNotFound = KQTARVOL_ERR_SECTION_NOT_FOUND;
constexpr int32_t kStatusKeyNotFound = KQTARVOL_ERR_KEY_NOT_FOUND;
constexpr int32_t kStatusValueNotAllowed = KQTARVOL_ERR_VALUE_NOT_ALLOWED;
constexpr int32_t kStatusBadText = KQTARVOL_ERR_BAD_TEXT;
constexpr int32_t kStatusEmptyPattern = KQTARVOL_ERR_EMPTY_PATTERN;
constexpr int32_t kStatusFileSearchFailed = KQTARVOL_ERR_FILE_SEARCH_FAILED;
constexpr int32_t kStatusUnexpectedFailure = KQTARVOL_ERR_UNEXPECTED;
constexpr int32_t kStatusUnknownKind = KQTARVOL_ERR_UNKNOWN_KIND;
constexpr int32_t kStatusControllerNotFound = KQTARVOL_ERR_CONTROLLER_NOT_FOUND;
constexpr int32_t kStatusEmptySmbiosProduct = KQTARVOL_ERR_EMPTY_SMBIOS_PRODUCT;

// SMBIOS provider.
constexpr int32_t kStatusSmbiosStringAbsent = KQTARVOL_WARN_SMBIOS_ABSENT;  // warning
constexpr int32_t kStatusSmbiosBufferTooSmall = KQTARVOL_ERR_SMBIOS_BUFFER;
constexpr int32_t kStatusSmbiosUnknownItem = KQTARVOL_ERR_SMBIOS_UNKNOWN_ITEM;
constexpr int32_t kStatusSmbiosMalformed = KQTARVOL_ERR_SMBIOS_MALFORMED;
constexpr int32_t kStatusSmbiosUnreadable = KQTARVOL_ERR_SMBIOS_UNREADABLE;

inline bool isError(int32_t code) { return code < 0; }
inline bool isWarning(int32_t code) { return code > 0; }

}  // namespace nKqTalvoren_16_2
