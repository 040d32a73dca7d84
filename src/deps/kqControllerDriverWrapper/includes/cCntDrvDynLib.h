// The controller driver library loaded at run time, with the functions of its table. The table
// of addresses lives exactly as long as the module: both belong to this object, which releases
// the module when it is destroyed.
#pragma once
#include <cstdint>

#include "deps/kqControllerDriverWrapper/includes/kqCntDrvFunctions.h"
#include "err/tJsonStatus.h"
#include "kqdynlib/driverTable.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

// Looks one function of the table up by name, by the rule of every driver's table; only the
// first failure is described.
inline constexpr auto& resolveCntDrvFunction = kqdynlib_resolveFunction;

class cCntDrvDynLib {
 public:
  // Loads kqcntdrv.dll and resolves its functions, unless the status already holds an error;
  // a failure is recorded in the status (never thrown).
  explicit cCntDrvDynLib(tJsonStatus& status);
  virtual ~cCntDrvDynLib();
  cCntDrvDynLib(const cCntDrvDynLib&) = delete;
  cCntDrvDynLib& operator=(const cCntDrvDynLib&) = delete;

  // Forwarders: the arguments go to the driver unchanged and its result comes back. A function
  // that is not loaded is not called; the result is then -26937.
  virtual int32_t openController(uint32_t* session);
  virtual int32_t closeController(uint32_t session);
  virtual int32_t getAttributeUTF8(uint32_t session, uint32_t id, char* buffer, uint32_t* size);
  virtual int32_t getAttributeU32(uint32_t session, uint32_t id, uint32_t* value);
  virtual int32_t getAttributeI32(uint32_t session, uint32_t id, int32_t* value);
  virtual int32_t getAttributeDBL(uint32_t session, uint32_t id, double* value);
  virtual int32_t setAttributeUTF8(uint32_t session, uint32_t id, const char* text);
  virtual int32_t setAttributeU32(uint32_t session, uint32_t id, uint32_t value);
  virtual int32_t updateFirmware2(uint32_t session, const char* image, uint32_t flags, uint32_t* progress);
  virtual int32_t performSelfTest(uint32_t session, int32_t* result);

  bool isLoaded() const { return m_Module.isValid(); }

 private:
  nWinlap::tScopedModule m_Module;
  tCntDrvFunctionTable m_Functions;
};

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
