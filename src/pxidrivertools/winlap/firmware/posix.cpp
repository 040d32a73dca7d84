// The firmware table call on POSIX. The raw SMBIOS block is assembled in the layout of the
// Windows call from the entry point and table that the kernel exposes under
// /sys/firmware/dmi/tables.
#include "pxidrivertools/winlap/firmware/kqFirmware.h"
#include "pxidrivertools/winlap/firmware/kqFirmwarePosix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// No trailing slash: the file names are appended with their own leading one.
constexpr const char* kKernelTables = "/sys/firmware/dmi/tables";

// The largest table that still fits the block's u32 size with its header.
constexpr size_t kMaxTableBytes = std::numeric_limits<uint32_t>::max() - kRawSmbiosHeaderSize;

// A missing file and a missing directory on the way to it both become number 2, so a machine that
// exposes no SMBIOS files reports "not found". An errno not listed here becomes the general
// failure.
uint32_t win32ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kWin32FileNotFound;
    case EACCES:
    case EPERM: return kWin32AccessDenied;
    default: return kWin32GenFailure;
  }
}

// Reads to the end of the file instead of asking for its size first. After a failed read or an
// exceeded limit, content may hold the part read so far.
uint32_t readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return win32ErrorFromErrno(errno);
  content.clear();
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Taken before close, which may overwrite errno.
      const uint32_t error = win32ErrorFromErrno(errno);
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    // Checked before appending, so content never grows past the limit. The limit itself is
    // allowed: with 256, a file of 256 bytes passes and one of 257 fails.
    if (content.size() + static_cast<size_t>(got) > limit) {
      ::close(fd);
      return kWin32InvalidData;
    }
    content.insert(content.end(), chunk, chunk + got);
  }
  ::close(fd);
  return 0;
}

struct tEntryPointVersion {
  uint8_t m_Major = 0;
  uint8_t m_Minor = 0;
  uint8_t m_DmiRevision = 0;
};

// The length test comes first, so memcmp never reads past a short file.
bool startsWith(const std::vector<uint8_t>& bytes, const char* anchor) {
  const size_t length = std::strlen(anchor);
  return bytes.size() >= length && std::memcmp(bytes.data(), anchor, length) == 0;
}

// The three entry point forms: 64-bit "_SM3_", 32-bit "_SM_" and the legacy "_DMI_" alone.
bool parseEntryPoint(const std::vector<uint8_t>& entry, tEntryPointVersion& version) {
  // "_SM3_" and "_SM_" differ in their fourth character, so no entry matches both. Ten bytes are
  // needed to reach index 0x09.
  if (startsWith(entry, "_SM3_") && entry.size() >= 0x0A) {
    version = {entry[0x07], entry[0x08], entry[0x09]};
    return true;
  }
  if (startsWith(entry, "_SM_") && entry.size() >= 0x08) {
    // The revision is optional: an entry of 30 bytes or fewer gives 0.
    version = {entry[0x06], entry[0x07], static_cast<uint8_t>(entry.size() > 0x1E ? entry[0x1E] : 0)};
    return true;
  }
  if (startsWith(entry, "_DMI_") && entry.size() >= 0x0F) {
    // One digit in each half of the byte: 0x27 gives major 2, minor 7 and revision 0x27.
    const uint8_t bcd = entry[0x0E];
    version = {static_cast<uint8_t>(bcd >> 4), static_cast<uint8_t>(bcd & 0x0F), bcd};
    return true;
  }
  return false;
}

}  // namespace

uint32_t readSmbiosBlockFromDirectory(const std::string& directory, std::vector<uint8_t>& block) {
  std::vector<uint8_t> entry;
  uint32_t error = readWholeFile(directory + "/smbios_entry_point", 256, entry);
  if (error != 0) return error;
  tEntryPointVersion version;
  // Every error return comes before block is assigned, so a failure leaves the caller's block as
  // it was.
  if (!parseEntryPoint(entry, version)) return kWin32InvalidData;

  std::vector<uint8_t> table;
  error = readWholeFile(directory + "/DMI", kMaxTableBytes, table);
  if (error != 0) return error;

  // Loses nothing, because kMaxTableBytes bounded the read.
  const uint32_t length = static_cast<uint32_t>(table.size());
  // The length counts the table without this header, low byte first on any host: 0x1234 table
  // bytes are stored as 34 12 00 00.
  block.assign({0, version.m_Major, version.m_Minor, version.m_DmiRevision,
                static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)});
  block.insert(block.end(), table.begin(), table.end());
  return 0;
}

uint32_t getFirmwareTableFromDirectory(const std::string& directory, uint32_t provider, uint32_t tableId,
                                       void* buffer, uint32_t bufferSize, uint32_t* win32Error) {
  std::vector<uint8_t> block;
  // Like the Windows call, 'RSMB' has one table whatever the id.
  (void)tableId;
  uint32_t error = provider == kFirmwareProviderRsmb ? readSmbiosBlockFromDirectory(directory, block)
                                                     : kWin32InvalidParameter;
  // A returned 0 means failure, so an empty block has to become an error, not a size.
  if (error == 0 && (block.empty() || block.size() > std::numeric_limits<uint32_t>::max())) error = kWin32InvalidData;
  if (error != 0) {
    if (win32Error != nullptr) *win32Error = error;
    return 0;
  }
  const uint32_t size = static_cast<uint32_t>(block.size());
  // The size is returned whether or not anything was copied, so the caller must compare it with
  // bufferSize: a block of 3000 bytes and a buffer of 1000 give 3000 and an untouched buffer.
  if (buffer != nullptr && bufferSize >= size) std::memcpy(buffer, block.data(), size);
  return size;
}

namespace {

uint32_t getSystemFirmwareTableNative(uint32_t provider, uint32_t tableId, void* buffer, uint32_t bufferSize,
                                      uint32_t* win32Error) {
  return getFirmwareTableFromDirectory(kKernelTables, provider, tableId, buffer, bufferSize, win32Error);
}

}  // namespace

const tFirmwareCalls& nativeFirmwareCalls() {
  // firmwareCalls() starts as a copy of this table, so entries replaced there leave this one
  // unchanged.
  static const tFirmwareCalls calls = {getSystemFirmwareTableNative};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
