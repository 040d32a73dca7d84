// Replaces a platform call table (nWinlap::fileCalls(), fileSearchCalls(), registryCalls(),
// firmwareCalls(), loaderCalls()) for a scope, and puts back the table it found when the scope
// ends: also when a failed ASSERT leaves the test early, so that no fake outlives its test, and
// in the right order when overrides nest.
//
//   tCallsOverride files(nWinlap::fileCalls());
//   files->openStreamW = lockedOpen;           // or files.calls() = {...} for the whole table
#pragma once

namespace nKqTalvoren_16_2 {
namespace nTestSupport {

template <typename tCalls>
class tCallsOverride {
 public:
  explicit tCallsOverride(tCalls& table) : m_Table(table), m_Saved(table) {}
  tCallsOverride(tCalls& table, const tCalls& replacement) : tCallsOverride(table) { m_Table = replacement; }
  ~tCallsOverride() { m_Table = m_Saved; }
  tCallsOverride(const tCallsOverride&) = delete;
  tCallsOverride& operator=(const tCallsOverride&) = delete;

  tCalls& calls() { return m_Table; }
  tCalls* operator->() { return &m_Table; }
  // The table in place before this override, for fakes that forward to it.
  const tCalls& saved() const { return m_Saved; }

 private:
  tCalls& m_Table;
  const tCalls m_Saved;
};

}  // namespace nTestSupport
}  // namespace nKqTalvoren_16_2
