// Failing the platform's I/O calls one at a time, in the native build: for its lifetime the
// injector puts wrappers over every entry of the file, file-search and registry call tables,
// and the streams it hands out are cookie streams whose reads, writes, seeks and closes are
// calls of their own. Calls are numbered from the arming on; call k fails once, or k and every
// later call fail (a failure that persists, as a full disk does). Single-threaded use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nIoFaults {

// How a failing write fails: it takes half of the bytes, or none because the disk is full.
enum class tWriteFault { kShortWrite, kDiskFull };

class tIoFaultInjector {
 public:
  // Buffered or unbuffered cookie streams: unbuffered, every fwrite reaches the file as a call
  // of its own; buffered, the bytes reach it when the stream is flushed.
  explicit tIoFaultInjector(bool bufferedStreams = true);
  ~tIoFaultInjector();  // the platform's own tables are back
  tIoFaultInjector(const tIoFaultInjector&) = delete;
  tIoFaultInjector& operator=(const tIoFaultInjector&) = delete;

  // Counts calls from 0 and fails call k (and all after it when persisting).
  void arm(size_t k, bool persist, tWriteFault writeFault = tWriteFault::kShortWrite);
  // Counts calls from 0 and fails none.
  void count();
  void disarm();

  size_t calls() const;            // calls since arming
  bool reached() const;            // call k happened and failed
  std::string failedCall() const;  // the name of call k, once reached
  size_t failures() const;         // calls failed since arming
  std::vector<std::string> failedCalls() const;  // the names of the calls failed since arming
  std::vector<std::string> callNames() const;  // every call since arming, in order

  // A call of the test's own that takes part in the counting (a firmware table read, say):
  // true when it is to fail.
  static bool fails(const char* call);
};

}  // namespace nIoFaults
}  // namespace nKqTalvoren_16_2
