// A session with the controller driver. Every operation raises a kqerr::Exception carrying the
// driver's result when that result is negative.
#pragma once
#include <cstdint>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

class iCntDrvWrapper_ex {
 public:
  virtual ~iCntDrvWrapper_ex() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Leaves out unchanged unless the driver delivered a text.
  virtual void GetAttributeString(uint32_t id, std::string& out) = 0;
  virtual void GetAttributeU32(uint32_t id, uint32_t& out) = 0;
  virtual void GetAttributeI32(uint32_t id, int32_t& out) = 0;
  virtual void GetAttributeDouble(uint32_t id, double& out) = 0;
  virtual void SetAttributeString(uint32_t id, const char* text) = 0;
  virtual void SetAttributeU32(uint32_t id, uint32_t value) = 0;
  virtual void UpdateFirmware(const char* image, uint32_t flags, uint32_t* progress) = 0;
  virtual void PerformSelfTest(int32_t* result) = 0;
};

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
