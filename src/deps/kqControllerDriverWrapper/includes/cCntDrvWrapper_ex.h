// The controller driver wrapper: one session with kqcntdrv.dll, which it loads when constructed
// and releases when destroyed. The destructor closes a session that is still open, also while
// an exception passes, so no session outlives the wrapper.
#pragma once
#include "deps/kqControllerDriverWrapper/includes/cCntDrvDynLib.h"
#include "deps/kqControllerDriverWrapper/includes/iCntDrvWrapper_ex.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

class cCntDrvWrapper_ex : public iCntDrvWrapper_ex {
 public:
  // Loads the library; a failure is left in the status for the caller to check (never thrown).
  explicit cCntDrvWrapper_ex(tJsonStatus& status);
  ~cCntDrvWrapper_ex() override;
  cCntDrvWrapper_ex(const cCntDrvWrapper_ex&) = delete;
  cCntDrvWrapper_ex& operator=(const cCntDrvWrapper_ex&) = delete;

  // Opens a session (closing one that is open). On failure the session stays 0, whatever the
  // driver wrote before failing.
  void Open() override;
  // Open without raising: the driver's result (negative: no session, which stays 0). A driver
  // that serves no controller here refuses every session, so callers that merely ask whether
  // there is one take the answer as a result.
  int32_t TryOpen();
  void Close() override;
  bool IsOpen() const override { return m_Session != 0; }
  // The two-call protocol: the size first, then the text into a buffer of that size. Only the
  // bytes of that buffer are read, up to the first NUL.
  void GetAttributeString(uint32_t id, std::string& out) override;
  void GetAttributeU32(uint32_t id, uint32_t& out) override;
  void GetAttributeI32(uint32_t id, int32_t& out) override;
  void GetAttributeDouble(uint32_t id, double& out) override;
  void SetAttributeString(uint32_t id, const char* text) override;
  void SetAttributeU32(uint32_t id, uint32_t value) override;
  void UpdateFirmware(const char* image, uint32_t flags, uint32_t* progress) override;
  void PerformSelfTest(int32_t* result) override;

  uint32_t getSession() const { return m_Session; }

 private:
  uint32_t m_Session = 0;  // 0: no session
  cCntDrvDynLib m_Library;
};

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
