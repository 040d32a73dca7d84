// UTF-8 / ANSI to UTF-16 and back through the platform's code page conversion, with status
// reporting; and the comparison that ignores letter case.
#include "pxidrivertools/stringutil/stringutil.h"

#include <cstring>
#include <exception>
#include <locale>
#include <memory>
#include <new>

#include "pxidrivertools/winlap/codepage/kqCodePage.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr const char* kSiteFile = "pxidrivertools\\stringutil";
constexpr uint32_t kToWideFailedLine = 79;
constexpr uint32_t kToWideAssignLine = 90;
constexpr uint32_t kToUtf8FailedLine = 165;
constexpr uint32_t kToUtf8AssignLine = 176;

const uint32_t kCodePages[] = {nWinlap::kCodePageAnsi, nWinlap::kCodePageUtf8};

constexpr uint32_t kMaxSize = 0xFFFFFFFFu;

// count * factor, saturated at the largest 32-bit size; a wrapped size could come out as 0,
// which would turn the conversion into a size query.
uint32_t saturatedSize(size_t count, size_t factor) {
  if (count > kMaxSize / factor) return kMaxSize;
  return uint32_t(count * factor);
}

void setConversionFailure(tStatus& status, uint32_t win32Error, uint32_t line) {
  const int32_t code = win32Error == nWinlap::kWin32NoUnicodeTranslation ? kStatusBadText : kStatusUnexpectedFailure;
  status.set(code, kSiteFile, line);
}

}  // namespace

void ToWide(const char* text, std::u16string& out, uint32_t codePage, tStatus& status) {
  if (status.isError()) return;
  if (text == nullptr) {
    out.clear();
    return;
  }
  if (codePage >= sizeof kCodePages / sizeof kCodePages[0]) {
    status.set(kStatusUnexpectedFailure, kSiteFile, kToWideFailedLine);
    return;
  }

  // One UTF-16 unit per input byte is always enough, NUL included.
  const size_t length = std::strlen(text);
  const uint32_t units = length >= kMaxSize ? kMaxSize : uint32_t(length + 1);
  std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[units]);
  if (!buffer) {
    setOutOfMemory(status);
    return;
  }

  uint32_t win32Error = 0;
  const uint32_t written = nWinlap::MultiByteToWide(kCodePages[codePage], text, buffer.get(), units, win32Error);
  if (written == 0) {
    setConversionFailure(status, win32Error, kToWideFailedLine);
    return;
  }
  try {
    out.assign(buffer.get(), written - 1);
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kToWideAssignLine);
  }
}

void ToUtf8(const char16_t* text, std::string& out, tStatus& status) {
  if (status.isError()) return;
  if (text == nullptr) {
    out.clear();
    return;
  }

  const size_t units = std::char_traits<char16_t>::length(text) + 1;
  // Try 2, then 4, then 8 bytes per unit; UTF-8 never needs more than 4 per unit.
  for (uint32_t factor = 1;; factor *= 2) {
    const uint32_t bytes = saturatedSize(units, 2 * size_t(factor));
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]);
    if (!buffer) {
      setOutOfMemory(status);
      return;
    }

    uint32_t win32Error = 0;
    const uint32_t written = nWinlap::WideToUtf8(text, buffer.get(), bytes, win32Error);
    if (written == 0) {
      if (win32Error == nWinlap::kWin32InsufficientBuffer && factor < 4) continue;
      setConversionFailure(status, win32Error, kToUtf8FailedLine);
      return;
    }
    try {
      out.assign(buffer.get(), written - 1);
    } catch (const std::exception&) {
      status.set(kqveskerr_memoryFull, kSiteFile, kToUtf8AssignLine);
    }
    return;
  }
}

void toLowerInPlace(std::string& text) {
  if (text.empty()) return;
  // The facet's char overload takes every byte value, where std::tolower(int) would not.
  const std::ctype<char>& classification = std::use_facet<std::ctype<char>>(std::locale());
  classification.tolower(&text[0], &text[0] + text.size());
}

bool containsIgnoreCase(const std::string& text, const std::string& pattern) {
  std::string lowerText = text;
  std::string lowerPattern = pattern;
  toLowerInPlace(lowerText);
  toLowerInPlace(lowerPattern);
  if (lowerText.empty() || lowerPattern.empty()) return false;
  return lowerText.find(lowerPattern) != std::string::npos;
}

}  // namespace nKqTalvoren_16_2
