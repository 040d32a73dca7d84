// The injector's wrappers. The real work is done by the platform's own functions; a failing call
// does nothing and reports the failure its Windows counterpart would.
#include "ioFaultInjector.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"
#include "pxidrivertools/winlap/registry/kqRegistry.h"
#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nIoFaults {

namespace {

using nWinlap::kWin32AccessDenied;
using nWinlap::kWin32DiskFull;
using nWinlap::kWin32InvalidHandle;
using nWinlap::kWin32IoDevice;

struct tState {
  bool m_Armed = false;
  bool m_Persist = false;
  size_t m_FailAt = 0;
  tWriteFault m_WriteFault = tWriteFault::kShortWrite;
  bool m_Buffered = true;
  std::vector<std::string> m_Calls;
  std::string m_FailedCall;
  size_t m_Failures = 0;
  std::vector<std::string> m_FailedCalls;
  // The real stream behind each cookie stream handed out.
  std::map<std::FILE*, std::FILE*> m_RealStreams;
  // Inside an fread of the product on a counted stream: the stream's reads of the file are part
  // of that one call, and fail when it is to fail.
  bool m_InProductRead = false;
  bool m_ProductReadFails = false;
};

tState& state() {
  static tState s;
  return s;
}

bool failsNow(const std::string& call) {
  tState& s = state();
  const size_t number = s.m_Calls.size();
  s.m_Calls.push_back(call);
  if (!s.m_Armed || number < s.m_FailAt || (number > s.m_FailAt && !s.m_Persist)) return false;
  if (number == s.m_FailAt) s.m_FailedCall = call;
  ++s.m_Failures;
  s.m_FailedCalls.push_back(call);
  return true;
}

std::string named(const char* call, const char* mode) { return std::string(call) + "(" + mode + ")"; }

// Cookie stream functions over the real stream.
ssize_t cookieRead(void* cookie, char* buffer, size_t size) {
  std::FILE* real = static_cast<std::FILE*>(cookie);
  tState& s = state();
  if (s.m_InProductRead ? s.m_ProductReadFails : failsNow("fread")) {
    errno = EIO;
    return -1;
  }
  const size_t got = std::fread(buffer, 1, size, real);
  return std::ferror(real) ? -1 : ssize_t(got);
}

ssize_t cookieWrite(void* cookie, const char* data, size_t size) {
  std::FILE* real = static_cast<std::FILE*>(cookie);
  if (failsNow("fwrite")) {
    // A cookie's write reports an error by taking nothing; a negative result is not allowed.
    if (state().m_WriteFault == tWriteFault::kDiskFull) {
      errno = ENOSPC;
      return 0;
    }
    const size_t half = size / 2;
    return half == 0 ? 0 : ssize_t(std::fwrite(data, 1, half, real));
  }
  return ssize_t(std::fwrite(data, 1, size, real));
}

int cookieSeek(void* cookie, off64_t* position, int whence) {
  std::FILE* real = static_cast<std::FILE*>(cookie);
  if (failsNow("fseek")) {
    errno = EIO;
    return -1;
  }
  if (fseeko(real, *position, whence) != 0) return -1;
  *position = ftello(real);
  return 0;
}

int cookieClose(void* cookie) {
  std::FILE* real = static_cast<std::FILE*>(cookie);
  const bool failing = failsNow("fclose");
  // A closed stream is no longer counted: its address may be given to the next stream opened.
  auto& streams = state().m_RealStreams;
  for (auto entry = streams.begin(); entry != streams.end(); ++entry) {
    if (entry->second == real) {
      streams.erase(entry);
      break;
    }
  }
  // The real file is closed either way, as a failed CloseHandle still ends the handle.
  const int closed = std::fclose(real);
  if (failing) {
    errno = EIO;
    return -1;
  }
  return closed;
}

std::FILE* wrapStream(std::FILE* real, const char* mode) {
  if (real == nullptr) return nullptr;
  std::setvbuf(real, nullptr, _IONBF, 0);  // what the cookie writes reaches the file at once
  cookie_io_functions_t functions = {cookieRead, cookieWrite, cookieSeek, cookieClose};
  std::FILE* stream = fopencookie(real, mode, functions);
  if (stream == nullptr) {
    std::fclose(real);
    return nullptr;
  }
  if (!state().m_Buffered) std::setvbuf(stream, nullptr, _IONBF, 0);
  state().m_RealStreams[stream] = real;
  return stream;
}

const nWinlap::tFileCalls& native() { return nWinlap::nativeFileCalls(); }

std::FILE* openStreamW(const char16_t* path, const char* mode) {
  if (failsNow(named("openStreamW", mode))) {
    errno = EIO;
    return nullptr;
  }
  return wrapStream(native().openStreamW(path, mode), mode);
}

std::FILE* openStream(const char* path, const char* mode) {
  if (failsNow(named("openStream", mode))) {
    errno = EIO;
    return nullptr;
  }
  return wrapStream(native().openStream(path, mode), mode);
}

bool findFileW(const char16_t* path, uint64_t* lastWriteTime) {
  return !failsNow("findFileW") && native().findFileW(path, lastWriteTime);
}

bool findFile(const char* path, uint64_t* lastWriteTime) {
  return !failsNow("findFile") && native().findFile(path, lastWriteTime);
}

nWinlap::tCreateNewResult createNewFile(const char* path, uint32_t* win32Error) {
  if (failsNow("createNewFile")) {
    *win32Error = kWin32DiskFull;
    return nWinlap::tCreateNewResult::kFailed;
  }
  return native().createNewFile(path, win32Error);
}

bool replaceByMove(const char* from, const char* to) {
  return !failsNow("replaceByMove") && native().replaceByMove(from, to);
}

bool flushToDisk(std::FILE* stream) {
  if (failsNow("flushToDisk")) return false;
  const auto real = state().m_RealStreams.find(stream);
  return native().flushToDisk(real != state().m_RealStreams.end() ? real->second : stream);
}

bool removeFile(const char* path) { return !failsNow("removeFile") && native().removeFile(path); }

// Size and time of an open file: asked of the real stream behind a cookie stream, which has no
// file descriptor of its own.
bool describeStream(std::FILE* stream, uint64_t* size, uint64_t* lastWriteTime) {
  if (failsNow("describeStream")) return false;
  const auto real = state().m_RealStreams.find(stream);
  return native().describeStream(real != state().m_RealStreams.end() ? real->second : stream, size, lastWriteTime);
}

// Whole-file reads through the read entries: the open, the size and time of the open file, and
// each read are calls of their own; a failed read takes nothing, as a failed ReadFile.
nWinlap::tReadHandle openReadW(const char16_t* path) {
  if (failsNow("openReadW")) {
    errno = EIO;
    return nullptr;
  }
  return native().openReadW(path);
}

bool describeRead(nWinlap::tReadHandle file, uint64_t* size, uint64_t* lastWriteTime) {
  return !failsNow("describeRead") && native().describeRead(file, size, lastWriteTime);
}

bool readBytes(nWinlap::tReadHandle file, void* buffer, size_t size, size_t* count) {
  if (failsNow("readBytes")) {
    *count = 0;
    errno = EIO;
    return false;
  }
  return native().readBytes(file, buffer, size, count);
}

bool pathLastWriteTime(const char* path, uint64_t* lastWriteTime) {
  return !failsNow("pathLastWriteTime") && native().pathLastWriteTime(path, lastWriteTime);
}

uint32_t findFirst(const char16_t* pattern, nWinlap::tFindHandle* search, nWinlap::tFindEntry* entry) {
  if (failsNow("findFirst")) return kWin32IoDevice;
  return nWinlap::nativeFileSearchCalls().findFirst(pattern, search, entry);
}

uint32_t findNext(nWinlap::tFindHandle search, nWinlap::tFindEntry* entry) {
  if (failsNow("findNext")) return kWin32IoDevice;
  return nWinlap::nativeFileSearchCalls().findNext(search, entry);
}

bool findClose(nWinlap::tFindHandle search) {
  const bool failing = failsNow("findClose");
  const bool closed = nWinlap::nativeFileSearchCalls().findClose(search);
  return !failing && closed;
}

uint32_t openKey(const char* keyPath, nWinlap::tRegistryHandle* key) {
  if (failsNow("openKey")) return kWin32AccessDenied;
  return nWinlap::nativeRegistryCalls().openKey(keyPath, key);
}

uint32_t queryValue(nWinlap::tRegistryHandle key, const char* valueName, uint32_t* type, unsigned char* data,
                    uint32_t* size) {
  if (failsNow(data == nullptr ? "queryValue(size)" : "queryValue(data)")) return kWin32AccessDenied;
  return nWinlap::nativeRegistryCalls().queryValue(key, valueName, type, data, size);
}

uint32_t closeKey(nWinlap::tRegistryHandle key) {
  const bool failing = failsNow("closeKey");
  const uint32_t closed = nWinlap::nativeRegistryCalls().closeKey(key);
  return failing ? kWin32InvalidHandle : closed;
}

}  // namespace

// The product's fread, linked to this with --wrap=fread. An unbuffered cookie stream reads the
// file one byte at a time (glibc fills its one-byte buffer for each byte), so counting the
// cookie's reads would count bytes: on a counted stream one fread is one call, as it is one
// ReadFile on Windows. A failing fread drops what the stream has buffered, so that the stream
// has to read the file and the failure reaches the caller as a stream error.
extern "C" size_t __real_fread(void* buffer, size_t size, size_t count, std::FILE* stream);
extern "C" size_t __wrap_fread(void* buffer, size_t size, size_t count, std::FILE* stream) {
  tState& s = state();
  if (s.m_InProductRead || s.m_RealStreams.count(stream) == 0) return __real_fread(buffer, size, count, stream);
  s.m_InProductRead = true;
  s.m_ProductReadFails = failsNow("fread");
  if (s.m_ProductReadFails) __fpurge(stream);
  const size_t got = __real_fread(buffer, size, count, stream);
  s.m_InProductRead = false;
  s.m_ProductReadFails = false;
  return got;
}

tIoFaultInjector::tIoFaultInjector(bool bufferedStreams) {
  tState& s = state();
  s = tState();
  s.m_Buffered = bufferedStreams;
  nWinlap::tFileCalls& files = nWinlap::fileCalls();
  files.openStreamW = openStreamW;
  files.openStream = openStream;
  files.findFileW = findFileW;
  files.findFile = findFile;
  files.createNewFile = createNewFile;
  files.replaceByMove = replaceByMove;
  files.flushToDisk = flushToDisk;
  files.removeFile = removeFile;
  files.describeStream = describeStream;
  files.openReadW = openReadW;
  files.describeRead = describeRead;
  files.readBytes = readBytes;
  files.pathLastWriteTime = pathLastWriteTime;
  nWinlap::fileSearchCalls() = {findFirst, findNext, findClose};
  nWinlap::registryCalls() = {openKey, queryValue, closeKey};
}

tIoFaultInjector::~tIoFaultInjector() {
  nWinlap::fileCalls() = nWinlap::nativeFileCalls();
  nWinlap::fileSearchCalls() = nWinlap::nativeFileSearchCalls();
  nWinlap::registryCalls() = nWinlap::nativeRegistryCalls();
  state() = tState();
}

void tIoFaultInjector::arm(size_t k, bool persist, tWriteFault writeFault) {
  tState& s = state();
  s.m_Armed = true;
  s.m_FailAt = k;
  s.m_Persist = persist;
  s.m_WriteFault = writeFault;
  s.m_Calls.clear();
  s.m_FailedCall.clear();
  s.m_Failures = 0;
  s.m_FailedCalls.clear();
}

void tIoFaultInjector::count() {
  arm(0, false);
  state().m_Armed = false;
}

void tIoFaultInjector::disarm() { state().m_Armed = false; }

size_t tIoFaultInjector::calls() const { return state().m_Calls.size(); }
bool tIoFaultInjector::reached() const { return state().m_Failures > 0; }
std::string tIoFaultInjector::failedCall() const { return state().m_FailedCall; }
size_t tIoFaultInjector::failures() const { return state().m_Failures; }
std::vector<std::string> tIoFaultInjector::failedCalls() const { return state().m_FailedCalls; }
std::vector<std::string> tIoFaultInjector::callNames() const { return state().m_Calls; }

bool tIoFaultInjector::fails(const char* call) { return failsNow(call); }

}  // namespace nIoFaults
}  // namespace nKqTalvoren_16_2
