// Chassis descriptions.
#include "pxihardwaredatabase/cChassisDescIni.h"

namespace nKqTalvoren_16_2 {

void cChassisDescIni::GetVendor(std::string& vendor, tStatus& status) {
  if (!status.isError()) GetKey(kChassisVendor, vendor, status);
}

void cChassisDescIni::GetModel(std::string& model, tStatus& status) {
  if (!status.isError()) GetKey(kChassisModel, model, status);
}

void cChassisDescIni::LoadDescription(tStatus& status) {
  // The key that tells the two chassis kinds apart (the row of the kind that requires it).
  const tDescriptionKeyRule& starList = descriptionKey(kStarTimingList);
  m_HasStarSystemTimingSetList = HasKey(starList.m_Section, starList.m_Key, status);
}

}  // namespace nKqTalvoren_16_2
