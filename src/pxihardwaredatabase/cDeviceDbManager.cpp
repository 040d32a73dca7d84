// The description database: lookups under the manager's lock, lazy per-kind scans, refreshes
// that only add, and the creation of each kind's description class.
#include "pxihardwaredatabase/cDeviceDbManager.h"

#include <exception>
#include <new>

#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/filesystem/filesystem.h"
#include "pxihardwaredatabase/cChassisDescIni.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "pxihardwaredatabase/cPxieChassisDriverDescIni.h"
#include "pxihardwaredatabase/cPxieEmbeddedControllerIni.h"
#include "pxihardwaredatabase/cPxieRemoteControllerIni.h"
#include "pxihardwaredatabase/tDescriptionKeys.h"
#include "pxipaths/tDescriptionDirectories.h"
#include "trace/tTrace.h"

namespace nKqTalvoren_16_2 {

namespace {

// Serves embedded controller lookups from in-memory maps of descriptions, one map per kind, filled
// from the kind's directory when a lookup first needs it. A lookup takes the mutex, walks the kind
// bits and has LoadDescriptions decide whether a scan is due; ScanDirectory then opens each listed
// file through CreateDescription and collects the results apart. Only a scan that succeeded is
// merged into the shared maps of descriptions, directory times and unread files. The private and
// protected steps do no locking of their own, so they must run under the lock their public caller
// holds.
constexpr const char* kSiteFile = kDeviceDbManagerSite;
// These numbers go into a status beside kSiteFile and tell apart failures that share a code, such
// as the two out-of-memory exits for vendor and model in FindController.
constexpr uint32_t kLockMemoryLine = 95;
constexpr uint32_t kLockFailedLine = 102;
constexpr uint32_t kListNoLockLine = 205;
constexpr uint32_t kListKindMissingLine = 211;
constexpr uint32_t kListMemoryLine = 237;
constexpr uint32_t kFindNoLockLine = 282;
constexpr uint32_t kFindKindMissingLine = 288;
constexpr uint32_t kFindNoTextLine = 292;
constexpr uint32_t kFindVendorMemoryLine = 297;
constexpr uint32_t kFindModelMemoryLine = 301;
constexpr uint32_t kFindNotFoundLine = 319;
constexpr uint32_t kPatternMemoryLine = 1024;
constexpr uint32_t kInsertMemoryLine = 1096;
constexpr uint32_t kKindMemoryLine = 1108;
constexpr uint32_t kCreateUnknownKindLine = 1186;
constexpr uint32_t kCreateMemoryLine = 1195;
constexpr uint32_t kCreateFailedLine = 1202;
constexpr uint32_t kDirectoryTimeLine = 1449;
constexpr uint32_t kTimeMemoryLine = 1466;

// The kinds that the two lookups consult.
constexpr int32_t kLookupKinds = kPxiEmbeddedController;
// The lookups start at this bit and shift right until zero, so 0x800, 0x400 and so on down to 1
// are tested against kLookupKinds. A lookup kind with a higher bit would never be visited.
constexpr int32_t kHighestKindBit = 0x800;

}  // namespace

bool IsDescriptionFileName(const std::string& path) {
  static const char kExtension[] = ".ini";
  // The terminating null is not counted, so length is 4. The size test below must come first,
  // because the unsigned subtraction in the loop would wrap for a shorter path.
  const size_t length = sizeof kExtension - 1;
  if (path.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = path[path.size() - length + i];
    // Folds ASCII capitals only, independent of the locale: "A.INI" passes, while "Model A.ini~"
    // ends in "ini~" and fails at its first character.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kExtension[i]) return false;
  }
  return true;
}

// A constructor that fails leaves m_Mutex null or uninitialised instead of throwing. The object
// can still be destroyed normally, and CanLock turns each later lookup into an error.
cDeviceDbManager::cDeviceDbManager(tStatus& status) {
  if (status.isError()) return;
  try {
    m_Mutex = std::make_shared<nKQVESK000::tFastMutex>(status);
  } catch (const std::bad_alloc&) {
    status.set(kStatusObjectNotCreated, kSiteFile, kLockMemoryLine);
  } catch (...) {
    status.set(kStatusUnexpectedFailure, kSiteFile, kLockFailedLine);
  }
}

cDeviceDbManager::~cDeviceDbManager() = default;

// Only tests that the mutex is usable and does not acquire it; the caller must construct its
// tFastMutexLock right afterwards. The line argument lets the status name the lookup that was
// refused.
bool cDeviceDbManager::CanLock(uint32_t line, tStatus& status) const {
  if (m_Mutex && m_Mutex->isInitialized()) return true;
  status.set(kStatusUnexpectedFailure, kSiteFile, line);
  return false;
}

// The list is appended to, never cleared, so pairs added before a failure remain in it.
void cDeviceDbManager::GetEmbeddedControllerList(tControllerNames& controllers, tStatus& status) {
  if (status.isError()) return;
  if (!CanLock(kListNoLockLine, status)) return;
  nKQVESK000::tFastMutexLock lock(*m_Mutex);
  for (int32_t bit = kHighestKindBit; bit != 0; bit >>= 1) {
    if ((kLookupKinds & bit) == 0) continue;
    const tDescriptionMap* loaded = LoadForLookup(tDeviceKind(bit), kListKindMissingLine, status);
    if (loaded == nullptr) return;
    try {
      for (const auto& entry : *loaded) {
        // The pointers refer to the strings inside the map's keys. They outlive the lock because
        // entries are never erased or replaced, and a std::map node stays where it is when others
        // are added.
        controllers.emplace_back(entry.first.m_Vendor.c_str(), entry.first.m_Model.c_str());
      }
    } catch (const std::exception&) {
      status.set(kqveskerr_memoryFull, kSiteFile, kListMemoryLine);
    }
  }
}

void cDeviceDbManager::FindEmbeddedController(const char* vendor, const char* model,
                                              nKqPxiDriverTools_1_0::cIniFile** description, tStatus& status) {
  FindController(vendor, model, true, description, status);
}

void cDeviceDbManager::FindListedEmbeddedController(const char* vendor, const char* model,
                                                    nKqPxiDriverTools_1_0::cIniFile** description, tStatus& status) {
  FindController(vendor, model, false, description, status);
}

// Shared body of both public lookups; checkDirectory is their only difference. The output pointer
// is written only on a match, so callers must initialise it themselves and look at the status.
void cDeviceDbManager::FindController(const char* vendor, const char* model, bool checkDirectory,
                                      nKqPxiDriverTools_1_0::cIniFile** description, tStatus& status) {
  if (status.isError() || description == nullptr) return;
  if (vendor == nullptr || model == nullptr) {
    status.set(kqveskerr_invalidParameter, kSiteFile, kFindNoTextLine);
    return;
  }
  if (!CanLock(kFindNoLockLine, status)) return;
  nKQVESK000::tFastMutexLock lock(*m_Mutex);
  for (int32_t bit = kHighestKindBit; bit != 0; bit >>= 1) {
    if ((kLookupKinds & bit) == 0) continue;
    // The directory check of a listed pair is skipped: see FindListedEmbeddedController.
    const tDescriptionMap* loaded = checkDirectory ? nullptr : GetLoadedDescriptions(tDeviceKind(bit));
    // Reached with null either because the directory check was asked for or because the kind has
    // no map yet. Both go through LoadForLookup, so a listed pair still works on a manager that
    // has loaded nothing.
    if (loaded == nullptr) loaded = LoadForLookup(tDeviceKind(bit), kFindKindMissingLine, status);
    if (loaded == nullptr) return;
    tDescriptionKey key;
    try {
      key.m_Vendor = vendor;
    } catch (const std::exception&) {
      status.set(kqveskerr_memoryFull, kSiteFile, kFindVendorMemoryLine);
      return;
    }
    try {
      key.m_Model = model;
    } catch (const std::exception&) {
      status.set(kqveskerr_memoryFull, kSiteFile, kFindModelMemoryLine);
      return;
    }
    const auto found = loaded->find(key);
    // The pointer handed out is borrowed from the map's shared_ptr. It stays usable after the lock
    // is released because a refresh leaves loaded entries alone.
    if (found != loaded->end()) {
      *description = found->second.get();
      return;
    }
    // The controller may be in a file that could not be read: that is the answer then.
    const auto unread = m_UnreadFiles.find(tDeviceKind(bit));
    // Checked only after the search missed, so one unreadable file does not disturb lookups of
    // controllers that did load. It also ends the search before any lower kind bit is tried.
    if (unread != m_UnreadFiles.end()) {
      status.merge(unread->second.m_Failure);
      return;
    }
  }
  // Reached only when each consulted kind was loaded, held no such key and had no unread file on
  // record.
  status.set(kStatusControllerNotFound, kSiteFile, kFindNotFoundLine);
}

// Reports what the latest scan recorded and never scans itself, so it is meaningful only after a
// lookup. The lock is taken anew here, so a lookup on another thread may have updated the record
// in between.
void cDeviceDbManager::GetUnreadDescriptionFailure(tJsonStatus& status) {
  if (status.isError() || !m_Mutex || !m_Mutex->isInitialized()) return;
  nKQVESK000::tFastMutexLock lock(*m_Mutex);
  for (int32_t bit = kHighestKindBit; bit != 0; bit >>= 1) {
    if ((kLookupKinds & bit) == 0) continue;
    const auto unread = m_UnreadFiles.find(tDeviceKind(bit));
    if (unread == m_UnreadFiles.end()) continue;
    // The path is added only if the failure record was merged, so it cannot end up attached to a
    // different status.
    if (status.mergeRecord(unread->second.m_Failure)) {
      addStringEntry(findInsertionPoint(status.details()), "path", unread->second.m_Path.c_str(), status.growStep());
    }
    return;
  }
}

const cDeviceDbManager::tDescriptionMap* cDeviceDbManager::LoadForLookup(tDeviceKind kind, uint32_t missingLine,
                                                                        tStatus& status) {
  LoadDescriptions(kind, status);
  if (status.isError()) return nullptr;
  const tDescriptionMap* loaded = GetLoadedDescriptions(kind);
  // A successful LoadDescriptions leaves a map behind even for a directory with no descriptions,
  // so an empty directory does not end here; this guards the dereference in the callers.
  if (loaded == nullptr) status.set(kStatusUnknownKind, kSiteFile, missingLine);
  return loaded;
}

const cDeviceDbManager::tDescriptionMap* cDeviceDbManager::GetLoadedDescriptions(tDeviceKind kind) const {
  const auto loaded = m_Descriptions.find(kind);
  return loaded == m_Descriptions.end() ? nullptr : &loaded->second;
}

void cDeviceDbManager::LoadDescriptions(tDeviceKind kind, tStatus& status) {
  if (status.isError()) return;
  std::string directory;
  GetDescriptionDirectory(kind, directory, status);
  // Reported before the error check so that a directory that could not be determined shows up in
  // the trace as well.
  nTrace::report("descriptions.directory", [&](nTrace::tStep& step) {
    const bool chassis = kind == kChassisWithStarTiming || kind == kChassisWithoutStarTiming;
    const tRegistryPathSource& source = chassis ? kChassisDescriptionPathSource : kInstallPathSource;
    step.number("kind", kind).text("key", std::string("HKEY_LOCAL_MACHINE\\") + source.m_KeyPath);
    step.text("value", source.m_ValueName).text("directory", directory).status(status.getCode());
  });
  if (status.isError()) return;
  tDirectoryTime seen;
  // The time is read before the scan. A file added while the scan runs moves the directory's time
  // past the value recorded, and the next lookup scans again; reading it afterwards could miss
  // that file for good.
  const bool changed = HasDirectoryChanged(kind, directory.c_str(), seen, status);
  if (status.isError()) return;

  const auto loaded = m_Descriptions.find(kind);
  const bool retryUnread = m_UnreadFiles.count(kind) != 0;
  // A kind without a map is scanned even when its time could not be read, since changed is false
  // then. No time is recorded in that case, so the next lookup that can read one scans once more.
  if (loaded != m_Descriptions.end() && !changed && !retryUnread) return;
  const tDescriptionMap* known = loaded == m_Descriptions.end() ? nullptr : &loaded->second;

  // The scan collects apart; nothing of the manager changes until it has succeeded.
  tDescriptionMap added;
  tUnreadRecord unread;
  ScanDirectory(kind, directory, known, added, unread, status);
  if (status.isError()) return;

  // Whatever needs memory happens before the commit, which then cannot fail half-way.
  std::map<tDeviceKind, tDescriptionMap> newKind;
  // One-element maps serve to allocate the nodes in advance. Moving a node over with extract and
  // insert allocates nothing, which is what keeps the commit below from running out of memory.
  std::map<tDeviceKind, uint64_t> newTime;
  std::map<tDeviceKind, tUnreadFile> newUnread;
  try {
    if (unread) newUnread.emplace(kind, std::move(*unread));
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kInsertMemoryLine);
    return;
  }
  try {
    if (!known) newKind.emplace(kind, tDescriptionMap());
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kKindMemoryLine);
    return;
  }
  try {
    // A new node is needed only for the first recorded time; a later one overwrites the existing
    // number in place.
    if (seen && m_DirectoryTimes.count(kind) == 0) newTime.emplace(kind, *seen);
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kTimeMemoryLine);
    return;
  }

  if (!known) m_Descriptions.insert(newKind.extract(kind));
  // merge relinks the nodes instead of copying them, and a key already present keeps its old
  // description. Pointers given out earlier are therefore unaffected.
  m_Descriptions.find(kind)->second.merge(added);
  if (!newTime.empty()) {
    m_DirectoryTimes.insert(newTime.extract(kind));
  } else if (seen) {
    // newTime is empty although seen has a value, so an entry must exist and find cannot return
    // end. When the time was unreadable, the older record is kept for the next comparison.
    m_DirectoryTimes.find(kind)->second = *seen;
  }
  // The old record must go first, because inserting a node does not replace an entry with the same
  // key. If this scan read everything, the kind ends up with no record and the forced rescans
  // stop.
  m_UnreadFiles.erase(kind);
  if (!newUnread.empty()) m_UnreadFiles.insert(newUnread.extract(kind));
}

void cDeviceDbManager::ScanDirectory(tDeviceKind kind, const std::string& directory, const tDescriptionMap* known,
                                     tDescriptionMap& added, tUnreadRecord& unread, tStatus& status) {
  std::string pattern;
  std::vector<std::string> paths;
  try {
    // No separator is inserted, so directory must already end with one: "D:\Desc\" gives
    // "D:\Desc\*.ini".
    pattern = directory + "*.ini";
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kPatternMemoryLine);
    return;
  }
  ListFiles(pattern.c_str(), paths, status);
  nTrace::report("descriptions.list", [&](nTrace::tStep& step) {
    step.text("pattern", pattern).number("files", static_cast<int64_t>(paths.size())).status(status.getCode());
  });
  if (status.isError()) return;

  for (const std::string& path : paths) {
    if (status.isError()) return;
    if (!IsDescriptionFileName(path)) continue;

    // A file that is not a valid description of the kind is skipped without trace. Running out
    // of memory says nothing about the file, though, so the scan fails and the next lookup tries
    // again. A file whose bytes could not be had (locked, access denied, an I/O error) says
    // nothing either, but need not hide the others: it is skipped and remembered, so that a
    // lookup finding nothing reports it instead of "no such controller".
    std::shared_ptr<iPxiDeviceIni> description;
    // A status per file keeps one bad file from failing the scan; only what is merged into the
    // outer status counts.
    tStatus fileStatus;
    CreateDescription(kind, path.c_str(), description, fileStatus);
    if (fileStatus.getCode() == kqveskerr_memoryFull || fileStatus.getCode() == kStatusObjectNotCreated) {
      status.merge(fileStatus);
      return;
    }
    // Must precede the general error test below, which would drop the file without a record.
    if (nKqPxiDriverTools_1_0::IsUnavailableFileFailure(fileStatus)) {
      // One record per kind is enough, since its presence makes the next lookup rescan the whole
      // directory, including any other unread files.
      if (unread) continue;
      try {
        unread = tUnreadFile{fileStatus, path};
      } catch (const std::exception&) {
        status.set(kqveskerr_memoryFull, kSiteFile, kInsertMemoryLine);
        return;
      }
      continue;
    }
    if (fileStatus.isError()) continue;
    // Only warnings can be left at this point; they are passed on to the lookup's caller.
    status.merge(fileStatus);

    // A description whose key cannot be read fails the whole scan.
    tDescriptionKey key;
    description->GetVendor(key.m_Vendor, status);
    description->GetModel(key.m_Model, status);
    if (status.isError()) return;

    // The first file in listing order wins, and a refresh never replaces a loaded description.
    if (known && known->count(key) != 0) continue;
    try {
      // emplace does nothing when the key is already in added, so of two new files with the same
      // vendor and model the one listed first is kept.
      added.emplace(std::move(key), std::move(description));
    } catch (const std::exception&) {
      status.set(kqveskerr_memoryFull, kSiteFile, kInsertMemoryLine);
      return;
    }
  }
}

bool cDeviceDbManager::HasDirectoryChanged(tDeviceKind kind, const char* directory, tDirectoryTime& seen,
                                           tStatus& status) {
  // Cleared first, so an early return cannot leave a time from a previous call that would then be
  // recorded.
  seen.reset();
  if (status.isError()) return false;
  uint64_t time = 0;
  tStatus timeStatus;
  GetLastWriteTime(directory, &time, timeStatus);
  if (timeStatus.isError()) {
    // The file system's error is replaced by a warning, so the lookup carries on with the
    // descriptions it already has.
    status.set(kStatusNoFileMatches, kSiteFile, kDirectoryTimeLine);
    return false;
  }
  seen = time;
  const auto recorded = m_DirectoryTimes.find(kind);
  // Tests for a difference, not for a later time, so a clock set back or a restored directory also
  // triggers a scan.
  return recorded == m_DirectoryTimes.end() || recorded->second != time;
}

void cDeviceDbManager::CreateDescription(tDeviceKind kind, const char* path,
                                         std::shared_ptr<iPxiDeviceIni>& description, tStatus& status) {
  if (status.isError()) return;
  // Each file's outcome, whichever way this returns.
  const auto traced = nTrace::reportAtExit("descriptions.file", [&](nTrace::tStep& step) {
    step.text("path", path).word("result", status.isError() ? "skipped" : "loaded").status(status.getCode());
  });
  try {
    // Each kind's class, from the kinds' table.
#define KQ_CREATE_DESCRIPTION(name, bit, probeName, meaning, directory, cls) \
  case name:                                                              \
    description = std::make_shared<cls>();                                \
    break;
    // The macro expands the kinds' table into one case per kind, so adding a row there is enough
    // to have its class created here.
    switch (kind) {
      KQ_DESCRIPTION_KINDS(KQ_CREATE_DESCRIPTION)
      default:
        status.set(kStatusUnknownKind, kSiteFile, kCreateUnknownKindLine);
        return;
    }
#undef KQ_CREATE_DESCRIPTION
  } catch (const std::bad_alloc&) {
    status.set(kStatusObjectNotCreated, kSiteFile, kCreateMemoryLine);
    return;
  } catch (...) {
    status.set(kStatusUnexpectedFailure, kSiteFile, kCreateFailedLine);
    return;
  }

  std::u16string widePath;
  try {
    ToWide(path, widePath, kTextUtf8, status);
    description->Open(widePath.c_str(), 0, status);
  } catch (const std::bad_alloc&) {
    // Loading a file throws only when a list outgrows its type; such a file is not a description.
    status.set(kStatusObjectNotCreated, kSiteFile, kCreateMemoryLine);
    return;
  } catch (...) {
    status.set(kStatusUnexpectedFailure, kSiteFile, kCreateFailedLine);
    return;
  }

  // The keys whose presence the kind's rows decide, checked on the opened file (the chassis
  // kinds, whose class is the same, differ only in these).
  for (const tDescriptionKeyRule& row : kDescriptionKeys) {
    if (!isKeyOfKind(row, kind) || row.m_Form != tKeyForm::kPresence) continue;
    // Any need other than kForbidden demands the key. A forbidden key that is present gives true
    // against false and sets the row's own code and site.
    const bool wanted = row.m_Need != tKeyNeed::kForbidden;
    if (description->HasKey(row.m_Section, row.m_Key, status) != wanted) {
      status.set(row.m_Site.m_Code, row.m_Site.m_File, row.m_Site.m_Line);
    }
  }
}

void cDeviceDbManager::GetDescriptionDirectory(tDeviceKind kind, std::string& directory, tStatus& status) {
  // The namespace qualifier is essential: the bare name would find this member and recurse without
  // end.
  nKqTalvoren_16_2::GetDescriptionDirectory(kind, directory, status);
}

}  // namespace nKqTalvoren_16_2
