// PXI Express chassis driver descriptions.
#include "pxihardwaredatabase/cPxieChassisDriverDescIni.h"

namespace nKqTalvoren_16_2 {

void cPxieChassisDriverDescIni::GetVendor(std::string& vendor, tStatus& status) {
  if (!status.isError()) GetKey(kChassisDriverVendor, vendor, status);
}

void cPxieChassisDriverDescIni::GetModel(std::string& model, tStatus& status) {
  if (!status.isError()) GetKey(kChassisDriverModel, model, status);
}

void cPxieChassisDriverDescIni::LoadDescription(tStatus& status) {
  // Only checks that both keys are there.
  std::string vendor;
  std::string model;
  GetVendor(vendor, status);
  GetModel(model, status);
}

}  // namespace nKqTalvoren_16_2
