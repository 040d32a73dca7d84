// The hardware description database: finds the description files of a kind in that kind's
// directory, opens each with the kind's class, keeps those that load under (vendor, model),
// and scans a kind again when its directory's last-write time has moved. A refresh only adds:
// everything a lookup hands out stays valid until the manager is destroyed.
//
// The lookups are the only entries; each holds the manager's lock for its whole run, loading
// included. Callers hold the controller list's lock first, so the order is list, then manager.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "err/tJsonStatus.h"
#include "err/tStatus.h"
#include "pxihardwaredatabase/tDescriptionKey.h"
#include "pxihardwaredatabase/tDeviceKind.h"
#include "pxihardwaredatabase/tFastMutex.h"
#include "pxipaths/cDeviceDbManagerSite.h"  // kDeviceDbManagerSite, for callers that report for the manager

namespace nKqTalvoren_16_2 {

namespace nKqPxiDriverTools_1_0 {
class cIniFile;
}
class iPxiDeviceIni;

class cDeviceDbManager {
 public:
  using tDescriptionMap = std::map<tDescriptionKey, std::shared_ptr<iPxiDeviceIni>>;
  // (vendor, model) texts owned by the manager.
  using tControllerNames = std::vector<std::pair<const char*, const char*>>;

  // Creates the lock, unless the status already holds an error (the manager then has none and
  // its lookups fail).
  explicit cDeviceDbManager(tStatus& status);
  ~cDeviceDbManager();
  cDeviceDbManager(const cDeviceDbManager&) = delete;
  cDeviceDbManager& operator=(const cDeviceDbManager&) = delete;

  // Appends (vendor, model) of every PXI embedded controller description, in key order.
  void GetEmbeddedControllerList(tControllerNames& controllers, tStatus& status);
  // Sets description to the PXI embedded controller description of exactly this vendor and
  // model (a cPxi1EmbeddedControllerIni); -313331 when there is none. No reference is taken.
  void FindEmbeddedController(const char* vendor, const char* model, nKqPxiDriverTools_1_0::cIniFile** description,
                              tStatus& status);
  // FindEmbeddedController for a pair that GetEmbeddedControllerList has just returned, without
  // checking the directory again. A refresh only adds descriptions with keys not loaded yet, so
  // for a listed pair it cannot change the answer; one discovery thus checks the directory once
  // instead of before each of its lookups. A kind that is not loaded is loaded as usual.
  void FindListedEmbeddedController(const char* vendor, const char* model,
                                    nKqPxiDriverTools_1_0::cIniFile** description, tStatus& status);
  // When the last scan of a kind the lookups consult skipped a file whose bytes could not be
  // had (it did not open, or its read failed), sets that file's failure with its "path" in the
  // details; otherwise nothing. A lookup that found no controller asks this before it answers
  // "none": the missing controller may be in that file. The next lookup reads such files again.
  void GetUnreadDescriptionFailure(tJsonStatus& status);

 protected:
  // A kind's directory time, when it could be read.
  using tDirectoryTime = std::optional<uint64_t>;

  // Brings the kind up to date: scans its directory on first use and again after the
  // directory's time has moved. A failed scan changes nothing, so the next lookup tries again.
  void LoadDescriptions(tDeviceKind kind, tStatus& status);
  // Reads the directory's last-write time into seen and says whether it differs from the time
  // recorded for the kind (or none is recorded). An unreadable time gives the warning +313300
  // and false. Records nothing: a scan records the time only once it has succeeded.
  bool HasDirectoryChanged(tDeviceKind kind, const char* directory, tDirectoryTime& seen, tStatus& status);
  // Creates a description of the kind's class and opens the file with it, replacing what
  // description held.
  void CreateDescription(tDeviceKind kind, const char* path, std::shared_ptr<iPxiDeviceIni>& description,
                         tStatus& status);
  void GetDescriptionDirectory(tDeviceKind kind, std::string& directory, tStatus& status);

  // The loaded descriptions of a kind; none while the kind is not loaded.
  const tDescriptionMap* GetLoadedDescriptions(tDeviceKind kind) const;

 private:
  void FindController(const char* vendor, const char* model, bool checkDirectory,
                      nKqPxiDriverTools_1_0::cIniFile** description, tStatus& status);
  // Enters the lock, or records why the manager cannot; false then.
  bool CanLock(uint32_t line, tStatus& status) const;
  // Loads a kind the lookups consult and returns its map; null with a status on failure
  // (missingLine names the lookup when the kind is still not loaded afterwards).
  const tDescriptionMap* LoadForLookup(tDeviceKind kind, uint32_t missingLine, tStatus& status);
  // A file of a scan whose bytes could not be had: its failure and its path.
  struct tUnreadFile {
    tStatus m_Failure;
    std::string m_Path;
  };
  using tUnreadRecord = std::optional<tUnreadFile>;

  // Scans the kind's directory into added, leaving out keys that known already has. A file
  // whose bytes could not be had is skipped; the first such one is kept in unread.
  void ScanDirectory(tDeviceKind kind, const std::string& directory, const tDescriptionMap* known,
                     tDescriptionMap& added, tUnreadRecord& unread, tStatus& status);

  std::map<tDeviceKind, tDescriptionMap> m_Descriptions;
  std::shared_ptr<nKQVESK000::tFastMutex> m_Mutex;
  std::map<tDeviceKind, uint64_t> m_DirectoryTimes;
  // Kinds whose last scan skipped a file that could not be read: scanned again at the next
  // lookup whatever the directory's time says.
  std::map<tDeviceKind, tUnreadFile> m_UnreadFiles;
};

// True when the last part of a listed path ends in ".ini" in any letter case. The file search
// also matches names through their short forms, so "*.ini" can list "Model A.ini~".
bool IsDescriptionFileName(const std::string& path);

}  // namespace nKqTalvoren_16_2
