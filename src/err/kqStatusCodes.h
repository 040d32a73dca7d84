// The status codes that operations of the library report: 0 success, below 0 error, above 0
// warning. Only four codes carry names in the library; the others are named here by meaning.
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {

// Platform layer.
constexpr int32_t kqveskerr_memoryFull = -52000;
constexpr int32_t kqveskerr_featureUnsupported = -52002;
constexpr int32_t kqveskerr_softwareFaultVESKInternalUseOnly = -52003;
constexpr int32_t kqveskerr_invalidParameter = -52005;
constexpr int32_t kStatusNotFound = -52006;
constexpr int32_t kStatusTimeout = -52007;
constexpr int32_t kStatusWindowsInternalError = -52008;
constexpr int32_t kStatusAccessDenied = -52009;
constexpr int32_t kStatusDeviceNotReady = -52010;
constexpr int32_t kStatusOperationPending = 52011;  // warning
constexpr int32_t kStatusEndOfFile = -52012;
constexpr int32_t kStatusAlreadyExists = -52013;
constexpr int32_t kStatusBufferTooSmall = -52019;
constexpr int32_t kStatusDeviceRemoved = -52020;
constexpr int32_t kStatusNotEnoughPower = -52021;
constexpr int32_t kStatusBusy = -52031;

// Driver tools, description database and text helpers.
constexpr int32_t kStatusNoFileMatches = 313300;  // warning; also an unreadable directory time
constexpr int32_t kStatusObjectNotCreated = -313314;
constexpr int32_t kStatusMissingPath = -313315;
constexpr int32_t kStatusFileNotLoaded = -313316;
constexpr int32_t kStatusIniNotOpen = -313317;
constexpr int32_t kStatusIniReadOnly = -313318;
constexpr int32_t kStatusWriteFailed = -313319;
constexpr int32_t kStatusInvalidNumber = -313320;
constexpr int32_t kStatusSectionNotFound = -313321;
constexpr int32_t kStatusKeyNotFound = -313322;
constexpr int32_t kStatusValueNotAllowed = -313323;
constexpr int32_t kStatusBadText = -313325;
constexpr int32_t kStatusEmptyPattern = -313326;
constexpr int32_t kStatusFileSearchFailed = -313327;
constexpr int32_t kStatusUnexpectedFailure = -313328;
constexpr int32_t kStatusUnknownKind = -313330;
constexpr int32_t kStatusControllerNotFound = -313331;
constexpr int32_t kStatusEmptySmbiosProduct = -313332;

// SMBIOS provider.
constexpr int32_t kStatusSmbiosStringAbsent = 240050;  // warning
constexpr int32_t kStatusSmbiosBufferTooSmall = -240051;
constexpr int32_t kStatusSmbiosUnknownItem = -240052;
constexpr int32_t kStatusSmbiosMalformed = -240053;
constexpr int32_t kStatusSmbiosUnreadable = -240060;

// Results of the PCI bridge driver library.
constexpr int32_t kStatusNoBridgeAtSlotPath = -313003;

inline bool isError(int32_t code) { return code < 0; }
inline bool isWarning(int32_t code) { return code > 0; }

}  // namespace nKqTalvoren_16_2
