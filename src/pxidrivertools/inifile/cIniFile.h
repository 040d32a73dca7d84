// The INI file object through which the library reads its data files: one engine document
// loaded from a path, answering lookups by section and key (compared exactly) with typed
// conversions, and written back through safe replacement on Save.
#pragma once
#include <cstdint>
#include <string>

#include "err/tStatus.h"
#include "pxidrivertools/inifile/iIniFile.h"

namespace nKqTalvoren_16_2 {

struct tIniDocument;

namespace nKqPxiDriverTools_1_0 {

// Bit of Open's flags that makes the object refuse every change of values.
constexpr uint32_t kIniFileReadOnly = 0x1;

// The largest file Open reads. Data files are small; a larger file is no data file and is
// refused unread, so that one stray huge file cannot exhaust the memory of the process.
constexpr uint64_t kIniFileMaxBytes = 1048576;

// Open's refusal of a file above kIniFileMaxBytes (-313316) carries the file's size and the
// limit in the status's extension words; true and both values for such a status.
bool GetOversizedFileDetails(const tStatus& status, uint64_t* size, uint64_t* limit);

// True when Open's -313316 comes from a file that opened but whose read failed part way (a
// stream or seek error): no verdict on the file, which may well be valid when read again.
bool IsUnreadFileFailure(const tStatus& status);

// True when Open's -313316 comes from a file whose bytes could not be had at all: a failed read
// as above, or a file that did not open (locked, access denied, gone since it was listed).
// A file whose text is refused is not one of them.
bool IsUnavailableFileFailure(const tStatus& status);

class cIniFile : public iIniFile {
 public:
  cIniFile() = default;
  ~cIniFile() override;
  cIniFile(const cIniFile&) = delete;
  cIniFile& operator=(const cIniFile&) = delete;

  void Open(const char* path, uint32_t flags, tStatus& status) override;
  void Open(const char16_t* path, uint32_t flags, tStatus& status) override;
  void GetPathW(std::u16string& path, tStatus& status) override;
  void GetPath(std::string& path, tStatus& status) override;
  void Close() override;
  void Save(tStatus& status) override;
  void Clear(tStatus& status) override;
  void GetSectionNames(tStringVector& names, tStatus& status) override;
  bool HasSection(const char* section, tStatus& status) override;
  bool HasKey(const char* section, const char* key, tStatus& status) override;
  void RemoveKey(const char* section, const char* key, tStatus& status) override;
  void RemoveSection(const char* section, tStatus& status) override;
  void RenameSection(const char* section, const char* newName, tStatus& status) override;
  void GetStringW(const char* section, const char* key, std::u16string& value, tStatus& status) override;
  void GetString(const char* section, const char* key, std::string& value, tStatus& status) override;
  void SetStringW(const char* section, const char* key, const char16_t* value, tStatus& status) override;
  void SetString(const char* section, const char* key, const char* value, tStatus& status) override;
  void GetHex(const char* section, const char* key, uint32_t& value, tStatus& status) override;
  void SetHex(const char* section, const char* key, uint32_t value, tStatus& status) override;
  void GetI32(const char* section, const char* key, int32_t& value, tStatus& status) override;
  void SetI32(const char* section, const char* key, int32_t value, tStatus& status) override;
  void GetU32(const char* section, const char* key, uint32_t& value, tStatus& status) override;
  void SetU32(const char* section, const char* key, uint32_t value, tStatus& status) override;
  void GetI32List(const char* section, const char* key, tI32List& values, tStatus& status) override;
  void SetI32List(const char* section, const char* key, const tI32List& values, tStatus& status) override;
  void GetStringListW(const char* section, const char* key, tStringListW& values, tStatus& status) override;
  void GetStringList(const char* section, const char* key, tStringList& values, tStatus& status) override;
  void SetStringListW(const char* section, const char* key, const tStringListW& values, tStatus& status) override;
  void SetStringList(const char* section, const char* key, const tStringList& values, tStatus& status) override;
  bool HasFileChanged(tStatus& status) override;
  bool GetVerifyTimestamp() override;
  bool SetVerifyTimestamp(bool verify) override;

 private:
  // Entry checks of an operation: false when the status holds an error, or (setting the code
  // at the given line) when there is no document, or for changes when the file is read-only.
  bool CanRead(tStatus& status, uint32_t noDocumentLine);
  bool CanChange(tStatus& status, uint32_t noDocumentLine, uint32_t readOnlyLine);
  // Integer lookup shared by GetI32 and GetU32: the parsed magnitude and sign, or false with
  // the status set at the given lines.
  bool LookUpDecimal(const char* section, const char* key, uint32_t& magnitude, bool& negative,
                     uint32_t badNumberLine, uint32_t missingLine, tStatus& status);
  // Stores an already formatted value with the quote character; -313319 at the line when the
  // engine could not keep it.
  void StoreValue(const char* section, const char* key, const char* value, uint32_t quote, uint32_t failedLine,
                  tStatus& status);

  std::string m_Path;
  std::u16string m_PathW;
  tIniDocument* m_Document = nullptr;
  bool m_ReadOnly = false;
  bool m_VerifyTimestamp = false;
};

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
