// Base of every hardware description file: an INI file that is always opened read-only and,
// once open, reads and checks the keys of its kind. Descriptions are not changed after loading;
// every getter copies out.
#pragma once
#include <cstdint>
#include <string>

#include "err/tStatus.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxihardwaredatabase/tDescriptionKeys.h"

namespace nKqTalvoren_16_2 {

class iPxiDeviceIni : public nKqPxiDriverTools_1_0::cIniFile {
 public:
  // Outcome of reading a key that a description may leave out.
  enum class tOptionalRead { kFound, kMissing, kFailed };

  // The UTF-16 Open converts its path and calls the UTF-8 one, so it loads the description too.
  using nKqPxiDriverTools_1_0::cIniFile::Open;
  // Opens the file read-only, whatever the flags say, then runs LoadDescription with the same
  // status: a description is valid exactly when this leaves no error.
  void Open(const char* path, uint32_t flags, tStatus& status) override;

  virtual void GetVendor(std::string& vendor, tStatus& status) = 0;
  virtual void GetModel(std::string& model, tStatus& status) = 0;
  // Reads and checks the kind's keys from the open file.
  virtual void LoadDescription(tStatus& status) = 0;
  virtual bool IsReadOnly();

 protected:
  // Copies a loaded text to a caller; -52000 at the class's site when memory runs out.
  static void CopyOut(const std::string& from, std::string& to, const char* siteFile, uint32_t line,
                      tStatus& status);

  // Reads the row's key (in the row's section, or in section when given): a failure is the INI
  // file's, and like every read it does nothing once status holds an error.
  void GetKey(tDescriptionKeyId id, std::string& value, tStatus& status, const char* section = nullptr);
  void GetKey(tDescriptionKeyId id, tStringList& values, tStatus& status);
  // Reads a key that may be absent, on a status of its own, so it runs whatever status holds:
  // a missing section or key leaves the out value as it was and status unchanged (kMissing);
  // any other failure is merged into status (kFailed).
  tOptionalRead ReadOptionalKey(tDescriptionKeyId id, std::string& value, tStatus& status);
  tOptionalRead ReadOptionalKey(tDescriptionKeyId id, uint32_t& value, tStatus& status);
  tOptionalRead ReadOptionalKey(tDescriptionKeyId id, tStringList& values, tStatus& status);
  // True when the row allows the value; otherwise sets the row's failure at its site.
  static bool CheckAllowed(tDescriptionKeyId id, const std::string& value, tStatus& status);
};

}  // namespace nKqTalvoren_16_2
