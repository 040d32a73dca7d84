// cIniFile: opening, saving, clearing, sections and the change check.
#include "pxidrivertools/inifile/cIniFile.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "pxidrivertools/inifile/cIniFileSite.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniReadFile.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/iniText.h"
#include "pxidrivertools/inifile/iniWriter.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxidrivertools/stringutil/stringutil.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

namespace {
constexpr int kSaveAttempts = 5;
constexpr std::chrono::milliseconds kSavePause{5};

// Extension words of an oversized file's status: a tag, the limit, the size's high word plus
// one (never zero, as merge stops at the first zero word) and its low word.
constexpr uint32_t kOversizedTag = 0x4F564552;  // "OVER"
void setOversized(tStatus& status, uint64_t size) {
  const uint32_t words[] = {kOversizedTag, uint32_t(kIniFileMaxBytes), uint32_t(size >> 32) + 1u, uint32_t(size)};
  status.setExtension(words, 4);
}

// Extension words of a file whose bytes could not be had: a tag (it opened but its read failed,
// or it did not open) and the engine's code.
constexpr uint32_t kUnreadTag = 0x52454144;    // "READ"
constexpr uint32_t kUnopenedTag = 0x4F50454E;  // "OPEN"
void setUnread(tStatus& status, uint32_t tag, int32_t engineCode) {
  const uint32_t words[] = {tag, uint32_t(engineCode)};
  status.setExtension(words, 2);
}

// Settings of documents read through this class. Saving goes through a temporary file that
// replaces the target, so a failed save never destroys the file it was meant to update.
void applyOpenSettings(tIniDocument* document) {
  document->lineWidth = -1;
  document->breakChar = 0;
  document->writeFlags = kIniWriteSafeReplace | kIniWriteUniqueTempName | kIniWriteSpacedEquals;
  document->caseSensitive = 1;
  document->mergeDuplicates = 1;
  document->readFlags = kIniReadStripDoubleQuotes;
}
}  // namespace

cIniFile::~cIniFile() { iniDocDestroy(m_Document); }

bool cIniFile::CanRead(tStatus& status, uint32_t noDocumentLine) {
  if (status.isError()) return false;
  if (m_Document != nullptr) return true;
  setIniFileStatus(status, kStatusIniNotOpen, noDocumentLine);
  return false;
}

bool cIniFile::CanChange(tStatus& status, uint32_t noDocumentLine, uint32_t readOnlyLine) {
  if (!CanRead(status, noDocumentLine)) return false;
  if (!m_ReadOnly) return true;
  setIniFileStatus(status, kStatusIniReadOnly, readOnlyLine);
  return false;
}

void cIniFile::Open(const char* path, uint32_t flags, tStatus& status) {
  if (status.isError()) return;
  if (path == nullptr || *path == '\0') {
    setIniFileStatus(status, kStatusMissingPath, 99);
    return;
  }
  Close();
  try {
    m_Path = path;
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 110);
  }
  if (status.isError()) return;
  m_Document = iniDocCreate();
  m_ReadOnly = (flags & kIniFileReadOnly) != 0;
  if (m_Document == nullptr) {
    setIniFileStatus(status, kStatusObjectNotCreated, 135);
    return;
  }
  applyOpenSettings(m_Document);
  // A path that does not convert must not leave the previous one behind.
  m_PathW.clear();
  ToWide(path, m_PathW, kTextUtf8, status);
  if (status.isError()) return;
  uint64_t size = 0;
  const int32_t read = iniDocReadFileAtMost(m_Document, m_PathW.c_str(), kIniFileMaxBytes, &size);
  // Out of memory stays out of memory, so that no caller mistakes it for a bad file. A file
  // that is too large is a bad file for good: it is refused before anything of it is read.
  if (read == kIniOutOfMemory) {
    setIniFileStatus(status, kqveskerr_memoryFull, 153);
  } else if (read == kIniFileTooLarge) {
    if (status.set(kStatusFileNotLoaded, kIniFileSite, 153)) setOversized(status, size);
  } else if (read == kIniStreamError || read == kIniSeekFailed) {
    // The file opened, so it is there: a read that fails part way says nothing about its text.
    if (status.set(kStatusFileNotLoaded, kIniFileSite, 153)) setUnread(status, kUnreadTag, read);
  } else if (read == kIniCannotOpenForReading || read == kIniNotFound) {
    // Locked, access denied or gone: nothing of the file was read, so nothing is known of it.
    if (status.set(kStatusFileNotLoaded, kIniFileSite, 153)) setUnread(status, kUnopenedTag, read);
  } else if (read < 0) {
    setIniFileStatus(status, kStatusFileNotLoaded, 153);
  }
}

bool IsUnreadFileFailure(const tStatus& status) {
  const uint32_t* words = status.getExtension();
  return status.getCode() == kStatusFileNotLoaded && words[0] == kUnreadTag && words[1] != 0;
}

bool IsUnavailableFileFailure(const tStatus& status) {
  const uint32_t* words = status.getExtension();
  return status.getCode() == kStatusFileNotLoaded && (words[0] == kUnreadTag || words[0] == kUnopenedTag) &&
         words[1] != 0;
}

bool GetOversizedFileDetails(const tStatus& status, uint64_t* size, uint64_t* limit) {
  const uint32_t* words = status.getExtension();
  if (status.getCode() != kStatusFileNotLoaded || words[0] != kOversizedTag || words[1] == 0 || words[2] == 0) {
    return false;
  }
  *limit = words[1];
  *size = (uint64_t(words[2] - 1u) << 32) | words[3];
  return true;
}

void cIniFile::Open(const char16_t* path, uint32_t flags, tStatus& status) {
  if (status.isError()) return;
  if (path == nullptr || *path == 0) {
    setIniFileStatus(status, kStatusMissingPath, 60);
    return;
  }
  std::string narrow;
  ToUtf8(path, narrow, status);
  if (status.isError()) return;
  Open(narrow.c_str(), flags, status);
}

void cIniFile::GetPathW(std::u16string& path, tStatus& status) {
  try {
    path = m_PathW;
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 188);
  }
}

void cIniFile::GetPath(std::string& path, tStatus& status) {
  try {
    path = m_Path;
  } catch (const std::bad_alloc&) {
    setIniFileStatus(status, kqveskerr_memoryFull, 176);
  }
}

void cIniFile::Close() {
  iniDocDestroy(m_Document);
  m_Document = nullptr;
}

void cIniFile::Save(tStatus& status) {
  if (!CanRead(status, 218)) return;
  const uint64_t timeBefore = m_Document->fileTime;
  for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
    if (iniDocWriteFile(m_Document, m_Path.c_str()) < 0) {
      setIniFileStatus(status, kStatusWriteFailed, 231);
      return;
    }
    if (!m_VerifyTimestamp || m_Document->fileTime != timeBefore) return;
    if (attempt == kSaveAttempts) {
      setIniFileStatus(status, kStatusWriteFailed, 242);
      return;
    }
    std::this_thread::sleep_for(kSavePause);
  }
}

void cIniFile::Clear(tStatus& status) {
  if (!CanRead(status, 273)) return;
  Close();
  m_Document = iniDocCreate();
  if (m_Document == nullptr) setOutOfMemory(status);
}

void cIniFile::GetSectionNames(tStringVector& names, tStatus& status) {
  if (!CanRead(status, 297)) return;
  for (uint32_t i = 1; i <= iniSectionCount(m_Document); ++i) {
    try {
      names.push_back(iniSectionAt(m_Document, i)->name);
    } catch (const std::bad_alloc&) {
      setIniFileStatus(status, kqveskerr_memoryFull, 317);
    }
  }
}

bool cIniFile::HasSection(const char* section, tStatus& status) {
  if (!CanRead(status, 336)) return false;
  return iniFindSection(m_Document, section) != nullptr;
}

bool cIniFile::HasKey(const char* section, const char* key, tStatus& status) {
  if (!CanRead(status, 359)) return false;
  const char* value = nullptr;
  return iniGetValue(m_Document, section, key, &value) == 1;
}

void cIniFile::RemoveKey(const char* section, const char* key, tStatus& status) {
  if (!CanChange(status, 382, 391)) return;
  if (iniRemoveItem(m_Document, section, key) == 0) setIniFileStatus(status, kStatusKeyNotFound, 409);
}

void cIniFile::RemoveSection(const char* section, tStatus& status) {
  if (!CanChange(status, 429, 438)) return;
  const uint32_t position = iniFindSectionPosition(m_Document, section);
  if (position == 0) {
    setIniFileStatus(status, kStatusSectionNotFound, 455);
    return;
  }
  iniSectionDestroy(iniDetachSection(m_Document, position));
}

void cIniFile::RenameSection(const char* section, const char* newName, tStatus& status) {
  if (!CanChange(status, 476, 485)) return;
  // The section a lookup gives (the cached one first), renamed through the document so that its
  // name table follows.
  const tIniSection* found = iniFindSection(m_Document, section);
  uint32_t position = found != nullptr ? iniFindSectionPosition(m_Document, section) : 0;
  if (position != 0 && iniSectionAt(m_Document, position) != found) {
    // The cache held a later section of the same name.
    while (iniSectionAt(m_Document, position) != found) ++position;
  }
  if (position == 0) {
    setIniFileStatus(status, kStatusSectionNotFound, 503);
    return;
  }
  // The new name is stored trimmed (so padding is no fault here), and it may repeat another
  // section's; what the file cannot carry at all is refused.
  char* trimmed = iniCopyTrimmed(newName);
  if (trimmed == nullptr) {
    setIniFileStatus(status, kStatusSectionNotFound, 503);
    return;
  }
  const bool carried = iniSectionNameCarried(m_Document, trimmed) && std::strcmp(trimmed, kIniNullSectionName) != 0;
  if (!carried) {
    setIniFileStatus(status, kStatusWriteFailed, 503);
  } else if (iniRenameSection(m_Document, position, trimmed) != 0) {
    setIniFileStatus(status, kStatusSectionNotFound, 503);
  }
  iniFree(trimmed);
}

bool cIniFile::HasFileChanged(tStatus& status) {
  if (m_Document == nullptr) {
    setIniFileStatus(status, kStatusUnexpectedFailure, 1340);
    return false;
  }
  const char* path = m_Document->path;
  uint64_t fileTime = 0;
  if (path == nullptr || *path == '\0' || iniGetFileTime(path, &fileTime) < 0) return true;
  return fileTime != m_Document->fileTime;
}

bool cIniFile::GetVerifyTimestamp() { return m_VerifyTimestamp; }

bool cIniFile::SetVerifyTimestamp(bool verify) {
  m_VerifyTimestamp = verify;
  return m_VerifyTimestamp;
}

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
