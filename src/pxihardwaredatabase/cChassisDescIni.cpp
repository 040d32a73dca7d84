// Chassis descriptions.
#include "pxihardwaredatabase/cChassisDescIni.h"

namespace nKqTalvoren_16_2 {

// Reads vendor and model from the file on demand, skipping the read when the status already holds
// an error, while LoadDescription caches the presence of the star timing key.
void cChassisDescIni::GetVendor(std::string& vendor, tStatus& status) {
  if (!status.isError()) GetString("Chassis", "Vendor", vendor, status);
}

void cChassisDescIni::GetModel(std::string& model, tStatus& status) {
  if (!status.isError()) GetString("Chassis", "Model", model, status);
}

void cChassisDescIni::LoadDescription(tStatus& status) {
  m_HasStarSystemTimingSetList = HasKey("Chassis", "StarSystemTimingSetList", status);
}

}  // namespace nKqTalvoren_16_2
