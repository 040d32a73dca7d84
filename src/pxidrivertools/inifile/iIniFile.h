// The interface of INI file objects: lookups by section and key with typed conversions, changes
// and saving, every operation reporting through a status passed last. The order of the
// operations is the order of the virtual table.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {

using tStringList = std::list<std::string>;
using tStringListW = std::list<std::u16string>;
using tI32List = std::list<int32_t>;
using tStringVector = std::vector<std::string>;

namespace nKqPxiDriverTools_1_0 {

// A caller opens a file, reads or changes values in the loaded document, and calls Save to write
// the changes back. In cIniFile the value operations store and return nothing once the status
// holds an error, so several calls can share one status that is checked at the end.
class iIniFile {
 public:
  // Virtual, so that deleting through the interface also runs the destructor of cIniFile, which
  // frees the document.
  virtual ~iIniFile() = default;
  virtual void Open(const char* path, uint32_t flags, tStatus& status) = 0;
  // In cIniFile this form converts the path to UTF-8 and continues in the one above.
  virtual void Open(const char16_t* path, uint32_t flags, tStatus& status) = 0;
  virtual void GetPathW(std::u16string& path, tStatus& status) = 0;
  virtual void GetPath(std::string& path, tStatus& status) = 0;
  // Changes that were not saved are lost with the document.
  virtual void Close() = 0;
  virtual void Save(tStatus& status) = 0;
  virtual void Clear(tStatus& status) = 0;
  // Names are added behind those already in the vector.
  virtual void GetSectionNames(tStringVector& names, tStatus& status) = 0;
  virtual bool HasSection(const char* section, tStatus& status) = 0;
  virtual bool HasKey(const char* section, const char* key, tStatus& status) = 0;
  virtual void RemoveKey(const char* section, const char* key, tStatus& status) = 0;
  virtual void RemoveSection(const char* section, tStatus& status) = 0;
  virtual void RenameSection(const char* section, const char* newName, tStatus& status) = 0;
  virtual void GetStringW(const char* section, const char* key, std::u16string& value, tStatus& status) = 0;
  virtual void GetString(const char* section, const char* key, std::string& value, tStatus& status) = 0;
  virtual void SetStringW(const char* section, const char* key, const char16_t* value, tStatus& status) = 0;
  virtual void SetString(const char* section, const char* key, const char* value, tStatus& status) = 0;
  virtual void GetHex(const char* section, const char* key, uint32_t& value, tStatus& status) = 0;
  virtual void SetHex(const char* section, const char* key, uint32_t value, tStatus& status) = 0;
  virtual void GetI32(const char* section, const char* key, int32_t& value, tStatus& status) = 0;
  virtual void SetI32(const char* section, const char* key, int32_t value, tStatus& status) = 0;
  virtual void GetU32(const char* section, const char* key, uint32_t& value, tStatus& status) = 0;
  virtual void SetU32(const char* section, const char* key, uint32_t value, tStatus& status) = 0;
  // The list readers append, so pass an empty list to get just the stored elements.
  virtual void GetI32List(const char* section, const char* key, tI32List& values, tStatus& status) = 0;
  virtual void SetI32List(const char* section, const char* key, const tI32List& values, tStatus& status) = 0;
  virtual void GetStringListW(const char* section, const char* key, tStringListW& values, tStatus& status) = 0;
  virtual void GetStringList(const char* section, const char* key, tStringList& values, tStatus& status) = 0;
  virtual void SetStringListW(const char* section, const char* key, const tStringListW& values, tStatus& status) = 0;
  virtual void SetStringList(const char* section, const char* key, const tStringList& values, tStatus& status) = 0;
  // In cIniFile also true when the file's time cannot be read; false with an error when no
  // document is open.
  virtual bool HasFileChanged(tStatus& status) = 0;
  virtual bool GetVerifyTimestamp() = 0;
  // Returns the new setting, not the previous one. While it is on, Save in cIniFile writes up to
  // five times, 5 ms apart, until the recorded file time differs from the earlier one.
  virtual bool SetVerifyTimestamp(bool verify) = 0;
};

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
